/*
 * Draws one image by a zoom factor and an offset from the view's centre. Wheel, drag and double
 * click change these two values, and target() derives the drawn rectangle from them for painting
 * and for limiting the offset.
 */
#include "features/studio/tavvi/tavvi_media_image_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// One notch of a wheel (120 eighths of a degree) zooms by this factor.
constexpr qreal kNotchZoom = 1.25;

} // namespace

TavviMediaImageView::TavviMediaImageView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::OpenHandCursor);
}

void TavviMediaImageView::setImage(QImage image)
{
    m_image = std::move(image);
    m_zoom = 1.0;
    m_offset = {};
    update();
}

// A 4000 x 2000 image in an 800 x 600 view is fitted to 800 x 400. At zoom 2 it is 1600 x 800,
// with its top left corner at (-400, -100) when the offset is zero.
QRectF TavviMediaImageView::target() const
{
    if (m_image.isNull() || rect().isEmpty())
        return {};
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QSizeF zoomed = fitted * m_zoom;
    const QPointF centre = QRectF(rect()).center() + m_offset;
    return QRectF(centre - QPointF(zoomed.width() / 2, zoomed.height() / 2), zoomed);
}

void TavviMediaImageView::clampOffset()
{
    // The picture may not be pushed further than its own overhang.
    const QRectF shown = target();
    // In that example the offset may reach 400 sideways and 100 up or down. An axis without
    // overhang gets 0, which keeps the picture centred there.
    const qreal spareX = qMax<qreal>(0, (shown.width() - width()) / 2);
    const qreal spareY = qMax<qreal>(0, (shown.height() - height()) / 2);
    m_offset.setX(qBound(-spareX, m_offset.x(), spareX));
    m_offset.setY(qBound(-spareY, m_offset.y(), spareY));
}

void TavviMediaImageView::setZoom(qreal zoom, QPointF anchor)
{
    const qreal next = qBound<qreal>(1.0, zoom, kMaxZoom);
    if (qFuzzyCompare(next, m_zoom))
        return;
    // The point under the anchor stays under it.
    const QPointF centre = QRectF(rect()).center();
    const QPointF fromCentre = anchor - centre - m_offset;
    // With the anchor 100 pixels right of the picture's centre, going from zoom 1 to 2 moves the
    // offset by 100 - 200 = -100.
    m_offset += fromCentre - fromCentre * (next / m_zoom);
    m_zoom = next;
    // Needs the new m_zoom, because target() reads it; near an edge the limit wins over the
    // anchor.
    clampOffset();
    update();
}

void TavviMediaImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target(), m_image);
}

void TavviMediaImageView::wheelEvent(QWheelEvent *event)
{
    const qreal notches = event->angleDelta().y() / 120.0;
    // Two notches up give 1.25 * 1.25 = 1.5625, one down gives 0.8, and part of a notch zooms by
    // less.
    setZoom(m_zoom * std::pow(kNotchZoom, notches), event->position());
    event->accept();
}

void TavviMediaImageView::mousePressEvent(QMouseEvent *event)
{
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void TavviMediaImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_offset += event->position() - m_dragFrom;
    // Each move adds the step since the last event, not since the press.
    m_dragFrom = event->position();
    clampOffset();
    update();
}

void TavviMediaImageView::mouseDoubleClickEvent(QMouseEvent *)
{
    m_zoom = 1.0;
    m_offset = {};
    setCursor(Qt::OpenHandCursor);
    update();
}
