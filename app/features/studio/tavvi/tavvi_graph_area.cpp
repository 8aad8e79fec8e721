/*
 * Ties a painter and a transform to one widget: wheel and drag events change the transform, its
 * changed signal schedules an update, and paintEvent draws the painter through the new transform.
 * Nothing is drawn before setPainter has been called.
 */
#include "features/studio/tavvi/tavvi_graph_area.h"

#include "features/studio/tavvi/tavvi_graph_transform.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    // A null result tells Qt to go on to the other installed factories.
    if (className != QLatin1String(TavviGraphArea::staticMetaObject.className()))
        return nullptr;
    auto *area = qobject_cast<TavviGraphArea *>(object);
    return area ? new QAccessibleWidget(area, QAccessible::Graphic) : nullptr;
}

} // namespace

TavviGraphArea::TavviGraphArea(TavviGraphTransform *transform, QWidget *parent)
    : QWidget(parent), m_transform(transform)
{
    // The static initialiser runs once, so the factory is installed once however many areas are
    // created.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    setMouseTracking(false);
    connect(transform, &TavviGraphTransform::changed, this, qOverload<>(&QWidget::update));
}

void TavviGraphArea::setPainter(const TavviGraphPainter &painter)
{
    const bool changed = !m_painter || painter.shouldRepaint(*m_painter);
    m_painter = painter;
    if (changed)
        update();
}

qreal TavviGraphArea::maximumScale() const
{
    const qreal shorter = std::min(width(), height());
    if (!m_painter || shorter <= 0)
        return 6;
    // At scale 1 the painter fits extent() into the shorter side. An extent of 384 on a side of
    // 100 allows 7.68; on a side of 400 it would allow 1.92, so 6 applies.
    return std::max<qreal>(6, 2 * m_painter->extent() / shorter);
}

void TavviGraphArea::paintEvent(QPaintEvent *)
{
    if (!m_painter)
        return;
    ++m_repaints;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCorner, kCorner);
    // The clip is set before the transform, so the rounded corners stay with the widget while the
    // graph moves.
    painter.setClipPath(clip);
    painter.fillRect(rect(), m_painter->backgroundColor());
    if (m_transform)
        painter.setTransform(m_transform->transform());
    m_painter->paint(painter, QSizeF(size()));
}

void TavviGraphArea::wheelEvent(QWheelEvent *event)
{
    if (!m_transform || event->angleDelta().y() == 0)
        return QWidget::wheelEvent(event);
    // A usual wheel notch of 120 zooms by about 1.27, and a notch back multiplies by the inverse.
    m_transform->zoomAbout(
        event->position(), std::pow(1.002, event->angleDelta().y()), maximumScale());
    event->accept();
}

void TavviGraphArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void TavviGraphArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom || !m_transform)
        return QWidget::mouseMoveEvent(event);
    m_transform->pan(event->position() - *m_dragFrom);
    // Each move pans by the step since the last one, so the origin must advance or earlier
    // movement would be added again.
    m_dragFrom = event->position();
}

void TavviGraphArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragFrom.reset();
    unsetCursor();
    QWidget::mouseReleaseEvent(event);
}
