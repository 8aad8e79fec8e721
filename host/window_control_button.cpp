/*
 * Paints one frameless-window button by hand and keeps its accessible name and tooltip in step
 * with its kind and language. setKind() alone turns kind and strings into text, so the constructor
 * and setStrings() both go through it. The setters and hover events store state and call update();
 * paintEvent() later reads kind, style and hover flag together. Clicks are left to
 * QAbstractButton, whose clicked signal the owner connects.
 */
#include "window_control_button.h"

#include "core/strings/app_strings.h"
#include "core/theme/vantle_app_theme.h"
#include "host_texts.h"

#include <QPainter>

namespace {

constexpr int kSize = 28;
constexpr qreal kGlyph = 10;

} // namespace

WindowControlButton::Style WindowControlButton::Style::forDark(bool dark)
{
    const VantleAppTheme theme =
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // The hover disc is the text colour at 12 % opacity, so it follows the theme without a colour
    // of its own.
    const QPalette palette = theme.palette();
    QColor hover = palette.color(QPalette::WindowText);
    hover.setAlphaF(0.12);
    return {palette.color(QPalette::WindowText), hover, theme.scheme.error, theme.scheme.onError};
}

WindowControlButton::WindowControlButton(Kind kind, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_strings(&AppStrings::english())
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setKind(kind);
}

// Rebuilds the name even for an unchanged kind: setStrings() relies on that, so an early return
// for an equal kind would leave the old language in place.
void WindowControlButton::setKind(Kind kind)
{
    m_kind = kind;
    const HostTexts texts(*m_strings);
    switch (kind) {
    case Kind::Minimize:
        setAccessibleName(texts.windowMinimizeLabel());
        break;
    case Kind::Maximize:
        setAccessibleName(texts.windowMaximizeLabel());
        break;
    case Kind::Restore:
        setAccessibleName(texts.windowRestoreLabel());
        break;
    case Kind::Close:
        setAccessibleName(m_strings->closeLabel());
        break;
    }
    setToolTip(accessibleName());
    update();
}

void WindowControlButton::setStrings(const AppStrings &strings)
{
    // Keeps a pointer, not a copy: strings must outlive the button or be replaced by another call
    // first.
    m_strings = &strings;
    setKind(m_kind);
}

void WindowControlButton::setStyle(const Style &style)
{
    m_style = style;
    update();
}

QSize WindowControlButton::sizeHint() const
{
    return {kSize, kSize};
}

void WindowControlButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WindowControlButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

//  +--------------+
//  |   (hover)    |   a round hover disc fills the button
//  |     glyph    |   the glyph is kGlyph square, centred
//  +--------------+
void WindowControlButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool close = m_kind == Kind::Close;
    if (m_hovered || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(close ? m_style.closeHover : m_style.hover);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    painter.setPen(QPen(close && m_hovered ? m_style.closeGlyph : m_style.glyph, 1.2));
    painter.setBrush(Qt::NoBrush);
    // Half the spare space goes on each side: at 28 px the glyph runs from (28 - 10) / 2 = 9 to
    // 19.
    const QRectF glyph(QPointF(width() - kGlyph, height() - kGlyph) / 2, QSizeF(kGlyph, kGlyph));
    switch (m_kind) {
    case Kind::Minimize:
        painter.drawLine(QPointF(glyph.left(), glyph.center().y()),
                         QPointF(glyph.right(), glyph.center().y()));
        break;
    case Kind::Maximize:
        painter.drawRect(glyph);
        break;
    case Kind::Restore:
        // The front window is a 7.5 px square at the lower left. The polyline draws just the part
        // of the back window that shows above and to the right of it.
        painter.drawRect(glyph.adjusted(0, 2.5, -2.5, 0));
        painter.drawPolyline(QList<QPointF>{{glyph.left() + 2.5, glyph.top() + 2.5},
                                            {glyph.left() + 2.5, glyph.top()},
                                            glyph.topRight(),
                                            {glyph.right(), glyph.bottom() - 2.5},
                                            {glyph.right() - 2.5, glyph.bottom() - 2.5}});
        break;
    case Kind::Close:
        painter.drawLine(glyph.topLeft(), glyph.bottomRight());
        painter.drawLine(glyph.topRight(), glyph.bottomLeft());
        break;
    }
}
