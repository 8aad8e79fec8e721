/*
 * Copies the four counts and the delete permission from the summary object, which StudioService
 * has already taken from under the answer's "summary" key.
 */
#include "features/studio/shared/studio_project_deletion_summary.h"

StudioProjectDeletionSummary StudioProjectDeletionSummary::fromJson(const Json &json)
{
    StudioProjectDeletionSummary summary;
    summary.assetCount = JsonRead::integer(json, "assetCount");
    summary.storyboardGroupCount = JsonRead::integer(json, "storyboardGroupCount");
    summary.videoCount = JsonRead::integer(json, "videoCount");
    summary.filmCount = JsonRead::integer(json, "filmCount");
    summary.canDelete = JsonRead::boolean(json, "canDelete");
    return summary;
}
