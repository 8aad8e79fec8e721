/*
 * Makes the video page's icons by passing glyph, size and color on to LucideGlyphs.
 */
#include "features/video/page/video_glyphs.h"

#include "platform/controls/lucide_glyphs.h"

QIcon VideoGlyphs::icon(char32_t glyph, int size, const QColor &color)
{
    return LucideGlyphs::icon(glyph, size, color);
}
