/*
 * Keeps one scale and one offset and derives the content widget's geometry from them. Wheel,
 * native zoom and pinch input ends in zoomBy(), dragging in panBy() and a double click in reset();
 * these and a resize all finish in place(), which clamps the offset and moves the content. Code
 * that changes m_scale or m_offset must call place() afterwards, or the content stays where it
 * was.
 */
#include "features/image/page/image_zoom_view.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ImageZoomView::ImageZoomView(QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    m_content->setParent(this);
    setCursor(Qt::OpenHandCursor);
    grabGesture(Qt::PinchGesture);
    place();
}

void ImageZoomView::zoomBy(qreal factor, QPointF anchor)
{
    const qreal next = std::clamp(m_scale * factor, kMinScale, kMaxScale);
    if (qFuzzyCompare(next, m_scale))
        return;
    // The point under the anchor stays under it.
    const QPointF centre = QRectF(rect()).center() + m_offset;
    const QPointF fromCentre = anchor - centre;
    // With the anchor 100 px right of the content's centre and the scale going from 1 to 2, the
    // offset changes by 100 - 200 = -100, so the point, now 200 px from the centre, is still under
    // the pointer. The clamp in place() can break this near the edges.
    m_offset += fromCentre - fromCentre * (next / m_scale);
    m_scale = next;
    place();
}

void ImageZoomView::panBy(QPointF delta)
{
    m_offset += delta;
    place();
}

void ImageZoomView::reset()
{
    m_scale = 1.0;
    m_offset = {};
    place();
}

void ImageZoomView::place()
{
    const QSizeF size = QSizeF(this->size()) * m_scale;
    // Keep part of the image on screen however far it is dragged.
    const qreal limitX = (size.width() + width()) / 2 - 48;
    // A 400 px view at scale 1 gives (400 + 400) / 2 - 48 = 352, so at least 48 px stay visible.
    // The max with 0 below keeps std::clamp's bounds in order when the view is tiny.
    const qreal limitY = (size.height() + height()) / 2 - 48;
    m_offset.setX(std::clamp(m_offset.x(), -std::max(0.0, limitX), std::max(0.0, limitX)));
    m_offset.setY(std::clamp(m_offset.y(), -std::max(0.0, limitY), std::max(0.0, limitY)));
    QRectF box(QPointF(), size);
    box.moveCenter(QRectF(rect()).center() + m_offset);
    m_content->setGeometry(box.toAlignedRect());
}

bool ImageZoomView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            // zoomBy() takes its anchor in view coordinates, hence the mapping.
            zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

void ImageZoomView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ImageZoomView::wheelEvent(QWheelEvent *event)
{
    // A wheel notch is 120 units. Using the steps as an exponent makes one notch up and one down
    // cancel out, and lets fine-grained wheels zoom by part of a step.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    zoomBy(std::pow(1.15, steps), event->position());
    event->accept();
}

void ImageZoomView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_lastDrag = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void ImageZoomView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    const QPoint now = event->position().toPoint();
    panBy(now - m_lastDrag);
    m_lastDrag = now;
}

void ImageZoomView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    QWidget::mouseReleaseEvent(event);
}

void ImageZoomView::mouseDoubleClickEvent(QMouseEvent *)
{
    reset();
}
