/*
 * A button that paints itself from a style handed in by its owner: a tint for hover or press, a
 * ring for focus, then the label. Its size hint comes from the same style, so setStyle() has to
 * run before the hint is used for placing it.
 */
#include "platform/desktop/app_toast_action_button.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kHoverOpacity = 0.08;
constexpr qreal kPressedOpacity = 0.14;

} // namespace

AppToastActionButton::AppToastActionButton(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(u"app-toast-action"_s);
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void AppToastActionButton::setStyle(const Style &style)
{
    m_style = style;
    updateGeometry();
    update();
}

void AppToastActionButton::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QSize AppToastActionButton::sizeHint() const
{
    const QFontMetrics metrics(m_style.font);
    // A label 60 wide with padding 12, height 36 and a font 20 high gives 84 by 36; a font taller
    // than the style's height raises the button.
    return {metrics.horizontalAdvance(text()) + 2 * m_style.padding,
            std::max(m_style.height, metrics.height())};
}

//   +---------+-------+---------+
//   | padding | label | padding |  height from the style, label centred, radius from the style
//   +---------+-------+---------+
void AppToastActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplies with the tint's own alpha: at half opacity the hover tint of 0.08 shows as 0.04.
    painter.setOpacity(m_opacity);
    // The focus ring's pen is 2 wide and centred on this outline, so an inset of 1 keeps it inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);

    // A pressed button is usually hovered too, so the press is tested first.
    const qreal layer = isDown() ? kPressedOpacity : (m_hovered ? kHoverOpacity : 0);
    if (layer > 0) {
        QColor fill = m_style.foreground;
        fill.setAlphaF(layer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, m_style.radius, m_style.radius);
    }
    if (hasFocus()) {
        painter.setPen(QPen(m_style.foreground, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, m_style.radius, m_style.radius);
    }

    painter.setPen(m_style.foreground);
    painter.setFont(m_style.font);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void AppToastActionButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppToastActionButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
