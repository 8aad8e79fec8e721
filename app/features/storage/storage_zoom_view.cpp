/*
 * Decodes a picture and paints it with a zoom factor and a drag offset over its fitted size. The
 * wheel and the mouse change only those two values, and paintEvent computes the target from them
 * each time, so resizing refits the picture.
 */
#include "features/storage/storage_zoom_view.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// Megabytes a decoded preview may take; a 8192 x 8192 RGBA picture is 256.
constexpr int kAllocationLimitMb = 256;

} // namespace

StorageZoomView::StorageZoomView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("storage-zoom-view"));
    setMinimumHeight(120);
    setCursor(Qt::OpenHandCursor);
}

QImage StorageZoomView::decode(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is static in Qt and applies to later readers in the whole process. Data that
    // cannot be decoded also ends as a null image.
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    return reader.read();
}

void StorageZoomView::setImage(const QImage &image)
{
    m_image = image;
    m_scale = 1.0;
    m_offset = {};
    update();
}

void StorageZoomView::zoomBy(double factor)
{
    m_scale = std::clamp(m_scale * factor, kMinScale, kMaxScale);
    update();
}

void StorageZoomView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fit = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio) * m_scale;
    // A 400 x 200 picture in a 200 x 200 widget fits at 200 x 100. At scale 2 it is 400 x 200, so
    // its left edge lies at -100 before the offset.
    const QRectF target(QPointF(width() - fit.width(), height() - fit.height()) / 2 + m_offset,
                        fit);
    p.drawImage(target, m_image);
}

void StorageZoomView::wheelEvent(QWheelEvent *event)
{
    // The factors are inverses, so a step in and a step out cancel unless a limit was hit.
    zoomBy(event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15);
    event->accept();
}

void StorageZoomView::mousePressEvent(QMouseEvent *event)
{
    m_dragFrom = event->position();
}

void StorageZoomView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_offset += event->position() - m_dragFrom;
    m_dragFrom = event->position();
    update();
}
