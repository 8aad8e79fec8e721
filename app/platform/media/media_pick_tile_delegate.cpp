/*
 * Paints a tile of the grid and gives the view its cell size, both from m_side. The sheet sets
 * that side and has to change the grid's cell size with it. Painting asks the loader for the
 * thumbnail; a null image means the placeholder for now, and the next repaint asks again.
 */
#include "platform/media/media_pick_tile_delegate.h"

#include "core/theme/theme_scope.h"
#include "platform/delegate_image_loader.h"
#include "platform/media/media_pick_model.h"

#include <QPainter>
#include <QPainterPath>

MediaPickTileDelegate::MediaPickTileDelegate(MediaPickStyle style, QObject *parent)
    : QStyledItemDelegate(parent), m_style(std::move(style))
{}

QSize MediaPickTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {m_side + m_style.tileGap, m_side + m_style.tileGap};
}

//  +-- cell --------------+
//  | tile (side x side)   |  tileGap right and below
//  +----------------------+
void MediaPickTileDelegate::paint(QPainter *painter,
                                  const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    const qreal radius = m_style.tileRadius;
    const QRectF tile(option.rect.topLeft(), QSizeF(m_side, m_side));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(tile, radius, radius);
    painter->setClipPath(clip);
    const QString url = index.data(MediaPickModel::ThumbnailUrlRole).toString();
    QImage image;
    if (m_loader && !url.isEmpty()) {
        const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        // Asked for in device pixels, so the picture stays sharp: a side of 160 at a ratio of 1.5
        // asks for 240 by 240.
        image = m_loader->image(url, (tile.size() * dpr).toSize(), QPersistentModelIndex(index));
    }
    if (!image.isNull()) {
        painter->drawImage(tile, image);
    } else {
        painter->fillRect(tile, theme.scheme.surfaceContainerHighest);
        if (m_style.placeholder)
            m_style.placeholder(*painter, tile, theme.scheme.onSurfaceVariant);
    }
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        // The outline is not cut by the rounded clip. Moved in by 1, the pen of width 2 covers the
        // tile's outer 2 pixels and does not reach into the gap.
        painter->setClipping(false);
        painter->setPen(QPen(theme.scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(tile.adjusted(1, 1, -1, -1), radius, radius);
    }
    // The view paints its tiles with one painter, so the clip, pen and hint must not carry over.
    painter->restore();
}
