#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

// A picture fitted inside the view without cropping and centred, on the parent's ground; the
// wheel and a pinch zoom it about the pointer between kMinScale and kMaxScale of that fit,
// a drag pans it.
class ChatZoomView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kMinScale = 0.6;
    static constexpr qreal kMaxScale = 5.0;

    explicit ChatZoomView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    // Zooms by factor about anchor (view coordinates), held within the limits.
    void zoomBy(qreal factor, QPointF anchor);
    void panBy(QPointF delta);
    // Where the picture is drawn now.
    QRectF imageRect() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    qreal m_scale = 1.0;
    QPointF m_offset;
    bool m_dragging = false;
    QPointF m_lastDrag;
};
