#include "features/video/page/choose_library_image.h"

#include "features/video/media_artifact_page.h"
#include "features/video/page/video_glyphs.h"
#include "features/video/playback/video_report_targets.h"
#include "features/video/video_service.h"

#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "platform/media/media_pick_page.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace VideoStudio {

namespace {

constexpr int kPlaceholderIcon = 28;

// The library's images only, named by their name or else their storage key.
QList<MediaPickItem> pickItems(const QList<VideoArtifact> &artifacts)
{
    QList<MediaPickItem> items;
    for (const VideoArtifact &artifact : artifacts) {
        if (!artifact.isImage())
            continue;
        items.append({.key = artifact.storageKey,
                      .thumbnailUrl = artifact.url,
                      .label = artifact.name.isEmpty() ? artifact.storageKey : artifact.name,
                      .value = QVariant::fromValue(artifact)});
    }
    return items;
}

MediaPickStyle galleryStyle()
{
    MediaPickStyle style;
    style.placeholder = [](QPainter &painter, const QRectF &tile, const QColor &color) {
        const QIcon icon = VideoGlyphs::icon(VideoGlyphs::kImage, kPlaceholderIcon, color);
        icon.paint(
            &painter,
            QRect(tile.center().toPoint() - QPoint(kPlaceholderIcon / 2, kPlaceholderIcon / 2),
                  QSize(kPlaceholderIcon, kPlaceholderIcon)));
    };
    style.closeIcon = [](int size, const QColor &color) {
        return VideoGlyphs::icon(VideoGlyphs::kClose, size, color);
    };
    style.tileRadius = 12;
    style.tileGap = 10;
    style.columns = 3;
    style.moreRow = MediaPickStyle::MoreRow::outlinedFullWidth;
    style.heightShare = 0.72;
    style.maxWidth = 720;
    return style;
}

} // namespace

MediaPickSheet::Inputs libraryImageInputs(VideoService &videos,
                                          ImageFileCache *cache,
                                          QList<VideoArtifact> images,
                                          std::optional<QString> cursor,
                                          bool hasMore)
{
    VideoService *service = &videos;
    return MediaPickSheet::Inputs{
        .name = u"video-image-gallery"_s,
        .style = galleryStyle(),
        .items = pickItems(images),
        .cursor = std::move(cursor),
        .hasMore = hasMore,
        .loadPage =
            [service](std::optional<QString> after) {
                return MediaPickPage::from(service->loadArtifactPage(std::move(after)), pickItems);
            },
        .hidden =
            [](const QWidget *sheet, const MediaPickItem &item) {
                return isContentReported(
                    sheet, videoReportTarget(item.value.value<VideoArtifact>().result()));
            },
        .cache = cache,
    };
}

} // namespace VideoStudio
