/*
 * Reads one page of the job history; entries without an id are skipped, so a page can hold fewer
 * jobs than the server sent.
 */
#include "features/video/video_history_page.h"

#include "features/video/video_json.h"

namespace VideoStudio {

VideoHistoryPage VideoHistoryPage::fromJson(const Json &answer)
{
    using namespace VideoJson;
    VideoHistoryPage page;
    const Json *jobs = find(answer, "jobs");
    // Leaving here also drops the cursor, so nothing points to a further page.
    if (jobs == nullptr || !jobs->is_array())
        return page;
    for (const Json &entry : mapList(jobs)) {
        VideoGenerationJob job = VideoGenerationJob::fromJson(entry);
        if (!job.id.isEmpty())
            page.jobs.append(std::move(job));
    }
    page.hasMore = isTrue(find(answer, "hasMore"));
    page.nextCursor = optionalText(find(answer, "nextCursor"));
    return page;
}

} // namespace VideoStudio
