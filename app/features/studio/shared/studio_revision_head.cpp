/*
 * Reads a revision's id, number and content; adoptStoryCandidate sends the id back as an expected
 * head.
 */
#include "features/studio/shared/studio_revision_head.h"

#include "features/studio/shared/studio_json.h"

StudioRevisionHead StudioRevisionHead::fromJson(const Json &json)
{
    StudioRevisionHead head;
    head.id = JsonRead::string(json, "id");
    head.revisionNumber = JsonRead::integer(json, "revisionNumber");
    head.content = StudioJson::map(json, "content");
    return head;
}
