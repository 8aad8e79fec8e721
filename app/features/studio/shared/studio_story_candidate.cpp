/*
 * Reads a candidate and gives access to the plan inside its content. storyPlan looks the map up at
 * each call, so it follows later changes to content.
 */
#include "features/studio/shared/studio_story_candidate.h"

#include "features/studio/shared/studio_json.h"

StudioStoryCandidate StudioStoryCandidate::fromJson(const Json &json)
{
    StudioStoryCandidate candidate;
    candidate.id = JsonRead::string(json, "id");
    candidate.status = JsonRead::string(json, "status");
    candidate.content = StudioJson::map(json, "content");
    candidate.metadata = StudioJson::map(json, "metadata");
    return candidate;
}

Json StudioStoryCandidate::storyPlan() const
{
    return StudioJson::map(content, "storyPlan");
}
