/*
 * Fades one child widget in and out through an opacity effect driven by a looping animation.
 * follow() starts or stops the loop and runs from the constructor, on show and when the
 * reduced-motion setting changes, while hiding stops it directly.
 */
#include "features/marketplace/desktop/panel/desktop_skeleton_pulse.h"

#include "platform/reduced_motion.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QVariantAnimation>

DesktopSkeletonPulse::DesktopSkeletonPulse(QString label, QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(label);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // The child owns the effect once it is set; m_effect is just a pointer for the animation to
    // write through.
    m_effect = new QGraphicsOpacityEffect(child);
    m_effect->setOpacity(1.0);
    child->setGraphicsEffect(m_effect);
    m_pulse = new QVariantAnimation(this);
    // Back and forth in one loop: up to 1, then down again.
    m_pulse->setKeyValueAt(0.0, kLowest);
    m_pulse->setKeyValueAt(0.5, 1.0);
    m_pulse->setKeyValueAt(1.0, kLowest);
    // One loop covers both directions, so 2 x 850 = 1700 ms.
    m_pulse->setDuration(2 * kHalfPeriodMs);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_effect->setOpacity(value.toReal());
    });
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, [this] { follow(); });
    // The widget is not visible yet, so this settles the reduced-motion case; showEvent() starts
    // the loop.
    follow();
}

DesktopSkeletonPulse::~DesktopSkeletonPulse() = default;

qreal DesktopSkeletonPulse::opacity() const
{
    return m_effect->opacity();
}

bool DesktopSkeletonPulse::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void DesktopSkeletonPulse::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
}

void DesktopSkeletonPulse::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing animates off screen.
    m_pulse->stop();
}

void DesktopSkeletonPulse::follow()
{
    if (ReducedMotion::instance().isReduced()) {
        m_pulse->stop();
        // Stopping leaves the opacity wherever the loop was, so it is set back to full here.
        m_effect->setOpacity(1.0);
        return;
    }
    if (isVisible() && m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
}
