/*
 * Paints the square tiles of a picture grid. Painting asks the loader for the picture at the
 * tile's size and falls back to an icon on a plain fill when there is none. The hover and focus
 * outline goes on last, over either result. Size hints and painting share m_side, so the view has
 * to lay out its cells again after a size change.
 */
#include "features/video/page/video_gallery_tile_delegate.h"

#include "features/video/page/video_gallery_model.h"
#include "features/video/page/video_glyphs.h"

#include "core/theme/theme_scope.h"
#include "platform/delegate_image_loader.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kFallbackIcon = 28;

} // namespace

VideoGalleryTileDelegate::VideoGalleryTileDelegate(QObject *parent) : QStyledItemDelegate(parent)
{}

QSize VideoGalleryTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The default side of 160 with a gap of 10 gives cells of 170 by 170.
    return {m_side + kGap, m_side + kGap};
}

//  +-- cell --------------+
//  | tile (side x side)   |  kGap right and below
//  +----------------------+
void VideoGalleryTileDelegate::paint(QPainter *painter,
                                     const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    const QRectF tile(option.rect.topLeft(), QSizeF(m_side, m_side));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(tile, kRadius, kRadius);
    painter->setClipPath(clip);
    const QString url = index.data(VideoGalleryModel::UrlRole).toString();
    QImage image;
    if (m_loader && !url.isEmpty()) {
        // The request is in device pixels: a 160 tile at a ratio of 1.5 asks for 240 by 240.
        const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        image = m_loader->image(url, (tile.size() * dpr).toSize(), QPersistentModelIndex(index));
    }
    if (!image.isNull()) {
        painter->drawImage(tile, image);
    } else {
        painter->fillRect(tile, theme.scheme.surfaceContainerHighest);
        const QIcon icon =
            VideoGlyphs::icon(VideoGlyphs::kImage, kFallbackIcon, theme.scheme.onSurfaceVariant);
        icon.paint(painter,
                   QRect(tile.center().toPoint() - QPoint(kFallbackIcon / 2, kFallbackIcon / 2),
                         QSize(kFallbackIcon, kFallbackIcon)));
    }
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        // The clip is dropped so that it does not trim the outline. The 2 pixel pen runs 1 pixel
        // inside the tile, so the stroke ends at the tile's edge and stays out of the gap.
        painter->setClipping(false);
        painter->setPen(QPen(theme.scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(tile.adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
    painter->restore();
}
