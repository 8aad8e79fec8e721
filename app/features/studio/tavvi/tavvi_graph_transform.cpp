/*
 * Holds one uniform scale plus a shift; each zoom and pan ends in setTransform(), which emits
 * changed() only when the value differs.
 */
#include "features/studio/tavvi/tavvi_graph_transform.h"

#include <algorithm>
#include <cmath>

namespace {

QTransform scaledAbout(const QTransform &current, const QPointF &at, qreal target)
{
    // Maps the anchor back through the current transform, then picks the shift that puts that
    // point under it again: from the identity, at (100, 50) and target 2 give shift (-100, -50),
    // and 100 * 2 - 100 is 100.
    const QPointF scene = current.inverted().map(at);
    const QPointF shift = at - scene * target;
    return QTransform(target, 0, 0, target, shift.x(), shift.y());
}

} // namespace

TavviGraphTransform::TavviGraphTransform(QObject *parent) : QObject(parent)
{}

void TavviGraphTransform::setTransform(const QTransform &transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    Q_EMIT changed();
}

qreal TavviGraphTransform::scale() const
{
    return std::max(std::hypot(m_transform.m11(), m_transform.m12()),
                    std::hypot(m_transform.m21(), m_transform.m22()));
}

void TavviGraphTransform::zoom(const QSizeF &area, qreal target)
{
    if (target == 1) {
        reset();
        return;
    }
    setTransform(scaledAbout(m_transform, QPointF(area.width() / 2, area.height() / 2), target));
}

void TavviGraphTransform::zoomIn(const QSizeF &area, qreal maximum)
{
    zoom(area, std::min(maximum, scale() * kStep));
}

void TavviGraphTransform::zoomOut(const QSizeF &area)
{
    // From 1.2 a step gives 0.8, raised to 1, so zoom() resets and the pan goes too.
    zoom(area, std::max<qreal>(1, scale() / kStep));
}

void TavviGraphTransform::reset()
{
    setTransform(QTransform());
}

void TavviGraphTransform::zoomAbout(const QPointF &at, qreal factor, qreal maximum)
{
    // The inner max keeps clamp's bounds in order when maximum is under kGestureMinimum.
    const qreal target =
        std::clamp(scale() * factor, kGestureMinimum, std::max(kGestureMinimum, maximum));
    setTransform(scaledAbout(m_transform, at, target));
}

void TavviGraphTransform::pan(const QPointF &delta)
{
    setTransform(m_transform * QTransform::fromTranslate(delta.x(), delta.y()));
}
