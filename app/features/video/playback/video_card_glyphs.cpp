/*
 * Draws line icons from strokes, curves and filled shapes whose coordinates are grid units, mapped
 * into the target box by the GlyphIcon helpers. paint() does the drawing, icon() hands it to
 * GlyphIcon::tintedIcon() as a callback that receives the tint, and dressIconButton() adds the
 * theme's colours and the label on top. A new glyph needs its own case in paint().
 */
#include "features/video/playback/video_card_glyphs.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/glyph_icon.h"

#include <QAbstractButton>

#include <QPainter>
#include <QPainterPath>

using GlyphIcon::at;
using GlyphIcon::circle;
using GlyphIcon::polyline;
using GlyphIcon::rect;
using GlyphIcon::roundedRect;

namespace VideoCardGlyphs {

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    // Some cases set a brush as well as the pen, so the painter's state is saved here and restored
    // after the switch. For that reason a case must leave by break and not by return.
    painter.save();
    GlyphIcon::setUpStroke(painter, box, color);
    switch (glyph) {
    case Glyph::keyframes:
        // Two frames, the second behind the first.
        roundedRect(painter, box, 3, 7, 12, 10, 1.5);
        // Only the top and right edges of the rear frame are drawn, which keeps its lines out of
        // the front frame at x 3 to 15 and y 7 to 17.
        polyline(painter, box, {{9, 4}, {21, 4}, {21, 14}});
        break;
    case Glyph::done:
        painter.drawEllipse(circle(box, 12, 12, 9));
        polyline(painter, box, {{7.5, 12.5}, {10.5, 15.5}, {16.5, 9}});
        break;
    case Glyph::picture:
        roundedRect(painter, box, 3, 5, 18, 14, 2);
        painter.drawEllipse(circle(box, 8.5, 10, 1.5));
        polyline(painter, box, {{4, 17.5}, {10, 12.5}, {14, 15.5}, {17, 13}, {20, 16}});
        break;
    case Glyph::details:
        // Three sliders.
        polyline(painter, box, {{4, 7}, {20, 7}});
        polyline(painter, box, {{4, 12}, {20, 12}});
        polyline(painter, box, {{4, 17}, {20, 17}});
        // The brush is set after the lines, so the knobs come out as solid dots. It stays set
        // until the restore at the end.
        painter.setBrush(color);
        painter.drawEllipse(circle(box, 9, 7, 1.8));
        painter.drawEllipse(circle(box, 15, 12, 1.8));
        painter.drawEllipse(circle(box, 7, 17, 1.8));
        break;
    case Glyph::shield:
        // The two upper sides run from the top point to y 11.5, and the curves below start and end
        // at those same points, mirrored about x 12. Moving one of these ends alone would open a
        // gap in the outline.
        polyline(painter, box, {{12, 3}, {19.5, 6}, {19.5, 11.5}});
        polyline(painter, box, {{12, 3}, {4.5, 6}, {4.5, 11.5}});
        {
            QPainterPath path;
            path.moveTo(at(box, 4.5, 11.5));
            path.cubicTo(at(box, 4.5, 16.5), at(box, 8, 19.5), at(box, 12, 21));
            path.cubicTo(at(box, 16, 19.5), at(box, 19.5, 16.5), at(box, 19.5, 11.5));
            painter.drawPath(path);
        }
        break;
    // The bars are four units apart and centred on y 12, with heights of 4, 10, 16, 10 and 4.
    case Glyph::audio:
        // A wave of bars.
        polyline(painter, box, {{4, 10}, {4, 14}});
        polyline(painter, box, {{8, 7}, {8, 17}});
        polyline(painter, box, {{12, 4}, {12, 20}});
        polyline(painter, box, {{16, 7}, {16, 17}});
        polyline(painter, box, {{20, 10}, {20, 14}});
        break;
    case Glyph::timeline:
        polyline(painter, box, {{4, 6}, {6, 6}});
        polyline(painter, box, {{9, 6}, {20, 6}});
        polyline(painter, box, {{4, 12}, {6, 12}});
        polyline(painter, box, {{9, 12}, {20, 12}});
        polyline(painter, box, {{4, 18}, {6, 18}});
        polyline(painter, box, {{9, 18}, {16, 18}});
        break;
    case Glyph::prompt:
        roundedRect(painter, box, 4, 3, 16, 18, 2);
        polyline(painter, box, {{8, 8}, {16, 8}});
        polyline(painter, box, {{8, 12}, {16, 12}});
        polyline(painter, box, {{8, 16}, {13, 16}});
        break;
    case Glyph::play: {
        QPainterPath path;
        path.moveTo(at(box, 7, 4.5));
        path.lineTo(at(box, 19, 12));
        path.lineTo(at(box, 7, 19.5));
        path.closeSubpath();
        // Filled and then stroked, so the triangle grows by half the pen's width on each side.
        painter.fillPath(path, color);
        painter.drawPath(path);
        break;
    }
    case Glyph::pause:
        // fillRect() ignores the pen, so each bar is exactly 4 units wide. They cover x 6 to 10
        // and 14 to 18, which centres the pair on 12.
        painter.fillRect(rect(box, 6, 4.5, 4, 15), color);
        painter.fillRect(rect(box, 14, 4.5, 4, 15), color);
        break;
    case Glyph::download:
        polyline(painter, box, {{12, 3.5}, {12, 14.5}});
        polyline(painter, box, {{7.5, 10}, {12, 14.5}, {16.5, 10}});
        polyline(painter, box, {{4, 17}, {4, 20}, {20, 20}, {20, 17}});
        break;
    case Glyph::settings:
        polyline(painter, box, {{4, 8}, {20, 8}});
        polyline(painter, box, {{4, 16}, {20, 16}});
        painter.setBrush(color);
        painter.drawEllipse(circle(box, 15, 8, 2.2));
        painter.drawEllipse(circle(box, 9, 16, 2.2));
        break;
    case Glyph::regenerate: {
        const QRectF face = circle(box, 12, 12, 7.5);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at 40 degrees and spans 290, leaving a gap of 70 on the right. Its start
        // lies near (17.7, 7.2), where the corner of the arrowhead below sits, so radius, angle
        // and arrowhead must change together.
        painter.drawArc(face, 40 * 16, 290 * 16);
        polyline(painter, box, {{19.5, 3.5}, {18, 7.2}, {14.3, 6.2}});
        break;
    }
    case Glyph::preview:
        polyline(painter, box, {{4, 9}, {4, 4}, {9, 4}});
        polyline(painter, box, {{15, 4}, {20, 4}, {20, 9}});
        polyline(painter, box, {{20, 15}, {20, 20}, {15, 20}});
        polyline(painter, box, {{9, 20}, {4, 20}, {4, 15}});
        break;
    case Glyph::volume:
    // Both states share the speaker's outline, so it does not shift when the sound is toggled;
    // only the right side differs.
    case Glyph::muted: {
        QPainterPath speaker;
        speaker.moveTo(at(box, 4, 9));
        speaker.lineTo(at(box, 8, 9));
        speaker.lineTo(at(box, 13, 5));
        speaker.lineTo(at(box, 13, 19));
        speaker.lineTo(at(box, 8, 15));
        speaker.lineTo(at(box, 4, 15));
        speaker.closeSubpath();
        painter.drawPath(speaker);
        if (glyph == Glyph::muted) {
            polyline(painter, box, {{16, 9}, {21, 15}});
            polyline(painter, box, {{21, 9}, {16, 15}});
        } else {
            // The waves span 50 degrees to either side of three o'clock, centred on the speaker's
            // mouth at x 13. With radii of 4.5 and 8 they reach x 17.5 and 21.
            painter.drawArc(circle(box, 13, 12, 4.5), -50 * 16, 100 * 16);
            painter.drawArc(circle(box, 13, 12, 8), -50 * 16, 100 * 16);
        }
        break;
    }
    }
    painter.restore();
}

QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabled, const QWidget *widget)
{
    // The callback captures glyph and size by value, so it does not depend on this call's
    // arguments. The box has the same size as the icon, and the colour is left to the tint passed
    // in.
    return GlyphIcon::tintedIcon(
        size, color, disabled, widget, [glyph, size](QPainter &painter, const QColor &tint) {
            paint(painter, glyph, QRectF(0, 0, size, size), tint);
        });
}

void dressIconButton(QAbstractButton *button, Glyph glyph, int size, const QString &label)
{
    button->setToolTip(label);
    button->setAccessibleName(label);
    // The colours are read once, at this call. After a theme change the button has to be dressed
    // again, as VideoPreviewPage::refresh() does.
    const VantleAppTheme &theme = ThemeScope::of(button);
    button->setIcon(icon(glyph, size, theme.colors.textPrimary, theme.colors.textDisabled, button));
}

} // namespace VideoCardGlyphs
