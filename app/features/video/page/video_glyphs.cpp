#include "features/video/page/video_glyphs.h"

#include "features/storage/storage_glyphs.h"

QIcon VideoGlyphs::icon(char32_t glyph, int size, const QColor &color)
{
    return StorageGlyphs::icon(glyph, size, color);
}
