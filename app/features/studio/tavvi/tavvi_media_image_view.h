#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

// A picture fitted to the view, which the wheel zooms (1 to 8 times, about the pointer), a
// drag pans and a double click resets.
class TavviMediaImageView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kMaxZoom = 8.0;

    explicit TavviMediaImageView(QWidget *parent = nullptr);

    void setImage(QImage image);
    const QImage &image() const { return m_image; }
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom, QPointF anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Where the picture is drawn at the current zoom and offset.
    QRectF target() const;
    void clampOffset();

    QImage m_image;
    qreal m_zoom = 1.0;
    QPointF m_offset;
    QPointF m_dragFrom;
};
