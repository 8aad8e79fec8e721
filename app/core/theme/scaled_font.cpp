/*
 * Scales a font in the unit its reference size is set in, trying pixels before points.
 */
#include "core/theme/scaled_font.h"

#include <algorithm>
#include <cmath>

QFont scaledFont(const QFont &font, qreal factor)
{
    return sizedLike(font, font, factor);
}

QFont sizedLike(QFont font, const QFont &like, qreal factor)
{
    // Pixel sizes are rounded and kept at 1 or more: 13 at 1.25 gives 16.
    if (like.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(like.pixelSize() * factor))));
    else if (like.pointSizeF() > 0)
        font.setPointSizeF(like.pointSizeF() * factor);
    return font;
}
