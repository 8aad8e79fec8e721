/*
 * Measures and paints a row from one shared calculation. layoutOf() places the wrapped texts and
 * the button line; height() takes the total from it, controls() the button positions, and paint()
 * uses both. A change to spacing or fonts therefore belongs in layoutOf(), with paint() setting
 * the same fonts.
 */
#include "features/studio/tavvi/tavvi_relationship_row_delegate.h"

#include "features/studio/tavvi/tavvi_relationship_row_model.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

bool isCard(const QModelIndex &index)
{
    return index.data(TavviRelationshipRowModel::KindRole).toInt() ==
           int(TavviRelationshipRowModel::Kind::card);
}

} // namespace

TavviRelationshipRowDelegate::TavviRelationshipRowDelegate(QObject *parent)
    : TavviRowDelegate(parent)
{}

//  +-16---------------------------------------+
//  | title (wrapped)                          |
//  | 4                                        |
//  | subtitle or description (wrapped, muted) |
//  | 8                                        |
//  | [ Edit ] 8 [ Delete ]        (cards only)|
//  +-16---------------------------------------+
//    8 (gap to the next row)
TavviRelationshipRowDelegate::Layout TavviRelationshipRowDelegate::layoutOf(
    const QRect &tile, const QModelIndex &index, const QWidget *widget) const
{
    Layout layout;
    // A tile narrower than its two insets still gets a width of 1, so the wrapping never works
    // with zero or a negative width.
    const int width = std::max(1, tile.width() - 2 * kInset);
    const int left = tile.left() + kInset;
    layout.title =
        wrapped(titleFont(widget), left, tile.top() + kInset, width, index.data().toString());
    const QString subtitle = index.data(TavviRelationshipRowModel::SubtitleRole).toString();
    // QRect's bottom() is the last row inside the rectangle, so one more is the first free row: a
    // title at 16 that is 20 high has bottom 35, and the next part counts from 36.
    int bottom = layout.title.bottom() + 1;
    // An empty subtitle takes up neither its own height nor the line gap, and its rectangle stays
    // empty.
    if (!subtitle.isEmpty()) {
        layout.subtitle = wrapped(bodyFont(widget), left, bottom + kLineGap, width, subtitle);
        bottom = layout.subtitle.bottom() + 1;
    }
    if (isCard(index)) {
        layout.buttonsTop = bottom + kPaddingS;
        bottom = layout.buttonsTop + kButtonHeight;
    }
    // Measured from the tile's top, so the result does not depend on where the tile lies. A title
    // 20 high and a subtitle 16 high give 16 + 20 + 4 + 16 + 16 = 72 for a row without buttons.
    layout.height = bottom + kInset - tile.top();
    return layout;
}

int TavviRelationshipRowDelegate::height(const QModelIndex &index, const QWidget *widget) const
{
    // The rectangle's height of 1 is a placeholder, as layoutOf() reads only the left, top and
    // width. The gap to the next row is added here, outside the tile.
    return layoutOf(QRect(0, 0, width(), 1), index, widget).height + kGap;
}

QList<TavviRowControl> TavviRelationshipRowDelegate::controls(const QRect &cell,
                                                              const QModelIndex &index,
                                                              const QWidget *widget) const
{
    if (!isCard(index))
        return {};
    const QRect tile = tileRect(cell);
    const Layout layout = layoutOf(tile, index, widget);
    const TavviStrings texts = TavviStrings::of(widget);
    // One flag serves both buttons. When it is false they keep their places and are returned as
    // disabled.
    const bool enabled = index.data(TavviRelationshipRowModel::EditableRole).toBool();
    QList<Button> result;
    int left = tile.left() + kInset;
    // The action names are matched as text in paint() to pick a colour, so a renamed action has to
    // change there too.
    for (const auto &[action, label] : {std::pair{u"edit"_s, texts.relationshipsEdit()},
                                        std::pair{u"delete"_s, texts.relationshipsDelete()}}) {
        const int width = buttonWidth(label, widget);
        result.append(
            {action, label, QRect(left, layout.buttonsTop, width, kButtonHeight), enabled});
        // With an Edit button 60 wide starting at 16, Delete starts at 16 + 60 + 8 = 84.
        left += width + kPaddingS;
    }
    return result;
}

void TavviRelationshipRowDelegate::paint(QPainter *painter,
                                         const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    const VantleColorScheme &scheme = theme.scheme;
    const QRect tile = tileRect(option.rect);
    const bool card = isCard(index);
    // Paired with restore() at the end, so the font, pen and render hint set here do not carry
    // over to the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintTile(painter,
              tile,
              card ? scheme.surface : scheme.surfaceContainerLow,
              card,
              option.state.testFlag(QStyle::State_HasFocus),
              option.widget);

    const Layout layout = layoutOf(tile, index, option.widget);
    // Has to be the font layoutOf() measured with, or the wrapped lines would not fit the
    // rectangle.
    painter->setFont(titleFont(option.widget));
    painter->setPen(scheme.onSurface);
    painter->drawText(layout.title, Qt::TextWordWrap | Qt::AlignLeft, index.data().toString());
    const QString subtitle = index.data(TavviRelationshipRowModel::SubtitleRole).toString();
    if (!subtitle.isEmpty()) {
        QColor muted = scheme.onSurface;
        muted.setAlphaF(kSubtitleOpacity);
        painter->setFont(bodyFont(option.widget));
        painter->setPen(muted);
        painter->drawText(layout.subtitle, Qt::TextWordWrap | Qt::AlignLeft, subtitle);
    }

    // controls() gets the whole cell, not the tile, because it applies tileRect() itself. Rows
    // that are not cards yield an empty list.
    paintButtons(painter,
                 index,
                 controls(option.rect, index, option.widget),
                 option.widget,
                 [&scheme](const TavviRowControl &button) {
                     return button.action == u"delete" ? scheme.error : scheme.primary;
                 });
    painter->restore();
}
