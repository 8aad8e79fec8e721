/*
 * Works out where the parts of a gallery tile sit and paints them. The geometry is a chain of
 * static functions: the view width gives a column count, that a cell size, a cell gives its tile,
 * and partsOf divides the tile into image, caption and buttons. Painting runs through that chain
 * with the stored layout and width, so a caller that repeats it with the same values and action
 * count finds the buttons where they were painted. Layout, view width and hover state must
 * therefore be set before a paint that is to show them.
 */
#include "features/image/page/image_gallery_tile_delegate.h"

#include "features/image/page/image_artifact_list_model.h"
#include "features/image/page/image_glyphs.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/elided_lines.h"
#include "platform/delegate_image_loader.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// The selection changes only the "toggle" glyph. An action not named here gets the delete glyph.
char32_t glyphOf(const QString &action, bool selected)
{
    if (action == u"toggle")
        return selected ? ImageGlyphs::kClose : ImageGlyphs::kAdd;
    if (action == u"template")
        return ImageGlyphs::kReuse;
    if (action == u"save")
        return ImageGlyphs::kSave;
    if (action == u"report")
        return ImageGlyphs::kReport;
    return ImageGlyphs::kDelete;
}

} // namespace

ImageGalleryTileDelegate::ImageGalleryTileDelegate(QObject *parent) : QStyledItemDelegate(parent)
{}

ImageGalleryTileDelegate::Layout ImageGalleryTileDelegate::layoutOf(const QString &name)
{
    if (name == u"compact")
        return Layout::compact;
    if (name == u"list")
        return Layout::list;
    // Any other name, the empty one included, gives the comfortable layout.
    return Layout::comfortable;
}

int ImageGalleryTileDelegate::columns(Layout layout, int width)
{
    switch (layout) {
    case Layout::list:
        return 1;
    case Layout::compact:
        return width >= 720 ? 5 : 3;
    case Layout::comfortable:
        break;
    }
    return width >= 720 ? 3 : 2;
}

qreal ImageGalleryTileDelegate::ratio(Layout layout)
{
    // This is width over height, so a smaller value makes a taller tile.
    return layout == Layout::compact ? 0.82 : 0.76;
}

QSize ImageGalleryTileDelegate::cellSize(Layout layout, int width)
{
    // A view that has no width yet would otherwise lead to zero or negative sizes.
    width = std::max(width, 1);
    // QListView wraps a row once the next cell would reach its last pixel column, so the
    // cells stay a little narrower than an even share; tileRect places the tiles exactly.
    if (layout == Layout::list)
        return {std::max(width - 2, 1), kListHeight + kGap};
    const int count = columns(layout, width);
    const int tile = std::max((width - kGap * (count - 1)) / count, 1);
    // The height comes from the exact tile, not from the narrower cell. Comfortable at width 600
    // has 2 columns and tiles of (600 - 8) / 2 = 296, so the cell is 599 / 2 - 1 = 298 wide and
    // 389 + 8 = 397 high.
    return {std::max((width - 1) / count - 1, 1), int(std::lround(tile / ratio(layout))) + kGap};
}

int ImageGalleryTileDelegate::contentHeight(Layout layout, int width, int count)
{
    if (count <= 0)
        return 0;
    const int perRow = columns(layout, width);
    // Rounds up so that a part-filled last row counts: 5 tiles in 2 columns take 3 rows, and at
    // width 600 in comfortable 3 * 397 - 8 = 1183 px.
    const int rows = (count + perRow - 1) / perRow;
    return rows * cellSize(layout, width).height() - kGap;
}

QRect ImageGalleryTileDelegate::tileRect(Layout layout, const QRect &cell, int width)
{
    const QSize size = cellSize(layout, width);
    if (layout == Layout::list)
        return {0, cell.y(), std::max(width, 1), kListHeight};
    const int count = columns(layout, width);
    const int tile = std::max((width - kGap * (count - 1)) / count, 1);
    // The view places cells width / count apart; the tiles take the gaps between them only.
    const int column = std::clamp(int(std::lround(qreal(cell.x()) / size.width())), 0, count - 1);
    // Only the column is taken from the cell's x; the tile is then placed afresh. At width 600 a
    // second cell near x = 298 rounds to column 1, so its tile starts at 304 and ends flush at
    // 600. The clamp keeps the column within the row.
    return {column * (tile + kGap), cell.y(), tile, size.height() - kGap};
}

bool ImageGalleryTileDelegate::fitsInline(Layout layout, int tileWidth, int actionCount)
{
    if (layout == Layout::compact)
        return false;
    // Four actions need 192 px, so a list row shows them inline from a width of 388.
    const int room = layout == Layout::list ? tileWidth - kListReserve : tileWidth;
    return actionCount * kButton <= room;
}

ImageGalleryTileDelegate::Parts
ImageGalleryTileDelegate::partsOf(Layout layout, const QRect &tile, int actionCount)
{
    Parts parts;
    parts.tile = tile;
    const bool inlined = fitsInline(layout, tile.width(), actionCount);
    if (layout == Layout::list) {
        parts.image = QRect(tile.topLeft(), QSize(kListImage, tile.height()));
        // QRect::right() is the last pixel inside, hence the + 1 terms below. In a 600 px row
        // starting at 0, end is 595 and three buttons start at 452, 500 and 548.
        int end = tile.right() - kPadding / 2;
        if (inlined) {
            for (int i = 0; i < actionCount; ++i)
                parts.buttons.append(QRect(end - (actionCount - i) * kButton + 1,
                                           tile.top() + kPadding / 2,
                                           kButton,
                                           kButton));
            // Moves end to the left of the buttons, since the caption's width is measured from it.
            // In the same row it becomes 451, and the caption runs from 124 for 319 px.
            end -= actionCount * kButton;
        } else {
            parts.more = QRect(end - kButton + 1, tile.top() + kPadding / 2, kButton, kButton);
            end -= kButton;
        }
        const int left = parts.image.right() + 1 + 12;
        parts.caption =
            QRect(left, tile.top() + 12, std::max(end - kPadding - left, 0), 2 * kCaptionHeight);
        return parts;
    }
    const int buttonRow = inlined && actionCount > 0 ? kButton : 0;
    // The image takes what caption, button row and padding leave. A tile 389 px high with inline
    // actions has 389 - 24 - 48 - 8 = 309 px of image. The padding is split, 4 px above the
    // caption and 4 px below.
    const int imageHeight = std::max(tile.height() - kCaptionHeight - buttonRow - kPadding, 0);
    parts.image = QRect(tile.topLeft(), QSize(tile.width(), imageHeight));
    parts.caption = QRect(tile.left() + kPadding,
                          parts.image.bottom() + 1 + kPadding / 2,
                          std::max(tile.width() - 2 * kPadding, 0),
                          kCaptionHeight);
    if (inlined) {
        const int top = tile.bottom() + 1 - buttonRow;
        for (int i = 0; i < actionCount; ++i)
            parts.buttons.append(
                QRect(tile.right() + 1 - (actionCount - i) * kButton - 4, top, kButton, kButton));
    } else {
        parts.more = QRect(parts.image.right() + 1 - kButton - kPadding,
                           parts.image.top() + kPadding,
                           kButton,
                           kButton);
    }
    return parts;
}

void ImageGalleryTileDelegate::setImageLoader(DelegateImageLoader *loader)
{
    // Held in a QPointer, so a loader that is destroyed first reads as null and paintImage draws
    // the fallback.
    m_loader = loader;
}

void ImageGalleryTileDelegate::setHovered(const QPersistentModelIndex &index, int button)
{
    // The persistent index follows its row when others are inserted or removed. This only stores
    // the state; repainting is up to the caller.
    m_hoveredIndex = index;
    m_hoveredButton = button;
}

QSize ImageGalleryTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Every item has the same size, so the index is ignored and setViewWidth must have been given
    // the current width.
    return cellSize(m_layout, m_width);
}

void ImageGalleryTileDelegate::paintImage(QPainter &p,
                                          const QRect &box,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    const QString url = index.data(ImageArtifactListModel::ThumbnailUrlRole).toString();
    QImage image;
    if (m_loader && !url.isEmpty() && !box.isEmpty()) {
        // The size is requested in device pixels to stay sharp on dense screens: a 112 px box at a
        // ratio of 2 asks for 224 px.
        const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        image = m_loader->image(url, (QSizeF(box.size()) * dpr).toSize(), index);
    }
    if (!image.isNull()) {
        p.drawImage(box, image);
        return;
    }
    p.fillRect(box, theme.scheme.surfaceContainerHighest);
    ImageGlyphs::paint(p, ImageGlyphs::kImage, box, 32, theme.scheme.onSurfaceVariant);
}

void ImageGalleryTileDelegate::paint(QPainter *painter,
                                     const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    // Read once per paint, so the button rectangles and the actions drawn in them come from the
    // same list.
    const Tile tile = tileOf(index);
    const Parts parts =
        partsOf(m_layout, tileRect(m_layout, option.rect, m_width), int(tile.actions.size()));
    const bool hoveredTile = m_hoveredIndex.isValid() && m_hoveredIndex == index;
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline inside the tile instead of straddling its edge.
    const QRectF card = QRectF(parts.tile).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme.scheme.outlineVariant, 1));
    p.setBrush(theme.scheme.surfaceContainerLow);
    p.drawRoundedRect(card, kRadius, kRadius);

    // The rounded clip is for the image alone; without the inner save and restore it would also
    // cut everything painted after it.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(card, kRadius, kRadius);
    p.setClipPath(clip);
    paintImage(p, parts.image, option, index);
    p.restore();

    const QString caption = index.data(ImageArtifactListModel::CaptionRole).toString();
    const QFont captionFont = theme.textTheme.bodyMedium.font();
    p.setFont(captionFont);
    p.setPen(theme.scheme.onSurface);
    const int lines = m_layout == Layout::list ? 2 : 1;
    p.drawText(parts.caption,
               Qt::AlignLeft | (lines == 1 ? Qt::AlignVCenter : Qt::AlignTop),
               elidedLines(caption, captionFont, parts.caption.width(), lines));

    // partsOf makes either one button per action or none, so i is a valid index into tile.actions.
    for (int i = 0; i < parts.buttons.size(); ++i) {
        const QRect &button = parts.buttons.at(i);
        const QString &action = tile.actions.at(i);
        if (hoveredTile && m_hoveredButton == i) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.scheme.surfaceContainerHighest);
            p.drawEllipse(QRectF(button).adjusted(6, 6, -6, -6));
        }
        const QColor ink = action == u"delete"                    ? theme.scheme.error
                           : action == u"toggle" && tile.selected ? theme.scheme.primary
                                                                  : theme.scheme.onSurfaceVariant;
        ImageGlyphs::paint(p, glyphOf(action, tile.selected), button, kGlyph, ink);
    }
    if (!parts.more.isEmpty()) {
        // White on black at 48 %, readable over any picture.
        p.setPen(Qt::NoPen);
        // The alpha rises from 122 to 168 of 255, about 66 %, while the pointer is on this button,
        // which the hover state marks as -1.
        p.setBrush(QColor(0, 0, 0, hoveredTile && m_hoveredButton == -1 ? 168 : 122));
        p.drawEllipse(QRectF(parts.more).adjusted(4, 4, -4, -4));
        ImageGlyphs::paint(p, ImageGlyphs::kMore, parts.more, kGlyph, Qt::white);
    }
    // Painted after the image so that outline and badge lie on top of it. The badge takes the left
    // corner because the grids put the "More actions" button in the right one.
    if (tile.selected) {
        p.setPen(QPen(theme.scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), kRadius, kRadius);
        const QRectF badge(parts.image.left() + kPadding, parts.image.top() + kPadding, 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.scheme.primary);
        p.drawEllipse(badge);
        ImageGlyphs::paint(p, ImageGlyphs::kCheck, badge, 14, theme.scheme.onPrimary);
    }
    if (option.state & QStyle::State_HasFocus) {
        p.setPen(QPen(theme.scheme.primary, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // Lies further in than the selection outline, so a tile that is both selected and focused
        // shows both.
        p.drawRoundedRect(card.adjusted(3, 3, -3, -3), kRadius - 2, kRadius - 2);
    }
    p.restore();
}
