/*
 * Paints a round button from its flags and the current theme. The setters store a value and ask
 * for a repaint, and paintEvent() reads the theme anew each time, so no colour is kept between
 * paints. It needs no call order.
 */
#include "features/chat/voice/voice_circle_button.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>

VoiceCircleButton::VoiceCircleButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void VoiceCircleButton::setLabel(const QString &label)
{
    setToolTip(label);
    setAccessibleName(label);
}

void VoiceCircleButton::setGlyph(VoiceGlyphs::Glyph glyph)
{
    m_glyph = glyph;
    update();
}

void VoiceCircleButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void VoiceCircleButton::setDestructive(bool destructive)
{
    m_destructive = destructive;
    update();
}

void VoiceCircleButton::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // Destructive wins over selected when both are set.
    QColor fill = m_destructive ? theme.scheme.error
                  : m_selected  ? theme.scheme.primaryContainer
                                : theme.scheme.surfaceContainerHigh;
    // A theme whose high container is its surface gets the surface variant, so the button shows.
    if (!m_destructive && !m_selected && (!fill.isValid() || fill == theme.scheme.surface))
        fill = theme.scheme.surfaceVariant;
    const QColor iconColor = m_destructive ? theme.scheme.onError : theme.scheme.onSurface;
    if (isDown())
        fill = fill.darker(112);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(theme.scheme.primary, 2) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // The 1 px inset leaves room for the outer half of the 2 px focus ring, which would otherwise
    // be cut off.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // Centres the 22 px glyph: in a 56 px button it runs from 28 - 11 = 17 to 39.
    const QRectF box(QRectF(rect()).center() - QPointF(11, 11), QSizeF(22, 22));
    VoiceGlyphs::paint(painter, m_glyph, box, iconColor);
}
