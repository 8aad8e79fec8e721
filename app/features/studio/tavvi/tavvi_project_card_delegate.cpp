/*
 * Paints a project as a card with an icon, a title, a stage label and a chevron, and works out
 * where the tile lies within its list cell. setGrid() supplies fractional widths, which sizeHint()
 * cuts to whole pixels for the list and tileRect() uses to put the tile back at its exact column.
 * paint() starts from tileRect(), then fixes the icon and chevron at the two ends and fits the
 * texts between them.
 */
#include "features/studio/tavvi/tavvi_project_card_delegate.h"

#include "features/studio/desktop/studio_desktop_card_grid.h"
#include "features/studio/tavvi/tavvi_project_card_model.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/elided_lines.h"
#include "platform/controls/lucide_glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kPadding = 16;
constexpr int kIconBox = 40;
constexpr int kIconSize = 22;
constexpr int kChevron = 18;
constexpr int kRadius = 12;

} // namespace

//  +-16----------------------------------------+
//  | [icon 40] 12 title (two lines at most)  > |
//  |              stage label                  |
//  +-------------------------------------------+
TavviProjectCardDelegate::TavviProjectCardDelegate(QObject *parent) : QStyledItemDelegate(parent)
{}

void TavviProjectCardDelegate::setGrid(qreal cellWidth, qreal tileWidth)
{
    // tileRect() divides by the cell width, so it must not be zero.
    m_cellWidth = std::max<qreal>(1, cellWidth);
    m_tileWidth = std::max<qreal>(1, tileWidth);
}

QRect TavviProjectCardDelegate::tileRect(const QRect &cell) const
{
    // Cells are placed by the truncated width, so their left edges lag behind the exact grid. For
    // a cell width of 300.6 the list uses 300, and the third cell starts at 600; 600 / 300.6 is
    // about 1.996, which rounds to column 2 where truncation would give 1.
    const int column = int(std::lround(cell.left() / m_cellWidth));
    const qreal left = column * (m_tileWidth + StudioDesktopCardGrid::kColumnGap);
    return QRect(int(std::lround(left)), cell.top(), int(m_tileWidth), kTileHeight);
}

QSize TavviProjectCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Rounding down keeps a row of cells from adding up to more than the exact width. The row gap
    // belongs to the cell but not to the tile.
    return QSize(int(m_cellWidth), kTileHeight + StudioDesktopCardGrid::kRowGap);
}

void TavviProjectCardDelegate::paint(QPainter *painter,
                                     const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    const VantleColorScheme &scheme = theme.scheme;
    const QRect tile = tileRect(option.rect);
    // The view uses the same painter for other items, so pen, font and render hints are put back
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter->fillPath(shape, scheme.surfaceContainerLow);
    const bool hovered = index == m_hovered;
    const bool current = option.state.testFlag(QStyle::State_HasFocus);
    if (hovered) {
        QColor veil = scheme.onSurface;
        veil.setAlphaF(0.05f);
        painter->fillPath(shape, veil);
    }
    QPen outline(current ? scheme.primary : scheme.outlineVariant);
    outline.setWidthF(current ? 2.0 : 1.0);
    painter->setPen(outline);
    painter->drawPath(shape);

    const QRect iconBox(
        tile.left() + kPadding, tile.top() + (tile.height() - kIconBox) / 2, kIconBox, kIconBox);
    QPainterPath iconShape;
    iconShape.addRoundedRect(QRectF(iconBox), 10, 10);
    painter->fillPath(iconShape, scheme.primaryContainer);
    LucideGlyphs::icon(LucideGlyphs::kVideo, kIconSize, scheme.onPrimaryContainer)
        .paint(painter,
               QRect(iconBox.center() - QPoint(kIconSize / 2, kIconSize / 2),
                     QSize(kIconSize, kIconSize)));

    // QRect::right() is the last pixel inside, hence the + 1. In a tile 300 wide starting at 0,
    // the chevron begins at 299 - 16 - 18 + 1 = 266 and leaves 16 pixels free.
    const QRect chevron(tile.right() - kPadding - kChevron + 1,
                        tile.top() + (tile.height() - kChevron) / 2,
                        kChevron,
                        kChevron);
    LucideGlyphs::icon(LucideGlyphs::kNext, kChevron, scheme.onSurfaceVariant)
        .paint(painter, chevron);

    const int textLeft = iconBox.right() + 1 + 12;
    // In that same tile the text starts at 16 + 40 + 12 = 68 and is 266 - 12 - 68 = 186 wide. The
    // lower limit of 1 covers tiles too narrow for any text.
    const int textWidth = std::max(1, chevron.left() - 12 - textLeft);
    const QFont titleFont = theme.textTheme.titleMedium.font();
    const QFont stageFont = theme.textTheme.bodySmall.font();
    const QString title =
        elidedLines(index.data(Qt::DisplayRole).toString(), titleFont, textWidth, 2);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics stageMetrics(stageFont);
    // The title's line breaks give its height, so a one-line title is centred without room for a
    // second.
    const int lines = std::max<qsizetype>(1, title.count(u'\n') + 1);
    const int titleHeight = lines * titleMetrics.lineSpacing();
    // Title and stage label are centred as one block. Two title lines of 20, the gap of 4 and a
    // label of 16 make 60, and the tile's remaining height is split above and below.
    const int blockHeight = titleHeight + 4 + stageMetrics.height();
    const int top = tile.top() + (tile.height() - blockHeight) / 2;
    painter->setFont(titleFont);
    painter->setPen(scheme.onSurface);
    painter->drawText(QRect(textLeft, top, textWidth, titleHeight),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                      title);
    painter->setFont(stageFont);
    painter->setPen(scheme.onSurfaceVariant);
    painter->drawText(
        QRect(textLeft, top + titleHeight + 4, textWidth, stageMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        stageMetrics.elidedText(index.data(TavviProjectCardModel::StageLabelRole).toString(),
                                Qt::ElideRight,
                                textWidth));
    painter->restore();
}
