#pragma once

#include <QPoint>
#include <QPointF>
#include <QWidget>

// Holds one widget centred at the view's size, zoomed from kMinScale to kMaxScale and panned:
// the wheel and a pinch zoom about the pointer, a drag pans.
class ImageZoomView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kMinScale = 0.8;
    static constexpr qreal kMaxScale = 5.0;

    // Takes ownership of content.
    explicit ImageZoomView(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    // Zooms by factor about anchor (in view coordinates), within the bounds.
    void zoomBy(qreal factor, QPointF anchor);
    void panBy(QPointF delta);
    void reset();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void place();

    QWidget *m_content = nullptr;
    qreal m_scale = 1.0;
    QPointF m_offset;
    bool m_dragging = false;
    QPoint m_lastDrag;
};
