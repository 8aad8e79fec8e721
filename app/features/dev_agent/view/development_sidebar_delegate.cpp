/*
 * Measures, hit-tests and paints the sidebar's rows from one Style value, so that drawing, clicks
 * and accessible rectangles agree on the geometry. The delegate builds the Style from the widget's
 * theme at every paint and size request, so a theme change leaves nothing stale in it. partRect
 * cuts a row's whole rectangle down to body, content and square slots, and partAt searches those
 * same rectangles for a point. The hovered row and part are set from outside, and the caller has
 * to repaint the affected rows.
 */
#include "features/dev_agent/view/development_sidebar_delegate.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/dev_agent/view/development_sidebar_model.h"
#include "features/dev_agent/view/development_workspace_glyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

using namespace VantleToken;
using Glyph = DevelopmentWorkspaceGlyphs::Glyph;
using Row = DevelopmentSidebarRow;

namespace {

constexpr int kCompactSlot = 48;
constexpr int kWideSlot = 32;
constexpr int kGlyph = 18;
constexpr int kGapAfter = 6;
// The diameter of one dot. Centres lie two diameters apart, at -6, 0 and 6 from the middle, so the
// three dots span 15 pixels.
constexpr int kMenuDot = 3;
constexpr qreal kRingStroke = 2.0;

// Null when the index belongs to another model type, a proxy for example; paint then draws nothing
// and sizeHint is empty.
const Row *rowOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const DevelopmentSidebarModel *>(index.model());
    return model ? model->rowAt(index.row()) : nullptr;
}

QColor dimmed(QColor color, bool enabled)
{
    // Multiplies the alpha instead of replacing it, so a colour that is already translucent stays
    // fainter than an opaque one.
    if (!enabled)
        color.setAlphaF(color.alphaF() * kDisabledOpacity);
    return color;
}

// An 18 pixel glyph in a column 32 wide and 36 high starts 7 from the left and 9 from the top. A
// side larger than the column is not clipped and overhangs it.
QRect centredSquare(const QRect &column, int side)
{
    return {column.left() + (column.width() - side) / 2,
            column.top() + (column.height() - side) / 2,
            side,
            side};
}

// The row without the list's side insets and the gap below it.
QRect bodyOf(const DevelopmentSidebarDelegate::Style &style, const Row &row, const QRect &rect)
{
    // The gap is part of the item's rectangle and has to come off before anything is centred. A
    // project row 42 high with a gap of 6 has a body of 36, so its fill and glyphs keep clear of
    // the gap.
    return rect.adjusted(
        style.listInsetX, 0, -style.listInsetX, row.gapAfter ? -style.gapAfter : 0);
}

// Chats and "Show more" start under the project's name.
QRect contentOf(const DevelopmentSidebarDelegate::Style &style, const Row &row, const QRect &body)
{
    // Moves just the left edge; the right edge stays that of the body, so trailing slots line up
    // across projects and chats.
    if (row.kind == Row::Kind::chat || row.kind == Row::Kind::showMore)
        return body.adjusted(style.slot, 0, 0, 0);
    return body;
}

// Returns a reference into style, which has to outlive the result.
const VantleTextStyle &textStyleOf(const DevelopmentSidebarDelegate::Style &style, Row::Kind kind)
{
    switch (kind) {
    case Row::Kind::newChat:
        return style.newChatStyle;
    case Row::Kind::project:
        return style.projectStyle;
    case Row::Kind::chat:
        return style.chatStyle;
    case Row::Kind::showMore:
        return style.showMoreStyle;
    case Row::Kind::noProjects:
        break;
    }
    return style.noteStyle;
}

void paintMenuDots(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The dots are placed from the middle of the box, so its size does not matter as long as they
    // fit.
    const QPointF centre = box.center();
    for (int step = -1; step <= 1; ++step)
        painter.drawEllipse(
            centre + QPointF(step * 2.0 * kMenuDot, 0), kMenuDot / 2.0, kMenuDot / 2.0);
}

// Three quarters of a ring: the chat's agent or an apply is at work.
void paintWorking(QPainter &painter, const QRectF &box, const QColor &color)
{
    QPen pen(color, kRingStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the path, so the arc moves in by the stroke and one pixel more to keep the
    // line inside the box: an 18 pixel box gives a ring 12 across.
    const qreal inset = kRingStroke + 1;
    // drawArc counts in sixteenths of a degree. It starts at the top and a negative span runs
    // clockwise, so the arc ends at the left and the open quarter is the upper left.
    painter.drawArc(box.adjusted(inset, inset, -inset, -inset), 90 * 16, -270 * 16);
}

} // namespace

DevelopmentSidebarDelegate::Style
DevelopmentSidebarDelegate::Style::standard(const VantleAppTheme &theme, bool compact)
{
    const VantleColorScheme &scheme = theme.scheme;
    const VantleTypeScale &type = theme.textTheme;
    Style style;
    style.listInsetX = kPaddingS;
    style.rowPaddingX = kPaddingS;
    // The slot is the width of the expand and trailing columns as well as the indent of chats, so
    // changing it moves all three together.
    style.slot = compact ? kCompactSlot : kWideSlot;
    style.glyph = kGlyph;
    style.gapAfter = kGapAfter;
    style.radius = kRadiusM;
    style.newChatHeight = compact ? kControlHeight : 36;
    style.projectHeight = compact ? kControlHeight : 36;
    style.chatHeight = compact ? kControlHeight : 34;
    style.showMoreHeight = compact ? kControlHeight : 30;
    style.newChatStyle = type.labelLarge.withColor(scheme.onSurface);
    style.projectStyle = type.labelLarge.withColor(scheme.onSurface);
    style.chatStyle = type.bodyMedium.withColor(scheme.onSurfaceVariant);
    style.showMoreStyle = type.labelMedium.withColor(scheme.primary);
    style.noteStyle = type.bodyMedium.withColor(scheme.onSurfaceVariant);
    style.glyphColor = scheme.onSurfaceVariant;
    style.mutedGlyphColor = scheme.outline;
    style.indicatorColor = scheme.primary;
    // A scheme may leave its container colours unset, which shows as an invalid QColor. The fill
    // and the ink on it fall back separately, so a scheme that sets one container colour needs the
    // other for the pair to match.
    style.highlightFill =
        scheme.secondaryContainer.isValid() ? scheme.secondaryContainer : scheme.secondary;
    style.onHighlightFill =
        scheme.onSecondaryContainer.isValid() ? scheme.onSecondaryContainer : scheme.onSecondary;
    style.hoverFill = theme.colors.hoverOverlay;
    style.focusRing = theme.colors.accent;
    return style;
}

// Just the note's height uses textScale; the other kinds keep the fixed heights of the layout.
int DevelopmentSidebarDelegate::Style::heightOf(Kind kind, qreal textScale) const
{
    switch (kind) {
    case Kind::newChat:
        return newChatHeight;
    case Kind::project:
        return projectHeight;
    case Kind::chat:
        return chatHeight;
    case Kind::showMore:
        return showMoreHeight;
    case Kind::noProjects:
        break;
    }
    // Rounded up so that a fractional line is not cut: a line of 20.3 pixels takes 21, plus the
    // padding above and below.
    return qCeil(noteStyle.lineHeightPixels(textScale)) + 2 * kPaddingXs;
}

DevelopmentSidebarDelegate::DevelopmentSidebarDelegate(bool compact, QObject *parent)
    : QStyledItemDelegate(parent), m_compact(compact)
{}

// Stores the pair and schedules no repaint; the caller updates both the row that was left and the
// one entered.
void DevelopmentSidebarDelegate::setHovered(int row, Part part)
{
    m_hoveredRow = row;
    m_hoveredPart = part;
}

DevelopmentSidebarDelegate::Style DevelopmentSidebarDelegate::styleFor(const QWidget *widget) const
{
    return Style::standard(ThemeScope::of(widget), m_compact);
}

QRect DevelopmentSidebarDelegate::partRect(const Style &style,
                                           const Row &row,
                                           const QRect &rect,
                                           Part part)
{
    // Part::row has a rectangle for any kind of row, so hasPart is asked for the other parts
    // alone. The empty result contains no point, which lets partAt try parts without checking them
    // first.
    if (part != Part::row && !row.hasPart(part))
        return {};
    const QRect body = bodyOf(style, row, rect);
    const QRect content = contentOf(style, row, body);
    switch (part) {
    case Part::row:
        return content;
    case Part::toggle:
        // Measured from the body, not the content, so the control sits in the column by which
        // chats are indented.
        return centredSquare(QRect(body.left(), body.top(), style.slot, body.height()), style.slot);
    case Part::menu:
    case Part::indicator:
        // QRect::right() is the last pixel inside, hence the added 1. In a list 240 wide with
        // insets of 8, the body ends at 231, so a 32 pixel slot starts at 200 and covers 200 to
        // 231.
        return centredSquare(
            QRect(body.right() + 1 - style.slot, body.top(), style.slot, body.height()),
            style.slot);
    }
    return {};
}

DevelopmentSidebarDelegate::Part DevelopmentSidebarDelegate::partAt(const Style &style,
                                                                    const Row &row,
                                                                    const QRect &rect,
                                                                    const QPoint &point)
{
    // The menu and the indicator share the trailing slot, so on a row holding both the menu would
    // win.
    for (const Part part : {Part::toggle, Part::menu, Part::indicator}) {
        if (partRect(style, row, rect, part).contains(point))
            return part;
    }
    // Whatever lies in no smaller part counts as the row, including the side insets, the indent
    // and the gap below.
    return Part::row;
}

//  8 from the list's sides; slot = 32 (48 compact), glyphs 18:
//  New chat:  | 8 [+] 8 "New chat"                            |  36 (48)
//  project:   | [ > ]   name, one line, cut with "…"    [ … ] |  36 (48), highlighted whole
//  chat:      | slot  | 8 task, one line, cut        [ ind ]  |  34 (48), highlighted from slot
//  Show more: | slot  | 8 "Show more"                          |  30 (48)
//  the last row of an expanded project keeps 6 below it
void DevelopmentSidebarDelegate::paint(QPainter *painter,
                                       const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    if (!row)
        return;
    const Style style = styleFor(option.widget);
    const qreal scale = VantleTextScaleBoundary::of(option.widget);
    const QRect body = bodyOf(style, *row, option.rect);
    const QRect content = contentOf(style, *row, body);
    // The style option says that the pointer is over the item, but not on which part; the stored
    // pair adds that, and both have to agree on the row.
    const bool hoveredRow = (option.state & QStyle::State_MouseOver) &&
                            m_hoveredRow == index.row() && row->kind != Kind::noProjects;
    // The ring marks where the keyboard is, not the row a click or the window's start focused.
    const bool focused = (option.state & QStyle::State_HasFocus) &&
                         (option.state & QStyle::State_KeyboardFocusChange) && option.widget &&
                         option.widget->hasFocus() && row->kind != Kind::noProjects;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The highlight takes precedence over hover and stays on a disabled row, while a disabled row
    // shows no hover fill.
    if (row->highlighted || (hoveredRow && m_hoveredPart == Part::row && row->enabled)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(row->highlighted ? style.highlightFill : style.hoverFill);
        painter->drawRoundedRect(QRectF(content), style.radius, style.radius);
    }
    if (focused) {
        painter->setPen(QPen(style.focusRing, 1));
        painter->setBrush(Qt::NoBrush);
        // A pen one pixel wide is centred on its path; moving in by half a pixel keeps the ring
        // sharp and within the content.
        painter->drawRoundedRect(
            QRectF(content).adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
    }
    if (hoveredRow && m_hoveredPart != Part::row) {
        const QRect part = partRect(style, *row, option.rect, m_hoveredPart);
        // The toggle keeps its hover disc on a disabled row because it still works there, as in
        // the list's canActivate.
        if (!part.isEmpty() && (m_hoveredPart == Part::toggle || row->enabled)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(style.hoverFill);
            painter->drawEllipse(QRectF(part).adjusted(2, 2, -2, -2));
        }
    }

    const VantleTextStyle &textStyle = textStyleOf(style, row->kind);
    const QColor ink =
        dimmed(row->highlighted ? style.onHighlightFill : textStyle.color, row->enabled);
    // Both edges are defaults that the cases below narrow; right is exclusive, one past the last
    // usable pixel.
    int left = content.left() + style.rowPaddingX;
    int right = content.right() + 1 - style.rowPaddingX;
    const auto glyphBox = [&style](const QRect &column) {
        return QRectF(centredSquare(column, style.glyph));
    };
    switch (row->kind) {
    case Kind::newChat:
        DevelopmentWorkspaceGlyphs::paint(
            *painter,
            glyphBox(QRect(left, body.top(), style.glyph, body.height())),
            ink,
            Glyph::noteAdd);
        // With the 8 pixel padding the text starts 8 + 18 + 8 = 34 from the body's left edge.
        left += style.glyph + style.rowPaddingX;
        break;
    case Kind::project: {
        // Built directly, since partRect is empty for a row without a toggle: a project that
        // cannot expand still shows its chevron, in the muted colour. The chevron is not dimmed on
        // a disabled row, as expanding still works.
        const QRect toggle = QRect(body.left(), body.top(), style.slot, body.height());
        DevelopmentWorkspaceGlyphs::paint(
            *painter,
            glyphBox(toggle),
            row->expandable ? (row->highlighted ? style.onHighlightFill : style.glyphColor)
                            : style.mutedGlyphColor,
            row->expanded ? Glyph::chevronDown : Glyph::chevronRight);
        // The name ends where this slot begins, so a project row has to hold the menu part. In a
        // list 240 wide the name runs from 40 to 200, which leaves 160 pixels.
        const QRect menu = partRect(style, *row, option.rect, Part::menu);
        paintMenuDots(
            *painter,
            QRectF(menu),
            dimmed(row->highlighted ? style.onHighlightFill : style.glyphColor, row->enabled));
        left = toggle.right() + 1;
        right = menu.left();
        break;
    }
    case Kind::chat:
        if (row->indicator != Row::Indicator::none) {
            const QRect box = partRect(style, *row, option.rect, Part::indicator);
            const QColor color = dimmed(
                row->highlighted ? style.onHighlightFill : style.indicatorColor, row->enabled);
            if (row->indicator == Row::Indicator::working)
                paintWorking(*painter, glyphBox(box), color);
            else
                DevelopmentWorkspaceGlyphs::paint(*painter, glyphBox(box), color, Glyph::pencil);
            // Text gives up the trailing slot when there is an indicator. In a list 240 wide a
            // chat's text starts at 48 and ends at 224, or at 200 beside an indicator.
            right = box.left();
        }
        break;
    case Kind::showMore:
    case Kind::noProjects:
        break;
    }
    const QFont font = textStyle.font(scale);
    painter->setFont(font);
    painter->setPen(ink);
    // In a very narrow list right can fall below left; the width is then held at 0 instead of
    // going negative.
    const QRect textBox(left, body.top(), std::max(0, right - left), body.height());
    // The text is cut with the metrics of the font it is drawn in, text scale included, so the
    // ellipsis falls within the box.
    painter->drawText(textBox,
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(font).elidedText(row->text, Qt::ElideRight, textBox.width()));
    painter->restore();
}

QSize DevelopmentSidebarDelegate::sizeHint(const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    if (!row)
        return {};
    const Style style = styleFor(option.widget);
    const int height = style.heightOf(row->kind, VantleTextScaleBoundary::of(option.widget));
    // Adds the gap that bodyOf takes off again, so the two have to change together: the last chat
    // of an expanded project asks for 34 + 6 = 40 in the wide layout.
    return {option.rect.width(), height + (row->gapAfter ? style.gapAfter : 0)};
}
