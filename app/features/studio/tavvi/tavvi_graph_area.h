#pragma once

#include "features/studio/tavvi/tavvi_graph_painter.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class TavviGraphTransform;

// The graph's clipped area: paints the painter through the transform, zooms with the wheel
// about the pointer and pans with a drag. Screen readers see one image.
class TavviGraphArea : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kCorner = 16;

    TavviGraphArea(TavviGraphTransform *transform, QWidget *parent = nullptr);

    // Repaints only when the painter's inputs differ from the shown one's.
    void setPainter(const TavviGraphPainter &painter);
    const std::optional<TavviGraphPainter> &painter() const { return m_painter; }
    // The larger of 6 and two pixels per scene unit.
    qreal maximumScale() const;
    int repaints() const { return m_repaints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<TavviGraphTransform> m_transform;
    std::optional<TavviGraphPainter> m_painter;
    std::optional<QPointF> m_dragFrom;
    int m_repaints = 0;
};
