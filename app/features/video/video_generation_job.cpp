/*
 * Reads one history entry; an unusable duration or date leaves just that field empty, and
 * VideoHistoryPage is the one to drop jobs without an id.
 */
#include "features/video/video_generation_job.h"

#include "features/video/video_json.h"

namespace VideoStudio {

VideoGenerationJob VideoGenerationJob::fromJson(const Json &json)
{
    using namespace VideoJson;
    VideoGenerationJob job;
    job.id = text(find(json, "id"));
    job.prompt = text(find(json, "prompt"));
    job.model = text(find(json, "model"));
    job.status = text(find(json, "status"));
    job.durationSeconds = nullableInt(find(json, "durationSeconds"));
    job.createdAt = dateValue(find(json, "createdAt"));
    return job;
}

} // namespace VideoStudio
