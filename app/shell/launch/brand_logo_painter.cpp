/*
 * Turns a progress and a settle value into the launch mark in two stages: geometry() works out
 * positions, sizes and node colours for the given bounds, and paint() hands that result to the
 * layer methods. No state is kept between frames, so the same two values and bounds give the same
 * picture. The layers depend on their order, because the discs drawn last hide the ends of the
 * connectors beneath them. The layer methods change pen and brush freely and rely on the save and
 * restore in paint().
 */
#include "shell/launch/brand_logo_painter.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The brand's own colours: they are the mark, whatever the theme.
struct BrandLogoStyle
{
    QColor cyan{0xFF12B4D9u};
    QColor violet{0xFF8B5CF6u};
    QColor fuchsia{0xFFD946EFu};
    QColor pink{0xFFEC4899u};
    QColor centreHighlight{0xFFE0F7FAu};
    // The glow colours go through fromRgba because the QColor constructor taking a QRgb ignores
    // its alpha byte; built like the colours above, they would be opaque.
    QColor glowInner = QColor::fromRgba(0x3312B4D9u);
    QColor glowMiddle = QColor::fromRgba(0x228B5CF6u);
    QColor glowOuter = QColor::fromRgba(0x00FFFFFFu);
};

// Must stay above kNodes: constants of one source file are initialised from top to bottom, and
// kNodes copies colours out of this one.
const BrandLogoStyle kStyle;

struct NodeShape
{
    // In radians, with y growing downwards, so a larger angle lies further clockwise: -0.22 is to
    // the right and slightly above the centre.
    qreal startAngle;
    // This and the next two are multiples of the geometry's unit, given as diameters; geometry()
    // halves them.
    qreal distance;
    qreal radius;
    qreal connector;
    QColor start;
    QColor end;
};

const std::array<NodeShape, 3> kNodes{{
    {-2.78, 1.54, 0.29, 0.16, kStyle.violet, kStyle.fuchsia},
    {-0.22, 1.50, 0.34, 0.18, kStyle.violet, kStyle.pink},
    {2.08, 1.78, 0.42, 0.22, kStyle.fuchsia, kStyle.pink},
}};

constexpr qreal kTau = 2 * std::numbers::pi;

QColor withOpacity(QColor color, qreal opacity)
{
    // Multiplies the alpha already there instead of replacing it, so a translucent colour only
    // gets fainter.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QPointF direction(qreal angle)
{
    return {std::cos(angle), std::sin(angle)};
}

void fillCircle(QPainter &painter, const QPointF &centre, qreal radius, const QBrush &brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

// Values outside the range are pinned, not wrapped: a progress of 1.25 becomes 1, not 0.25.
BrandLogoPainter::BrandLogoPainter(qreal progress, qreal settle)
    : m_progress(std::clamp<qreal>(progress, 0, 1)), m_settle(std::clamp<qreal>(settle, 0, 1))
{}

BrandLogoPainter::Geometry BrandLogoPainter::geometry(const QRectF &bounds) const
{
    Geometry g;
    const qreal shortest = std::min(bounds.width(), bounds.height());
    g.centre = bounds.center();
    // At 800 by 600 the shorter side, 600, is capped to 400 and the unit is 104. The glow below
    // uses the uncapped side, giving a radius of 348, so it goes on growing with the window while
    // the mark does not.
    g.unit = 0.26 * std::min<qreal>(shortest, 400);
    g.scale = 0.86 + 0.14 * m_settle;
    g.glowRadius = 0.58 * shortest;
    g.centreRadius = 0.56 * g.unit;
    // Settle 0 gives a scale of 0.86 and a spread of 1.28, settle 1 gives 1 for both: the nodes
    // move inwards while the whole mark grows.
    const qreal spread = 1.28 - 0.28 * m_settle;
    // Progress 0 and 1 differ by a full turn and place the nodes alike, so a repeating animation
    // shows no jump.
    const qreal turn = kTau * m_progress;
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
        const NodeShape &shape = kNodes[i];
        Node &node = g.nodes[i];
        const QPointF towards = direction(shape.startAngle + turn);
        node.centre = g.centre + towards * (0.5 * shape.distance * g.unit * spread);
        node.radius = 0.5 * shape.radius * g.unit;
        node.connectorWidth = 0.5 * shape.connector * g.unit;
        // Both ends lie inside a disc. With a unit of 104 and settle 1, the first connector starts
        // 40 from the centre, under the centre disc of radius 58, and ends at about 70.4, inside
        // its node, which spans 65 to 95.
        node.connectorStart = g.centre + towards * (0.3848 * g.unit);
        node.connectorEnd = node.centre - towards * (0.64 * node.radius);
        node.startColor = shape.start;
        node.endColor = shape.end;

        const QPointF delta = node.connectorEnd - node.connectorStart;
        const qreal length = std::hypot(delta.x(), delta.y());
        const QPointF middle = (node.connectorStart + node.connectorEnd) / 2;
        node.connectorControl = middle;
        // Empty bounds make the unit 0 and both ends coincide; the check avoids a division by zero
        // and leaves the control point in the middle.
        if (length > 0) {
            const QPointF normal(-delta.y() / length, delta.x() / length);
            // The bend swings with the turn, to either side of the straight line, by at most 0.85
            // of the connector's width. The last factor makes it 0 at settle 1.
            const qreal bend =
                std::sin(turn + 0.004 * length) * 0.85 * node.connectorWidth * (1 - m_settle);
            node.connectorControl = middle + normal * bend;
        }
    }
    return g;
}

void BrandLogoPainter::paint(QPainter &painter, const QRectF &bounds) const
{
    const Geometry g = geometry(bounds);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn before the scale is applied, so the glow keeps its full radius while settle changes
    // the size of the mark.
    paintBackgroundGlow(painter, g);
    // Moving the origin to the centre and back makes the scale work around the centre instead of
    // the widget's corner.
    painter.translate(g.centre);
    painter.scale(g.scale, g.scale);
    painter.translate(-g.centre);
    paintOrbitTrace(painter, g);
    for (const Node &node : g.nodes)
        paintConnector(painter, node);
    paintCenterCircle(painter, g);
    for (const Node &node : g.nodes)
        paintNodeCircle(painter, node);
    painter.restore();
}

void BrandLogoPainter::paintBackgroundGlow(QPainter &painter, const Geometry &g) const
{
    if (g.glowRadius <= 0)
        return;
    QRadialGradient glow(g.centre, g.glowRadius);
    glow.setColorAt(0, kStyle.glowInner);
    glow.setColorAt(0.42, kStyle.glowMiddle);
    glow.setColorAt(1, kStyle.glowOuter);
    fillCircle(painter, g.centre, g.glowRadius, glow);
}

void BrandLogoPainter::paintOrbitTrace(QPainter &painter, const Geometry &g) const
{
    painter.save();
    painter.translate(g.centre);
    // QPainter::rotate takes degrees: the tilt of 0.12 radians is about 6.9.
    painter.rotate(0.12 * 180 / std::numbers::pi);
    QPen pen(withOpacity(kStyle.cyan, 0.14), 2.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal width = 1.43 * g.unit;
    const qreal height = 1.71 * g.unit;
    painter.drawEllipse(QRectF(-width / 2, -height / 2, width, height));
    painter.restore();
}

void BrandLogoPainter::paintConnector(QPainter &painter, const Node &node) const
{
    QPainterPath curve(node.connectorStart);
    curve.quadTo(node.connectorControl, node.connectorEnd);
    // Normalising puts the left end first, so the start colour is at the left of the curve,
    // whichever end belongs to the node.
    const QRectF span = QRectF(node.connectorStart, node.connectorEnd).normalized();
    QLinearGradient gradient(span.left(), span.center().y(), span.right(), span.center().y());
    gradient.setColorAt(0, withOpacity(node.startColor, 0.86));
    gradient.setColorAt(1, withOpacity(node.endColor, 0.86));
    QPen pen(QBrush(gradient), node.connectorWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
}

void BrandLogoPainter::paintCenterCircle(QPainter &painter, const Geometry &g) const
{
    const qreal c = g.centreRadius;
    if (c <= 0)
        return;
    // Gradients span the circle's square grown on each side, as the halo's shader does.
    QRadialGradient halo(g.centre, c + 0.7 * c);
    // The gradient reaches 0 at 1.7 times the radius but the circle stops at 1.2, so the halo ends
    // at an alpha of about 0.08. Only the ring outside the disc stays visible.
    halo.setColorAt(0, withOpacity(kStyle.cyan, 0.26));
    halo.setColorAt(1, withOpacity(kStyle.cyan, 0));
    fillCircle(painter, g.centre, 1.2 * c, halo);

    // The highlight sits up and to the left. Points further than c from it, towards the lower
    // right, keep the last colour, as gradients pad by default.
    QRadialGradient disc(g.centre + QPointF(-0.35 * c, -0.45 * c), c);
    disc.setColorAt(0, kStyle.centreHighlight);
    disc.setColorAt(1, kStyle.cyan);
    fillCircle(painter, g.centre, c, disc);
}

void BrandLogoPainter::paintNodeCircle(QPainter &painter, const Node &node) const
{
    const qreal r = node.radius;
    if (r <= 0)
        return;
    QRadialGradient halo(node.centre, r + 0.64 * r);
    halo.setColorAt(0, withOpacity(node.endColor, 0.24));
    halo.setColorAt(1, withOpacity(node.endColor, 0));
    fillCircle(painter, node.centre, 1.2 * r, halo);

    QRadialGradient disc(node.centre + QPointF(-0.3 * r, -0.4 * r), r);
    disc.setColorAt(0, node.startColor);
    // The repeated start colour keeps the first 46 percent of the gradient plain; the blend to the
    // end colour begins only there.
    disc.setColorAt(0.46, node.startColor);
    disc.setColorAt(1, node.endColor);
    fillCircle(painter, node.centre, r, disc);
}
