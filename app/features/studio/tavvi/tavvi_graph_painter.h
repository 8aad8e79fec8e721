#pragma once

#include "features/studio/tavvi/tavvi_relationship_edge.h"

#include "core/theme/vantle_color_scheme.h"

#include <QFont>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

// Character id and display name, in drawing order.
using TavviGraphNames = QList<QPair<QString, QString>>;

// Draws the relationship graph: the characters as boxes on a circle (the focus in the middle)
// and the relationships as curved edges, in a square scene of side extent() scaled to fit.
class TavviGraphPainter
{
public:
    static constexpr int kDenseEdges = 16;

    struct Node
    {
        QString id;
        QPointF centre;
        QRectF box;
        bool focus = false;
        // The name as drawn, cut to the box.
        QString text;
        QRectF textBox;
    };

    struct Curve
    {
        QPointF start;
        QPointF control;
        QPointF end;
        // Empty when the edge has no arrowhead.
        QPolygonF arrow;
    };

    struct Label
    {
        QString text;
        // The text's box, and the enlarged box filled behind it.
        QRectF textBox;
        QRectF box;
    };

    struct Geometry
    {
        QList<Node> nodes;
        QList<Curve> curves;
        // Only the labels that overlap neither a node nor an earlier label.
        QList<Label> labels;
        qreal edgeAlpha = 1.0;
    };

    TavviGraphPainter(std::shared_ptr<const TavviGraphNames> names,
                      std::shared_ptr<const QList<TavviRelationshipEdge>> edges,
                      const VantleColorScheme &colors,
                      Qt::LayoutDirection direction,
                      std::optional<QString> focus,
                      const QFont &font = QFont());

    qreal radius() const;
    qreal extent() const;
    const std::optional<QString> &focus() const { return m_focus; }
    const std::shared_ptr<const QList<TavviRelationshipEdge>> &edges() const { return m_edges; }

    // Everything paint() draws, in scene units.
    Geometry geometry() const;
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const TavviGraphPainter &old) const;

    QColor backgroundColor() const;
    QColor edgeColor() const;
    QColor nodeColor(bool focus) const;
    QColor nodeTextColor(bool focus) const;

private:
    QFont textFont(int pixelSize) const;

    std::shared_ptr<const TavviGraphNames> m_names;
    std::shared_ptr<const QList<TavviRelationshipEdge>> m_edges;
    VantleColorScheme m_colors;
    Qt::LayoutDirection m_direction;
    std::optional<QString> m_focus;
    QFont m_font;
};
