/*
 * Reads one page of the media library. Entries without a URL are dropped, so a page can hold fewer
 * items than were sent, or none, while hasMore is still true.
 */
#include "features/video/media_artifact_page.h"

#include "features/video/video_json.h"

namespace VideoStudio {

MediaArtifactPage MediaArtifactPage::fromJson(const Json &answer)
{
    using namespace VideoJson;
    MediaArtifactPage page;
    const Json *data = find(answer, "data");
    if (data == nullptr || !data->is_array())
        return page;
    for (const Json &entry : mapList(data)) {
        VideoArtifact artifact = VideoArtifact::fromJson(entry);
        if (!artifact.url.isEmpty())
            page.items.append(std::move(artifact));
    }
    page.hasMore = isTrue(find(answer, "hasMore"));
    page.nextCursor = optionalText(find(answer, "nextCursor"));
    return page;
}

} // namespace VideoStudio
