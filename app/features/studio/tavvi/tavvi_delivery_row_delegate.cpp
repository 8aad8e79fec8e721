/*
 * Lays out, measures and paints one card of the delivery list from its row value. One layout
 * function computes the rectangles; the height query runs it at the row width, the control list
 * takes its click areas from it, and painting draws into the same rectangles, so what is drawn and
 * what answers a click agree. Each of these fetches the row through the index and draws or returns
 * nothing useful when there is none. Wrapped texts make the height depend on content, which is why
 * such cards get an empty shape key.
 */
#include "features/studio/tavvi/tavvi_delivery_row_delegate.h"

#include "features/studio/tavvi/tavvi_delivery_row_model.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kCheckSize = 20;
constexpr qreal kCheckRadius = 3;

// Gives null for an invalid index, for an index of another model class (a proxy included) and for
// a row out of range. The pointer leads into the model's own list, so it must not be kept past the
// next setRows().
const TavviDeliveryRowModel::Row *rowOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const TavviDeliveryRowModel *>(index.model());
    return model ? model->rowAt(index.row()) : nullptr;
}

// One line of text, cut with an ellipsis; line breaks of a name read as spaces.
QString oneLine(const QFont &font, QString text, int width)
{
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

} // namespace

TavviDeliveryRowDelegate::TavviDeliveryRowDelegate(QObject *parent) : TavviRowDelegate(parent)
{}

//  +-16-------------------------------------------+
//  | [x] 8 title (one line)                       |
//  |       4 subtitle (one line, muted)           |
//  |       4 detail (wrapped)                     |
//  |       4 error (wrapped, error colour)        |
//  |       8 [ Preview ] 8 [ Adopt repaired take ]|
//  +-16-------------------------------------------+
//    8 (gap to the next card)
TavviDeliveryRowDelegate::Layout TavviDeliveryRowDelegate::layoutOf(const QRect &tile,
                                                                    const QModelIndex &index,
                                                                    const QWidget *widget) const
{
    // Without a row the rectangles stay null and the height stays 0, so height() then returns the
    // gap alone.
    Layout layout;
    const TavviDeliveryRowModel::Row *row = rowOf(index);
    if (!row)
        return layout;
    int left = tile.left() + kInset;
    const int top = tile.top() + kInset;
    const int titleHeight = QFontMetrics(titleFont(widget)).height();
    // This tests whether the row has a check box, not whether it is ticked: an unticked box takes
    // the same room.
    if (row->checked) {
        // The box is centred on the first text line: a title 24 pixels high puts the 20 pixel box
        // 2 pixels below the top.
        layout.check = QRect(left, top + (titleHeight - kCheckSize) / 2, kCheckSize, kCheckSize);
        left += kCheckSize + kPaddingS;
    }
    // QRect::right() is the last pixel inside, so 1 is added to get the edge. A tile 300 wide
    // leaves 300 - 16 - 16 = 268 for text, or 240 once a box and its padding have moved left by
    // 28. The minimum of 1 keeps a very narrow tile from giving the text a zero or negative width.
    const int width = std::max(1, tile.right() + 1 - kInset - left);
    layout.title = QRect(left, top, width, std::max(titleHeight, kCheckSize));
    // From here on bottom is the first free pixel below the last part placed, so an absent part
    // adds neither its height nor its gap.
    int bottom = layout.title.bottom() + 1;
    const QFont body = bodyFont(widget);
    if (!row->subtitle.isEmpty()) {
        layout.subtitle = QRect(left, bottom + kLineGap, width, QFontMetrics(body).height());
        bottom = layout.subtitle.bottom() + 1;
    }
    if (!row->detail.isEmpty()) {
        layout.detail = wrapped(body, left, bottom + kLineGap, width, row->detail);
        bottom = layout.detail.bottom() + 1;
    }
    if (!row->error.isEmpty()) {
        layout.error = wrapped(body, left, bottom + kLineGap, width, row->error);
        bottom = layout.error.bottom() + 1;
    }
    if (!row->buttons.isEmpty()) {
        // The top stays 0 for a row without buttons; controls() reads it only while it goes
        // through the buttons.
        layout.buttonsTop = bottom + kPaddingS;
        bottom = layout.buttonsTop + kButtonHeight;
    }
    // Measured from the tile's top with the lower inset included; the gap between cards is added
    // in height().
    layout.height = bottom + kInset - tile.top();
    return layout;
}

int TavviDeliveryRowDelegate::height(const QModelIndex &index, const QWidget *widget) const
{
    // The tile's height of 1 is a filler: the layout reads only the left, top and right edges.
    return layoutOf(QRect(0, 0, width(), 1), index, widget).height + kGap;
}

QString TavviDeliveryRowDelegate::shapeKey(const QModelIndex &index) const
{
    const TavviDeliveryRowModel::Row *row = rowOf(index);
    // Wrapped lines need measuring for each card, so no shape can stand for them.
    if (!row || !row->detail.isEmpty() || !row->error.isEmpty())
        return {};
    // One digit each for check box, subtitle and buttons: a card with a box and a subtitle but no
    // buttons gives "110". The number of buttons is left out because they share one line, and so
    // is the tick, which moves nothing.
    return QString::number(int(row->checked.has_value())) +
           QString::number(int(!row->subtitle.isEmpty())) +
           QString::number(int(!row->buttons.isEmpty()));
}

QList<TavviRowControl> TavviDeliveryRowDelegate::controls(const QRect &cell,
                                                          const QModelIndex &index,
                                                          const QWidget *widget) const
{
    const TavviDeliveryRowModel::Row *row = rowOf(index);
    if (!row)
        return {};
    const QRect tile = tileRect(cell);
    const Layout layout = layoutOf(tile, index, widget);
    QList<TavviRowControl> result;
    // The box must stay the first control, since paint() asks for control 0 when it draws the
    // box's key focus.
    if (row->checked) {
        // The title answers a click as the box does.
        result.append({kToggle,
                       row->title,
                       layout.check.united(layout.title),
                       row->checkEnabled,
                       true,
                       *row->checked});
    }
    // Buttons start at the card's inset, so in a row with a check box they begin under the box and
    // not under the title.
    int left = tile.left() + kInset;
    for (const TavviDeliveryRowModel::Button &button : row->buttons) {
        const int width = buttonWidth(button.label, widget);
        result.append({button.action,
                       button.label,
                       QRect(left, layout.buttonsTop, width, kButtonHeight),
                       button.enabled});
        left += width + kPaddingS;
    }
    return result;
}

void TavviDeliveryRowDelegate::paint(QPainter *painter,
                                     const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const TavviDeliveryRowModel::Row *row = rowOf(index);
    if (!row)
        return;
    const VantleColorScheme &scheme = ThemeScope::of(option.widget).scheme;
    const QRect tile = tileRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintTile(painter,
              tile,
              scheme.surface,
              true,
              option.state.testFlag(QStyle::State_HasFocus),
              option.widget);

    const Layout layout = layoutOf(tile, index, option.widget);
    // controls() works out the tile itself, so it is given the whole cell; passing the tile would
    // reduce it twice.
    const QList<TavviRowControl> painted = controls(option.rect, index, option.widget);
    const auto onKey = [&](int control) {
        return keyed(index, painted, control);
    };
    QColor muted = scheme.onSurface;
    muted.setAlphaF(kSubtitleOpacity);
    // Drawing one pixel inside the 20 pixel square leaves 18 and gives the outer half of the 1.5
    // pixel outline its room.
    if (row->checked) {
        // A box in the look of the storage list's selection boxes; a disabled one is muted.
        const QRectF box = QRectF(layout.check).adjusted(1, 1, -1, -1);
        const bool ticked = *row->checked;
        QColor ink = ticked ? scheme.primary : scheme.outline;
        if (!row->checkEnabled) {
            ink = scheme.onSurface;
            ink.setAlphaF(kDisabledOpacity);
        }
        // The fill is taken after ink was muted, so a disabled ticked box is filled in the muted
        // colour as well. An unticked box is see-through unless it is disabled.
        QColor fill = ticked ? ink : QColor(Qt::transparent);
        if (!ticked && !row->checkEnabled) {
            fill = scheme.onSurface;
            fill.setAlphaF(kDisabledFillOpacity);
        }
        painter->setPen(QPen(onKey(0) ? scheme.primary : ink, onKey(0) ? 2.5 : 1.5));
        painter->setBrush(fill);
        painter->drawRoundedRect(box, kCheckRadius, kCheckRadius);
        if (ticked) {
            painter->setPen(QPen(row->checkEnabled ? scheme.onPrimary : scheme.surface,
                                 2,
                                 Qt::SolidLine,
                                 Qt::RoundCap,
                                 Qt::RoundJoin));
            // For a square at 0,0 the box runs from 1 to 19, and the tick goes through (5, 10),
            // (9, 15) and (15, 5).
            painter->drawPolyline(QPolygonF{{box.left() + 4, box.center().y()},
                                            {box.center().x() - 1, box.bottom() - 4},
                                            {box.right() - 4, box.top() + 4}});
        }
        // Otherwise the box's fill would remain the current brush for the rest of the card.
        painter->setBrush(Qt::NoBrush);
    }
    QFont title = titleFont(option.widget);
    painter->setFont(title);
    painter->setPen(scheme.onSurface);
    painter->drawText(layout.title,
                      Qt::AlignLeft | Qt::AlignVCenter,
                      oneLine(title, row->title, layout.title.width()));
    const QFont body = bodyFont(option.widget);
    painter->setFont(body);
    if (!row->subtitle.isEmpty()) {
        painter->setPen(muted);
        painter->drawText(layout.subtitle,
                          Qt::AlignLeft | Qt::AlignVCenter,
                          oneLine(body, row->subtitle, layout.subtitle.width()));
    }
    if (!row->detail.isEmpty()) {
        // The pen is set again because the subtitle may have left it muted.
        painter->setPen(scheme.onSurface);
        painter->drawText(layout.detail, Qt::TextWordWrap | Qt::AlignLeft, row->detail);
    }
    if (!row->error.isEmpty()) {
        painter->setPen(scheme.error);
        painter->drawText(layout.error, Qt::TextWordWrap | Qt::AlignLeft, row->error);
    }

    // The whole control list goes in, check box included, so a button has the same position here
    // as in controls().
    paintButtons(painter, index, painted, option.widget, [&scheme](const TavviRowControl &) {
        return scheme.primary;
    });
    painter->restore();
}
