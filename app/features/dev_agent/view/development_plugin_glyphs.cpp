/*
 * Builds the plugin row icons by stroking polylines in the theme's on-surface colour. icon() reads
 * the colours and the pixel ratio once and hands them with a drawing callback to GlyphIcon, so an
 * icon has to be made again after a theme change.
 */
#include "features/dev_agent/view/development_plugin_glyphs.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QWidget>

using namespace GlyphIcon;

namespace DevelopmentPluginGlyphs {

QIcon icon(Glyph glyph, int size, const QWidget *widget)
{
    const VantleAppTheme &theme = ThemeScope::of(widget);
    QColor muted = theme.scheme.onSurface;
    // The disabled variant is the same colour at 38 % opacity.
    muted.setAlphaF(0.38);
    // Without a widget to ask, one device pixel per unit is assumed.
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    return GlyphIcon::icon(
        size,
        ratio,
        {{theme.scheme.onSurface, QIcon::Normal, QIcon::Off}, {muted, QIcon::Disabled, QIcon::Off}},
        [glyph, size](QPainter &painter, const QColor &color) {
            // The points are the same for every size; the box passed along with them carries the
            // size.
            const QRectF box(0, 0, size, size);
            setUpStroke(painter, box, color);
            switch (glyph) {
            case Glyph::pause:
                polyline(painter, box, {{9, 6}, {9, 18}});
                polyline(painter, box, {{15, 6}, {15, 18}});
                break;
            case Glyph::play:
                // The first point is repeated at the end to close the triangle.
                polyline(painter, box, {{8, 5}, {19, 12}, {8, 19}, {8, 5}});
                break;
            case Glyph::remove:
                // The lid, its handle, the tapering can and two ribs.
                polyline(painter, box, {{4, 7}, {20, 7}});
                polyline(painter, box, {{9, 7}, {9, 4}, {15, 4}, {15, 7}});
                polyline(painter, box, {{6, 7}, {7, 20}, {17, 20}, {18, 7}});
                polyline(painter, box, {{10, 11}, {10, 16}});
                polyline(painter, box, {{14, 11}, {14, 16}});
                break;
            case Glyph::download:
                // The shaft, the arrow head at its lower end and the base line.
                polyline(painter, box, {{12, 4}, {12, 15}});
                polyline(painter, box, {{7, 10}, {12, 15}, {17, 10}});
                polyline(painter, box, {{5, 19}, {19, 19}});
                break;
            }
        });
}

} // namespace DevelopmentPluginGlyphs
