/*
 * Draws the icons of the ShellGlyphs set as strokes and fills on a 24 x 24 grid and wraps them as
 * icons for rail buttons. Coordinates in paint() are grid units, which the GlyphIcon helpers map
 * into the box, so one drawing serves every size. paint() sets up the stroke once and then
 * branches on the glyph; railIcon() hands paint() to GlyphIcon::railIcon() as a callback, which
 * supplies the painter and the colour.
 */
#include "platform/controls/shell_glyphs.h"

#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

using GlyphIcon::at;
using GlyphIcon::circle;
using GlyphIcon::polyline;
using GlyphIcon::rect;
using GlyphIcon::roundedRect;
using GlyphIcon::unit;

// Walks once round the centre (12, 12) and collects 32 points, two for each of 16 steps, so that
// outer and inner stretches alternate.
void paintGear(QPainter &painter, const QRectF &box)
{
    // Eight teeth round a ring, and the hub.
    QPainterPath outline;
    constexpr int kTeeth = 8;
    constexpr qreal kOuter = 9.5;
    constexpr qreal kInner = 7.2;
    for (int i = 0; i < 2 * kTeeth; ++i) {
        // Even steps lie on the tooth tips, odd ones in the gaps.
        const qreal radius = (i % 2 == 0) ? kOuter : kInner;
        for (const qreal half : {-0.5, 0.5}) {
            // Each step spans 22.5 degrees, but its two points sit only 0.35 of a step either side
            // of its middle. For i = 0 that is 3.375 and 19.125 degrees; the next step starts at
            // 25.875, and the line across the gap between them becomes the slanted flank of the
            // tooth.
            const qreal angle = (i + 0.5 + half * 0.7) * M_PI / kTeeth;
            const QPointF point =
                at(box, 12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
            if (outline.elementCount() == 0)
                outline.moveTo(point);
            else
                outline.lineTo(point);
        }
    }
    outline.closeSubpath();
    painter.drawPath(outline);
    painter.drawEllipse(circle(box, 12, 12, 3));
}

} // namespace

namespace ShellGlyphs {

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    // Pairs with the restore() at the end, so the pen and brush set here don't leak to the caller.
    // Each case has to leave through break, not return, to reach it.
    painter.save();
    GlyphIcon::setUpStroke(painter, box, color);
    switch (glyph) {
    case Glyph::newChat: {
        // A speech bubble with a plus.
        QPainterPath bubble;
        // The corner radii are lengths, not points, so they are scaled with unit() instead of
        // being mapped with at().
        bubble.addRoundedRect(rect(box, 3, 4, 18, 13), 3 * unit(box), 3 * unit(box));
        painter.drawPath(bubble);
        polyline(painter, box, {{8, 17}, {7, 21}, {12, 17}});
        polyline(painter, box, {{12, 7.5}, {12, 13.5}});
        polyline(painter, box, {{9, 10.5}, {15, 10.5}});
        break;
    }
    case Glyph::image:
        roundedRect(painter, box, 3, 4, 18, 16, 2);
        painter.drawEllipse(circle(box, 8.5, 9.5, 1.5));
        polyline(painter, box, {{3.5, 17.5}, {9, 12.5}, {13, 16}, {16, 13}, {20.5, 17}});
        break;
    case Glyph::video:
        roundedRect(painter, box, 2.5, 6, 13, 12, 2);
        // Left open on purpose: the ends lie at x = 15.5, the right edge of the body (2.5 + 13),
        // which closes the shape.
        polyline(painter, box, {{15.5, 10.5}, {21, 7.5}, {21, 16.5}, {15.5, 13.5}});
        break;
    case Glyph::studio:
        // A clapperboard.
        roundedRect(painter, box, 3, 9, 18, 11, 1.5);
        polyline(painter, box, {{3.6, 8.6}, {19.5, 4.4}});
        // The other three sides of the arm. Both ends repeat those of the line above, so a change
        // to one needs the same change in the other.
        polyline(painter, box, {{3.6, 8.6}, {3, 5.8}, {18.8, 1.6}, {19.5, 4.4}});
        polyline(painter, box, {{8.6, 7.3}, {9.6, 3.6}});
        polyline(painter, box, {{13.8, 5.9}, {14.8, 2.2}});
        break;
    case Glyph::storage: {
        // A cloud.
        QPainterPath cloud;
        cloud.moveTo(at(box, 7, 19));
        // Qt counts angles counterclockwise from three o'clock, so a negative sweep runs
        // clockwise: this arc goes from the bottom of the left puff round to its top. arcTo()
        // joins the arcs with straight lines, and the last one ends at the bottom, y = 19, so
        // closing the path draws the flat base.
        cloud.arcTo(rect(box, 2, 11, 9, 8), 270, -180);
        cloud.arcTo(rect(box, 6, 5, 11, 11), 160, -130);
        cloud.arcTo(rect(box, 14, 10, 8, 9), 60, -150);
        cloud.closeSubpath();
        painter.drawPath(cloud);
        break;
    }
    case Glyph::marketplace:
        // A shop front with an awning.
        polyline(painter, box, {{4, 9}, {5.5, 4}, {18.5, 4}, {20, 9}});
        polyline(painter, box, {{4, 9}, {20, 9}});
        // drawArc() takes sixteenths of a degree. Half a turn from 180 degrees gives the lower
        // half of the ellipse, hanging from the line at y = 9 down to y = 11; three widths of 5.33
        // fill the 16 units from 4 to 20.
        painter.drawArc(rect(box, 4, 7, 5.33, 4), 180 * 16, 180 * 16);
        painter.drawArc(rect(box, 9.33, 7, 5.33, 4), 180 * 16, 180 * 16);
        painter.drawArc(rect(box, 14.67, 7, 5.33, 4), 180 * 16, 180 * 16);
        polyline(painter, box, {{5, 11.5}, {5, 20}, {19, 20}, {19, 11.5}});
        polyline(painter, box, {{10, 20}, {10, 15}, {14, 15}, {14, 20}});
        break;
    case Glyph::aiDevelopment:
        polyline(painter, box, {{8, 7}, {3, 12}, {8, 17}});
        polyline(painter, box, {{16, 7}, {21, 12}, {16, 17}});
        polyline(painter, box, {{13.5, 5}, {10.5, 19}});
        break;
    case Glyph::login:
        // An arrow going in at a door.
        polyline(painter, box, {{14, 4}, {19, 4}, {19, 20}, {14, 20}});
        polyline(painter, box, {{4, 12}, {14, 12}});
        polyline(painter, box, {{10.5, 8.5}, {14, 12}, {10.5, 15.5}});
        break;
    case Glyph::registerAccount:
        painter.drawEllipse(circle(box, 9.5, 8, 3.8));
        // Only the upper half of the ellipse, centred under the head at x = 9.5.
        painter.drawArc(rect(box, 2.5, 14, 14, 12), 0, 180 * 16);
        polyline(painter, box, {{19, 8}, {19, 14}});
        polyline(painter, box, {{16, 11}, {22, 11}});
        break;
    case Glyph::settings:
        paintGear(painter, box);
        break;
    case Glyph::brand: {
        // A four-pointed spark with a small one beside it: the mark of the application.
        QPainterPath spark;
        spark.moveTo(at(box, 10, 3));
        // The control points lie 0.8 from the centre (10, 11) on both axes, which pulls the sides
        // inwards and leaves four sharp tips.
        spark.quadTo(at(box, 10.8, 10.2), at(box, 17, 11));
        spark.quadTo(at(box, 10.8, 11.8), at(box, 10, 19));
        spark.quadTo(at(box, 9.2, 11.8), at(box, 3, 11));
        spark.quadTo(at(box, 9.2, 10.2), at(box, 10, 3));
        // Filled with the colour directly, as the stroke set up above would only outline it.
        painter.fillPath(spark, color);
        QPainterPath small;
        small.moveTo(at(box, 18, 14));
        small.quadTo(at(box, 18.4, 17.6), at(box, 21.5, 18));
        small.quadTo(at(box, 18.4, 18.4), at(box, 18, 22));
        small.quadTo(at(box, 17.6, 18.4), at(box, 14.5, 18));
        small.quadTo(at(box, 17.6, 17.6), at(box, 18, 14));
        painter.fillPath(small, color);
        break;
    }
    }
    painter.restore();
}

QIcon railIcon(Glyph glyph, int size, const QWidget *widget)
{
    // The lambda holds glyph and size by reference, so it can be called only until this function
    // returns.
    return GlyphIcon::railIcon(size, widget, [&](QPainter &painter, const QColor &color) {
        paint(painter, glyph, QRectF(0, 0, size, size), color);
    });
}

} // namespace ShellGlyphs
