/*
 * Paints one picker tile at the top left of its cell: the thumbnail if the loader has it, else a
 * filled box with a glyph, then a ring for hover or focus. The delegate keeps no picture itself;
 * each paint asks the loader again, so a thumbnail appears on a later repaint.
 */
#include "features/image/page/image_picker_tile_delegate.h"

#include "features/image/page/image_artifact_list_model.h"
#include "features/image/page/image_glyphs.h"

#include "core/theme/theme_scope.h"
#include "platform/delegate_image_loader.h"

#include <QPainter>
#include <QPainterPath>

ImagePickerTileDelegate::ImagePickerTileDelegate(QObject *parent) : QStyledItemDelegate(parent)
{}

// The gap is part of the cell: a 160 px tile makes a cell of 168 px.
QSize ImagePickerTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {m_side + kGap, m_side + kGap};
}

//  +-- cell --------------+
//  | tile (side x side)   |  kGap right and below
//  +----------------------+
void ImagePickerTileDelegate::paint(QPainter *painter,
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
    const QString url = index.data(ImageArtifactListModel::ThumbnailUrlRole).toString();
    QImage image;
    if (m_loader && !url.isEmpty()) {
        // The loader is asked for device pixels to keep the picture sharp: 160 px at a ratio of
        // 1.5 asks for 240. The persistent index follows its row if the model moves it.
        const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        image = m_loader->image(url, (tile.size() * dpr).toSize(), QPersistentModelIndex(index));
    }
    if (!image.isNull()) {
        painter->drawImage(tile, image);
    } else {
        painter->fillRect(tile, theme.scheme.surfaceContainerHighest);
        ImageGlyphs::paint(*painter, ImageGlyphs::kImage, tile, 32, theme.scheme.onSurfaceVariant);
    }
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        // The ring is drawn without the clip, inset by half its 2 px pen so that it stays within
        // the tile.
        painter->setClipping(false);
        painter->setPen(QPen(theme.scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(tile.adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
    painter->restore();
}
