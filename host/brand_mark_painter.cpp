/*
 * Draws the mark from back to front with a painter the caller supplies: ring, spokes, centre,
 * nodes. Every length is a design unit multiplied by the one factor from scale(), so the
 * proportions hold at any size.
 */
#include "brand_mark_painter.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace {

const QColor kCyan(18, 180, 217);
const QColor kViolet(139, 92, 246);
const QColor kFuchsia(217, 70, 239);
const QColor kPink(236, 72, 153);

// Works on its own copy, so the shared colour constants stay opaque.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

void fillDisc(QPainter &painter, const QPointF &centre, qreal radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

// A 300 x 150 area gives 150 / 600 = 0.25, and anything from 400 x 400 upwards stays at 400 / 600,
// about 0.67.
qreal BrandMarkPainter::scale(const QSizeF &size)
{
    return std::min({size.width(), size.height(), 400.0}) / 600.0;
}

void BrandMarkPainter::paint(QPainter &painter, const QRectF &bounds)
{
    const qreal s = scale(bounds.size());
    const QPointF centre = bounds.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(kCyan, 0.18), 2 * s));
    painter.drawEllipse(centre, 92 * s, 0.72 * 92 * s);

    // The mark was drawn with y growing upwards: the first node sits above the centre.
    struct Node
    {
        QPointF position;
        QColor color;
    };
    const std::array<Node, 3> nodes{{
        {centre + QPointF(-48 * s, -92 * s), kViolet},
        {centre + QPointF(92 * s, -18 * s), kFuchsia},
        {centre + QPointF(-58 * s, 92 * s), kPink},
    }};
    for (const Node &node : nodes) {
        // The flat cap ends the spoke exactly at the node's centre, where the solid disc drawn
        // later hides the end: its radius is 18, half the spoke's width 6.5.
        painter.setPen(QPen(withAlpha(node.color, 0.76), 13 * s, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(centre, node.position);
    }

    // The halo goes first and reaches 1.24 * 44 = 54.56 units, so a rim of about 10.6 stays
    // visible around the solid disc. The disc also hides where the translucent spokes overlap.
    fillDisc(painter, centre, 1.24 * 44 * s, withAlpha(kCyan, 0.22));
    fillDisc(painter, centre, 44 * s, kCyan);
    for (const Node &node : nodes) {
        fillDisc(painter, node.position, 1.24 * 18 * s, withAlpha(node.color, 0.22));
        fillDisc(painter, node.position, 18 * s, node.color);
    }
    painter.restore();
}
