/*
 * Draws a flat chevron button from a shared style and the theme found in scope at paint time.
 * Hover is tracked by hand in the enter and leave events, while pressed, focused and enabled
 * states are read from the button base on each paint. The size is fixed once at construction, and
 * the texts are set there and again when the scope follower calls back.
 */
#include "platform/desktop/compact_back_button.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

const CompactBackButtonStyle &CompactBackButtonStyle::standard()
{
    // The button holds its style by reference, so this one is static and outlives the buttons; any
    // other style passed in must outlive its button too.
    static const CompactBackButtonStyle style;
    return style;
}

CompactBackButton::CompactBackButton(QWidget *parent, const CompactBackButtonStyle &style)
    : QAbstractButton(parent), m_style(style)
{
    setObjectName(QStringLiteral("compact-back-button"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    refreshTexts();
}

QSize CompactBackButton::sizeHint() const
{
    // Takes the larger value in each direction: 32x28 against an 18 px icon stays 32x28, while a
    // 40 px icon would give 40x40.
    return m_style.minimumSize.expandedTo(QSize(m_style.iconSize, m_style.iconSize));
}

//  +--------32--------+
//  |      +-18-+      |  28 high; the 18 px chevron box is centred, no padding
//  |      | <  |      |
//  |      +----+      |
//  +------------------+
void CompactBackButton::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || isDown() || hasFocus()) {
        QColor layer = theme.scheme.onSurface;
        // Pressed wins over hover; keyboard focus alone gets the hover opacity.
        layer.setAlphaF(isDown() ? VantleToken::kPressedOpacity : VantleToken::kHoverOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer);
        painter.drawRoundedRect(rect(), VantleToken::kRadiusM, VantleToken::kRadiusM);
    }
    QColor ink = theme.scheme.onSurface;
    if (!isEnabled())
        ink.setAlphaF(VantleToken::kDisabledOpacity);
    const qreal size = m_style.iconSize;
    const QRectF box(QPointF(width() / 2.0 - size / 2, height() / 2.0 - size / 2),
                     QSizeF(size, size));
    QPainterPath chevron;
    // At 32x28 the box starts at (7, 5), so the tip lands near (12.8, 14) and the arms end at x
    // 18.2.
    chevron.moveTo(box.left() + size * 0.62, box.top() + size * 0.2);
    chevron.lineTo(box.left() + size * 0.32, box.center().y());
    chevron.lineTo(box.left() + size * 0.62, box.bottom() - size * 0.2);
    painter.setPen(QPen(ink, size / 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
}

void CompactBackButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CompactBackButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CompactBackButton::refreshTexts()
{
    const QString label = strings(this).backLabel();
    setToolTip(label);
    setAccessibleName(label);
}
