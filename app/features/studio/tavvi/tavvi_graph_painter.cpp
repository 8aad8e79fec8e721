/*
 * Lays out named nodes and the edges between them in a square scene, then draws that scene scaled
 * to fit. geometry() does the placing without a QPainter: nodes first, because edges need their
 * positions, then curves, then the labels that find room. paint() works the geometry out anew on
 * each call and draws lines, arrowheads, labels and nodes in that order, so nodes cover whatever
 * runs beneath them.
 */
#include "features/studio/tavvi/tavvi_graph_painter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kNodeWidth = 120;
constexpr qreal kNodeHeight = 36;
constexpr qreal kNodeCorner = 16;
constexpr qreal kLabelWidth = 132;
// Leaves 6 units free on each side of a name inside kNodeWidth.
constexpr qreal kNameWidth = 108;
constexpr int kLabelPixels = 12;
constexpr int kNamePixels = 14;

// A colour role that is not set is an invalid QColor, which is what selects the fallback.
QColor either(const QColor &role, const QColor &fallback)
{
    return role.isValid() ? role : fallback;
}

// Distance from a node's centre to its box enlarged by 2, along the unit vector (ux, uy).
qreal borderDistance(qreal ux, qreal uy)
{
    const qreal infinite = std::numeric_limits<qreal>::infinity();
    // 62 and 20 are half the node's width and height plus 2. The ray leaves through the nearer
    // side: (1, 0) gives 62, and (0.6, 0.8) gives 25 from the smaller of 103.3 and 25. Infinity
    // rules out a side that the ray never reaches.
    const qreal across = ux == 0 ? infinite : 62 / std::abs(ux);
    const qreal down = uy == 0 ? infinite : 20 / std::abs(uy);
    return std::min(across, down);
}

QRectF centredBox(const QFontMetricsF &metrics, const QString &text, const QPointF &centre)
{
    QRectF box(0, 0, metrics.horizontalAdvance(text), metrics.height());
    box.moveCenter(centre);
    return box;
}

} // namespace

// Null lists become empty ones, so the other methods dereference m_names and m_edges without a
// check.
TavviGraphPainter::TavviGraphPainter(std::shared_ptr<const TavviGraphNames> names,
                                     std::shared_ptr<const QList<TavviRelationshipEdge>> edges,
                                     const VantleColorScheme &colors,
                                     Qt::LayoutDirection direction,
                                     std::optional<QString> focus,
                                     const QFont &font)
    : m_names(names ? std::move(names) : std::make_shared<const TavviGraphNames>())
    , m_edges(edges ? std::move(edges) : std::make_shared<const QList<TavviRelationshipEdge>>())
    , m_colors(colors)
    , m_direction(direction)
    , m_focus(std::move(focus))
    , m_font(font)
{}

qreal TavviGraphPainter::radius() const
{
    // Four names stay at 112 and five need 120. Beyond that, ring neighbours are at least about
    // 150 apart along the circle, more than a node's width.
    return std::max<qreal>(24.0 * m_names->size(), 112);
}

qreal TavviGraphPainter::extent() const
{
    // Leaves 80 units beyond the ring on each side: 60 for half a node and 20 of margin.
    return 2 * radius() + 160;
}

QColor TavviGraphPainter::backgroundColor() const
{
    return either(m_colors.surfaceContainerLow, m_colors.surface);
}

QColor TavviGraphPainter::edgeColor() const
{
    // The scheme's on-background role is its on-surface one.
    return either(m_colors.outline, m_colors.onSurface);
}

QColor TavviGraphPainter::nodeColor(bool focus) const
{
    return focus ? m_colors.primary : either(m_colors.primaryContainer, m_colors.primary);
}

QColor TavviGraphPainter::nodeTextColor(bool focus) const
{
    return focus ? m_colors.onPrimary : either(m_colors.onPrimaryContainer, m_colors.onPrimary);
}

QFont TavviGraphPainter::textFont(int pixelSize) const
{
    QFont font = m_font;
    // The second family serves characters that the first has no glyph for.
    font.setFamilies({m_font.family(), u"Noto Sans CJK SC"_s});
    font.setPixelSize(pixelSize);
    return font;
}

TavviGraphPainter::Geometry TavviGraphPainter::geometry() const
{
    Geometry result;
    const qreal half = extent() / 2;
    const QPointF centre(half, half);
    const QFontMetricsF nameMetrics(textFont(kNamePixels));
    const QFontMetricsF labelMetrics(textFont(kLabelPixels));

    // A focus id that is not among the names leaves the middle empty, and all the nodes go on the
    // ring.
    const bool focusShown =
        m_focus && std::any_of(m_names->begin(), m_names->end(), [&](const auto &e) {
            return e.first == *m_focus;
        });
    QList<QPair<QString, QString>> ring;
    for (const auto &entry : *m_names) {
        if (!(focusShown && entry.first == *m_focus))
            ring.append(entry);
    }
    QHash<QString, QPointF> positions;
    const auto addNode =
        [&](const QString &id, const QString &name, const QPointF &at, bool focus) {
            Node node;
            node.id = id;
            node.centre = at;
            node.box = QRectF(at - QPointF(kNodeWidth / 2, kNodeHeight / 2),
                              QSizeF(kNodeWidth, kNodeHeight));
            node.focus = focus;
            node.text = nameMetrics.elidedText(name, Qt::ElideRight, kNameWidth);
            node.textBox = centredBox(nameMetrics, node.text, at);
            positions.insert(id, at);
            result.nodes.append(node);
        };
    if (focusShown) {
        const auto it = std::find_if(
            m_names->begin(), m_names->end(), [&](const auto &e) { return e.first == *m_focus; });
        addNode(it->first, it->second, centre, true);
    }
    // A lone node would otherwise sit at the top of the ring instead of in the middle.
    if (m_names->size() == 1 && !focusShown) {
        addNode(ring.first().first, ring.first().second, centre, false);
    } else {
        const qreal m = ring.size();
        for (qsizetype i = 0; i < ring.size(); ++i) {
            // Subtracting a quarter turn starts at the top, and with y pointing down the order is
            // clockwise: four nodes land at top, right, bottom and left.
            const qreal angle = 2 * M_PI * qreal(i) / m - M_PI / 2;
            addNode(ring[i].first,
                    ring[i].second,
                    centre + radius() * QPointF(std::cos(angle), std::sin(angle)),
                    false);
        }
    }

    const bool dense = m_edges->size() > kDenseEdges;
    // Dense means more than 16 edges, so 16 still draw in full. Setting a focus keeps a dense
    // graph's lines at full strength.
    result.edgeAlpha = dense && !m_focus ? 0.35 : 1.0;
    QHash<QPair<QString, QString>, int> pairCounts;
    struct Pending
    {
        QString text;
        QPointF at;
    };
    QList<Pending> pending;
    for (const TavviRelationshipEdge &edge : *m_edges) {
        const auto from = positions.constFind(edge.from);
        const auto to = positions.constFind(edge.to);
        // Drops edges with an unknown end and edges from a node to itself; the latter have no
        // length, and the division below would fail.
        if (from == positions.cend() || to == positions.cend() || *from == *to)
            continue;
        const QPointF p = *from;
        const QPointF q = *to;
        const QPointF delta = q - p;
        const QPointF u = delta / std::hypot(delta.x(), delta.y());
        const QPointF normal(-u.y(), u.x());
        const qreal t = borderDistance(u.x(), u.y());
        const bool sorted = edge.from < edge.to;
        // Both directions of a pair share one key, so a to b and b to a are counted together.
        const QPair<QString, QString> key =
            sorted ? qMakePair(edge.from, edge.to) : qMakePair(edge.to, edge.from);
        const int k = pairCounts.value(key);
        pairCounts.insert(key, k + 1);
        // A dense graph keeps one line per pair, the first in list order.
        if (dense && k >= 1)
            continue;
        Curve curve;
        // The boxes are equal and symmetric, so the same distance t trims both ends.
        curve.start = p + t * u;
        curve.end = q - t * u;
        const QPointF middle = (p + q) / 2;
        // The normal flips with the edge's direction, and the sign flips it back, so the edges of
        // a pair fan out to one side at 0, 24 and 48. If the second edge runs the other way, k is
        // 1 and -24 times the reversed normal still bends it to that side.
        const qreal offset = sorted ? 24.0 * k : -24.0 * k;
        curve.control = middle + offset * normal;
        if (edge.directed && !dense) {
            // A quadratic curve arrives at its end along the line from its control point, so the
            // arrowhead follows that line. It is 8 long and 6 wide.
            const QPointF towards = curve.end - curve.control;
            const QPointF v = towards / std::hypot(towards.x(), towards.y());
            const QPointF base = curve.end - 8 * v;
            const QPointF w = 3 * QPointF(-v.y(), v.x());
            curve.arrow = QPolygonF({curve.end, base + w, base - w});
        }
        result.curves.append(curve);
        // Halfway between middle and control is the curve's own midpoint; the label is centred 12
        // to the side of it.
        if (!dense)
            pending.append({edge.label, (middle + curve.control) / 2 + 12 * normal});
    }

    // Node boxes claim their space first, with 4 units around them. Labels then follow in edge
    // order, so an earlier edge keeps its label and a later one that would overlap it loses its
    // own.
    QList<QRectF> occupied;
    for (const Node &node : std::as_const(result.nodes))
        occupied.append(node.box.adjusted(-4, -4, 4, 4));
    for (const Pending &item : std::as_const(pending)) {
        Label label;
        label.text = labelMetrics.elidedText(item.text, Qt::ElideRight, kLabelWidth);
        label.textBox = centredBox(labelMetrics, label.text, item.at);
        label.box = label.textBox.adjusted(-3, -3, 3, 3);
        if (std::any_of(occupied.begin(), occupied.end(), [&](const QRectF &r) {
                return r.intersects(label.box);
            }))
            continue;
        occupied.append(label.box);
        result.labels.append(label);
    }
    return result;
}

void TavviGraphPainter::paint(QPainter &painter, const QSizeF &size) const
{
    // Filled before the scene is scaled, so the strips beside the square are covered too.
    painter.fillRect(QRectF(QPointF(), size), backgroundColor());
    const Geometry shape = geometry();
    const qreal side = extent();
    const qreal scale = std::min(size.width(), size.height()) / side;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(m_direction);
    // Centres the square: an extent of 384 in 768 by 384 gives scale 1 and a shift of 192 to the
    // right.
    painter.translate((size.width() - scale * side) / 2, (size.height() - scale * side) / 2);
    painter.scale(scale, scale);

    QColor stroke = edgeColor();
    // The fade multiplies the colour's own alpha, so a translucent outline stays proportionally
    // lighter.
    stroke.setAlphaF(float(shape.edgeAlpha * stroke.alphaF()));
    painter.setPen(QPen(stroke, 1.5));
    painter.setBrush(Qt::NoBrush);
    for (const Curve &curve : shape.curves) {
        QPainterPath path(curve.start);
        path.quadTo(curve.control, curve.end);
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(stroke);
    for (const Curve &curve : shape.curves) {
        if (!curve.arrow.isEmpty())
            painter.drawPolygon(curve.arrow);
    }

    const Qt::Alignment centred = Qt::AlignCenter;
    painter.setFont(textFont(kLabelPixels));
    for (const Label &label : shape.labels) {
        // The filled box interrupts the edge lines so that they don't run through the text.
        painter.fillRect(label.box, backgroundColor());
        painter.setPen(m_colors.onSurface);
        painter.drawText(label.textBox, int(centred) | Qt::TextSingleLine, label.text);
    }

    painter.setFont(textFont(kNamePixels));
    for (const Node &node : shape.nodes) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(nodeColor(node.focus));
        painter.drawRoundedRect(node.box, kNodeCorner, kNodeCorner);
        painter.setPen(nodeTextColor(node.focus));
        painter.drawText(node.textBox, int(centred) | Qt::TextSingleLine, node.text);
    }
    painter.restore();
}

bool TavviGraphPainter::shouldRepaint(const TavviGraphPainter &old) const
{
    // Names and edges are compared by pointer, so a rebuilt list with equal entries counts as a
    // change, and one list shared between painters costs no walk through it.
    return m_names != old.m_names || m_edges != old.m_edges || m_focus != old.m_focus ||
           m_colors != old.m_colors || m_direction != old.m_direction;
}
