/*
 * Turns one gallery answer into a page, keeping only entries that can be shown as images. Paging
 * data is read separately from the entries, so a page may end up with no items and still have a
 * successor.
 */
#include "features/image/image_artifact_page.h"

#include "features/image/image_json.h"

namespace ImageStudio {

ImageArtifactPage ImageArtifactPage::fromJson(const Json &json)
{
    ImageArtifactPage page;
    const Json *data = ImageJson::find(json, "data");
    // Without a "data" array the page stays at its defaults: no items, no more pages and no
    // cursor, whatever the other keys say.
    if (data == nullptr || !data->is_array())
        return page;
    for (const Json &entry : ImageJson::mapList(data)) {
        ImageArtifact artifact = ImageArtifact::fromJson(entry);
        // The prefix test is case-sensitive: "image/png" passes, "Image/png" does not.
        if (!artifact.url.isEmpty() && artifact.mimeType.startsWith(u"image/"))
            page.items.append(std::move(artifact));
    }
    page.hasMore = ImageJson::isTrue(ImageJson::find(json, "hasMore"));
    page.nextCursor = ImageJson::optionalText(ImageJson::find(json, "nextCursor"));
    return page;
}

} // namespace ImageStudio
