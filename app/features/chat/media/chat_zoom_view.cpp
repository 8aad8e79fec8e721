/*
 * Draws one image fitted to the widget and lets the user zoom and drag it. The state is a scale
 * relative to the fit and an offset of the picture's centre from the widget's centre; wheel and
 * pinch go through zoomBy, dragging through panBy, and painting derives the rectangle from both
 * each time. A resize therefore needs no handling of its own.
 */
#include "features/chat/media/chat_zoom_view.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

ChatZoomView::ChatZoomView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
}

void ChatZoomView::setImage(const QImage &image)
{
    m_image = image;
    m_scale = 1.0;
    m_offset = {};
    update();
}

QRectF ChatZoomView::imageRect() const
{
    // An empty rectangle stands for nothing to draw, either without an image or without room.
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    QSizeF fitted = QSizeF(m_image.size());
    fitted.scale(QSizeF(size()), Qt::KeepAspectRatio);
    fitted *= m_scale;
    const QPointF centre = QRectF(rect()).center() + m_offset;
    return {centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted};
}

void ChatZoomView::zoomBy(qreal factor, QPointF anchor)
{
    // A pinch value of -1 or less would give a factor that is zero or negative, which has no
    // meaning as a scale.
    if (factor <= 0)
        return;
    const qreal next = qBound(kMinScale, m_scale * factor, kMaxScale);
    // The factor after clamping, not the one asked for: at scale 4, doubling stops at 5, so 1.25
    // is applied. Moving the offset by the raw factor would make the picture slide at the limits.
    const qreal applied = next / m_scale;
    // The point under the anchor stays under it.
    const QPointF centre = QRectF(rect()).center();
    // With the anchor 100 right of the centre, no offset and a doubling, the offset becomes 100 -
    // 100 * 2 = -100; the spot drawn at 100 is then at -100 + 200 = 100 again.
    m_offset = anchor - centre - (anchor - centre - m_offset) * applied;
    m_scale = next;
    update();
}

void ChatZoomView::panBy(QPointF delta)
{
    m_offset += delta;
    update();
}

bool ChatZoomView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture value is a relative change, so 0.1 means ten percent larger.
            zoomBy(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void ChatZoomView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

void ChatZoomView::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units. Fine wheels send parts of it, and the power keeps them
    // consistent: two half steps zoom by 1.2 like a full one, and a step back undoes a step
    // forward.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.2, steps), event->position());
    event->accept();
}

void ChatZoomView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_lastDrag = event->position();
}

void ChatZoomView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    panBy(event->position() - m_lastDrag);
    m_lastDrag = event->position();
}

void ChatZoomView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
