/*
 * Paints a halo, a disc and a waveform glyph around the widget's centre. The setters store the
 * state and ask for a repaint, and painting derives the scale and the halo's opacity from it.
 */
#include "features/chat/voice/voice_orb.h"

#include "features/chat/voice/voice_glyphs.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>
#include <QRadialGradient>

VoiceOrb::VoiceOrb(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("voice-conversation-orb"));
    // The hint is 112 pixels square. The halo's radius of 50 grows to 54 at full pulse, which
    // still fits the 56 from centre to edge.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VoiceOrb::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void VoiceOrb::setPulse(double pulse)
{
    // Kept while inactive too, so that activation starts from the latest value. No repaint is
    // needed then, because an inactive orb ignores the pulse.
    m_pulse = pulse;
    if (m_active)
        update();
}

void VoiceOrb::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // At a pulse of 0.5 an active orb is drawn at 1.04 times its size with a glow of 0.25.
    const double scale = m_active ? 1 + 0.08 * m_pulse : 1.0;
    const double glow = m_active ? 0.18 + 0.14 * m_pulse : 0.08;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    const double radius = kDiameter / 2.0;
    QColor shadow = theme.scheme.primary;
    QRadialGradient halo(QPointF(0, 0), radius + 14);
    shadow.setAlphaF(glow);
    // The stop lies on the disc's rim, 36 / 50 = 0.72, so the glow fades across the 14-pixel ring
    // outside it.
    halo.setColorAt(radius / (radius + 14), shadow);
    shadow.setAlphaF(0);
    halo.setColorAt(1, shadow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(QPointF(0, 0), radius + 14, radius + 14);
    painter.setBrush(theme.scheme.surfaceContainerHigh);
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    VoiceGlyphs::paint(
        painter, VoiceGlyphs::Glyph::waveform, QRectF(-14, -14, 28, 28), theme.scheme.onSurface);
}
