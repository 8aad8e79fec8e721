/*
 * Turns one job's server JSON into a value and tells from its status text whether the server still
 * has it in hand.
 */
#include "features/studio/shared/studio_story_generation_job.h"

#include "features/studio/shared/studio_json.h"

StudioStoryGenerationJob StudioStoryGenerationJob::fromJson(const Json &json)
{
    StudioStoryGenerationJob job;
    job.id = JsonRead::string(json, "id");
    job.status = JsonRead::string(json, "status");
    job.errorCode = StudioJson::nonEmptyString(json, "errorCode");
    job.errorMessage = StudioJson::nonEmptyString(json, "errorMessage");
    return job;
}

bool StudioStoryGenerationJob::isActive() const
{
    // The match is exact, so an empty or unknown status counts as not active.
    return status == u"queued" || status == u"leased" || status == u"running";
}
