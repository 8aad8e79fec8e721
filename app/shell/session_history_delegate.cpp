/*
 * Measures and paints the two kinds of row in the history list, choosing between them by the row
 * kind the model gives. Both paint() and sizeHint() derive their style and text scale afresh from
 * the view's theme, so nothing is cached here that a theme change could make stale. The two must
 * agree on the paddings: sizeHint() reserves the height that paint() then divides up.
 */
#include "shell/session_history_delegate.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "shell/session_history_model.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

using namespace VantleToken;

namespace {

struct PaintContext
{
    SessionHistoryDelegate::Style style;
    qreal textScale = 1.0;
};

// Looks both up from the view that owns the row, so the same delegate follows whatever theme and
// text scale apply there.
PaintContext contextOf(const QStyleOptionViewItem &option)
{
    return {SessionHistoryDelegate::Style::standard(ThemeScope::of(option.widget)),
            VantleTextScaleBoundary::of(option.widget)};
}

bool isLabel(const QModelIndex &index)
{
    return index.data(SessionHistoryModel::RowKindRole).value<SessionHistoryModel::RowKind>() ==
           SessionHistoryModel::RowKind::dateLabel;
}

} // namespace

SessionHistoryDelegate::Style SessionHistoryDelegate::Style::standard(const VantleAppTheme &theme)
{
    const VantleColorScheme &scheme = theme.scheme;
    Style style;
    style.listInsetX = kPaddingS;
    style.rowPaddingX = kPaddingM;
    style.labelPaddingTop = kPaddingM;
    style.labelPaddingBottom = kPaddingXs;
    style.radius = kRadiusM;
    style.labelStyle =
        theme.textTheme.bodySmall.withWeight(QFont::Bold).withColor(theme.colors.textMuted);
    style.titleStyle = theme.textTheme.bodyMedium.withColor(scheme.onSurface);
    // An invalid QColor means the theme sets no container colour; the plain secondary colour
    // stands in, and likewise for the text on it.
    style.selectedFill =
        scheme.secondaryContainer.isValid() ? scheme.secondaryContainer : scheme.secondary;
    style.onSelectedFill =
        scheme.onSecondaryContainer.isValid() ? scheme.onSecondaryContainer : scheme.onSecondary;
    style.hoverFill = theme.colors.hoverOverlay;
    return style;
}

QString SessionHistoryDelegate::elidedTitle(const QString &title,
                                            const QFont &font,
                                            int rowWidth,
                                            const Style &style)
{
    // One line: a title with line breaks must not spill into the next row.
    QString line = title;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // rowWidth is the full width of the row, before any inset. At 280, with an inset of 8 and a
    // padding of 12, the title gets 280 - 2 * 20 = 240, the same width as the rectangle paint()
    // draws it in. Changing the paddings in one place only would cut titles too early or let them
    // run over.
    return QFontMetricsF(font).elidedText(
        line, Qt::ElideRight, rowWidth - 2 * (style.listInsetX + style.rowPaddingX));
}

//  8 from the list's sides:
//  label row:   12 above, the label (body small, bold, muted), 4 below
//  session row: +- radius 8 ---------------------------------+
//               | 12  title, one line, cut with "…"      12  |  34 high
//               +--------------------------------------------+
void SessionHistoryDelegate::paint(QPainter *painter,
                                   const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const auto [style, scale] = contextOf(option);
    // Inset at the sides only; the fill of a row takes its full height.
    const QRectF row = QRectF(option.rect).adjusted(style.listInsetX, 0, -style.listInsetX, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (isLabel(index)) {
        const QFont font = style.labelStyle.font(scale);
        painter->setFont(font);
        painter->setPen(style.labelStyle.color);
        // Taking the paddings off the height from sizeHint() leaves just the line of text, so
        // centring in this box keeps 12 above and 4 below.
        const QRectF box = row.adjusted(style.rowPaddingX,
                                        style.labelPaddingTop,
                                        -style.rowPaddingX,
                                        -style.labelPaddingBottom);
        painter->drawText(box,
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
        // This early exit needs its own restore to match the save above.
        painter->restore();
        return;
    }

    const bool selected = index.data(SessionHistoryModel::SelectedRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The state flag alone is not enough: the view itself must hold the keyboard focus, and
    // without a widget the row counts as not focused.
    const bool focused =
        (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
    if (selected || hovered || focused) {
        painter->setPen(Qt::NoPen);
        // Selection wins over hover and focus, which share one fill: a selected row under the
        // mouse keeps its selected colour.
        painter->setBrush(selected ? style.selectedFill : style.hoverFill);
        painter->drawRoundedRect(row, style.radius, style.radius);
    }
    const QFont font = style.titleStyle.font(scale);
    painter->setFont(font);
    // The text colour follows selection alone, so a hovered row that is not selected keeps the
    // normal title colour.
    painter->setPen(selected ? style.onSelectedFill : style.titleStyle.color);
    painter->drawText(row.adjusted(style.rowPaddingX, 0, -style.rowPaddingX, 0),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      elidedTitle(text, font, option.rect.width(), style));
    painter->restore();
}

QSize SessionHistoryDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const auto [style, scale] = contextOf(option);
    // Session rows have a fixed height, whatever the text scale; only label rows grow with it.
    if (!isLabel(index))
        return {option.rect.width(), style.rowHeight};
    // Rounded up so that a fractional line height is not cut: 16.2 becomes 17, and with 12 above
    // and 4 below the label row is 33 high.
    const int text = qCeil(style.labelStyle.lineHeightPixels(scale));
    return {option.rect.width(), style.labelPaddingTop + text + style.labelPaddingBottom};
}
