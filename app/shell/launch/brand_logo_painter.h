#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <array>

class QPainter;

// The animated brand mark of the launch screen: a soft glow, a tilted orbit, a cyan centre
// and three coloured nodes circling it on curved connectors. progress (0 to 1) is one
// revolution; settle 1 draws the still mark of reduced motion (full size, nodes drawn in,
// straight connectors), 0 the moving one.
class BrandLogoPainter
{
public:
    struct Node
    {
        QPointF centre;
        qreal radius = 0;
        QPointF connectorStart;
        QPointF connectorEnd;
        QPointF connectorControl;
        qreal connectorWidth = 0;
        QColor startColor;
        QColor endColor;
    };

    // Everything behind the glow is drawn in this frame's geometry, before the scale.
    struct Geometry
    {
        QPointF centre;
        qreal unit = 0; // U: 0.26 of the smaller side, capped at 400
        qreal scale = 1;
        qreal glowRadius = 0;
        qreal centreRadius = 0;
        std::array<Node, 3> nodes;
    };

    BrandLogoPainter(qreal progress, qreal settle);

    qreal progress() const { return m_progress; }
    qreal settle() const { return m_settle; }

    Geometry geometry(const QRectF &bounds) const;
    void paint(QPainter &painter, const QRectF &bounds) const;

    bool operator==(const BrandLogoPainter &) const = default;

private:
    void paintBackgroundGlow(QPainter &painter, const Geometry &g) const;
    void paintOrbitTrace(QPainter &painter, const Geometry &g) const;
    void paintConnector(QPainter &painter, const Node &node) const;
    void paintCenterCircle(QPainter &painter, const Geometry &g) const;
    void paintNodeCircle(QPainter &painter, const Node &node) const;

    qreal m_progress = 0;
    qreal m_settle = 0;
};
