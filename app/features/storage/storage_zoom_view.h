#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

// A picture scaled to fit and centred, which the wheel zooms between kMinScale and kMaxScale
// of that fit and a drag pans.
class StorageZoomView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kMinScale = 0.8;
    static constexpr double kMaxScale = 5.0;

    explicit StorageZoomView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    double scale() const { return m_scale; }
    // Zooms by factor around the centre, held within the limits.
    void zoomBy(double factor);

    // Decodes bytes under the reader's allocation limit: a picture too large to hold gives
    // a null image rather than exhausting memory.
    static QImage decode(const QByteArray &bytes);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    double m_scale = 1.0;
    QPointF m_offset;
    QPointF m_dragFrom;
};
