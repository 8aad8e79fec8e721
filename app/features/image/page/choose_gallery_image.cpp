/*
 * Prepares the inputs of the media picker for the image gallery. The artifacts already loaded
 * become the first items, and the cursor and hasMore tell the picker where to go on. Later pages
 * come from the service and use the same conversion, so all items look and behave alike.
 */
#include "features/image/page/choose_gallery_image.h"

#include "features/image/image_service.h"
#include "features/image/page/image_artifact_list_model.h" // ImageArtifact in a QVariant
#include "features/image/page/image_glyphs.h"

#include "platform/media/media_pick_page.h"

using namespace Qt::StringLiterals;

namespace ImageStudio {

namespace {

QList<MediaPickItem> pickItems(const QList<ImageArtifact> &artifacts)
{
    QList<MediaPickItem> items;
    items.reserve(artifacts.size());
    for (const ImageArtifact &artifact : artifacts) {
        // The whole artifact travels in the value, so the choice needs no second lookup by key. An
        // artifact without a thumbnail shows its full image.
        items.append({.key = artifact.storageKey,
                      .thumbnailUrl = artifact.thumbnailUrl.value_or(artifact.url),
                      .label = artifact.name,
                      .value = QVariant::fromValue(artifact)});
    }
    return items;
}

MediaPickStyle pickerStyle()
{
    MediaPickStyle style;
    style.placeholder = [](QPainter &painter, const QRectF &tile, const QColor &color) {
        ImageGlyphs::paint(painter, ImageGlyphs::kImage, tile, 32, color);
    };
    style.closeIcon = [](int size, const QColor &color) {
        return ImageGlyphs::icon(ImageGlyphs::kClose, size, color);
    };
    style.tileRadius = 10;
    style.tileGap = 8;
    style.maxTile = 210;
    style.heightShare = 0.82;
    style.maxWidth = 900;
    return style;
}

} // namespace

MediaPickSheet::Inputs galleryPickerInputs(ImageService &images,
                                           QList<ImageArtifact> artifacts,
                                           std::optional<QString> cursor,
                                           bool hasMore)
{
    // The page loader keeps this pointer and the inputs point to the service's cache, so the
    // service must outlive the picker.
    ImageService *service = &images;
    return MediaPickSheet::Inputs{
        .name = u"image-gallery-picker"_s,
        .style = pickerStyle(),
        .items = pickItems(artifacts),
        .cursor = std::move(cursor),
        .hasMore = hasMore,
        .loadPage =
            [service](std::optional<QString> after) {
                return MediaPickPage::from(service->loadArtifacts(std::move(after)), pickItems);
            },
        .hidden = {},
        .cache = &images.imageCache(),
    };
}

} // namespace ImageStudio
