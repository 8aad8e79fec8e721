/*
 * Draws a ring in one of two modes: a still arc when m_value is set, otherwise a turning one. The
 * animation draws nothing itself; each step asks for a repaint, and paintEvent() reads the current
 * angle from it. It is started only for a visible widget without a value and without reduced
 * motion, which setValue() and showEvent() each check.
 */
#include "platform/controls/circular_progress_indicator.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/control_icons.h"
#include "platform/reduced_motion.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kTurnMs = 1000;
}

CircularProgressIndicator::CircularProgressIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSize, kSize);
    m_spin.setStartValue(0);
    m_spin.setEndValue(360);
    m_spin.setDuration(kTurnMs);
    // Loops until stopped. The jump from 360 back to 0 does not show, as both are the same angle.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CircularProgressIndicator::setStrokeWidth(qreal width)
{
    m_strokeWidth = width;
    update();
}

void CircularProgressIndicator::setValue(std::optional<qreal> value)
{
    // Values outside the range are pulled in: 1.4 becomes a full ring and -0.2 an empty one.
    m_value = value ? std::optional<qreal>(std::clamp(*value, 0.0, 1.0)) : std::nullopt;
    if (m_value)
        m_spin.stop();
    else if (isVisible() && !ReducedMotion::instance().isReduced())
        m_spin.start();
    update();
}

bool CircularProgressIndicator::isSpinning() const
{
    return m_spin.state() == QAbstractAnimation::Running;
}

void CircularProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_value) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(ThemeScope::of(this).components.progress.color, m_strokeWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // The pen straddles its path, so a stroke of 4 needs the path 2 further in to stay inside
        // the widget.
        const qreal inset = m_strokeWidth / 2;
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. 90 *
        // 16 is therefore the top and a negative span runs clockwise: 0.25 gives -1440, a quarter
        // turn.
        painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                        90 * 16,
                        -qRound(*m_value * 360 * 16));
        return;
    }
    ControlIcons::paintSpinner(painter,
                               QRectF(rect()),
                               ThemeScope::of(this).components.progress.color,
                               m_strokeWidth,
                               m_spin.currentValue().toInt());
}

void CircularProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_value && !ReducedMotion::instance().isReduced())
        m_spin.start();
}

void CircularProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spin.stop();
}
