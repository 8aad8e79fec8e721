#include "platform/controls/circular_progress_indicator.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/control_icons.h"
#include "platform/reduced_motion.h"

#include <QPainter>

namespace {
constexpr int kTurnMs = 1000;
}

CircularProgressIndicator::CircularProgressIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSize, kSize);
    m_spin.setStartValue(0);
    m_spin.setEndValue(360);
    m_spin.setDuration(kTurnMs);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CircularProgressIndicator::setStrokeWidth(qreal width)
{
    m_strokeWidth = width;
    update();
}

void CircularProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ControlIcons::paintSpinner(painter,
                               QRectF(rect()),
                               ThemeScope::of(this).components.progress.color,
                               m_strokeWidth,
                               m_spin.currentValue().toInt());
}

void CircularProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!ReducedMotion::instance().isReduced())
        m_spin.start();
}

void CircularProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spin.stop();
}
