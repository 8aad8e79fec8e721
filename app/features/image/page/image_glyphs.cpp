/*
 * Gives the studio's glyphs as icons or painted shapes by handing each call on to LucideGlyphs, so
 * callers need only the constants of this namespace.
 */
#include "features/image/page/image_glyphs.h"

#include "platform/controls/lucide_glyphs.h"

namespace ImageGlyphs {

// Written out by hand: a constant added to the header is missing from this list until it is
// entered here too.
QList<char32_t> all()
{
    return {kImage,         kClose,      kReport,      kSave,
            kPreview,       kDelete,     kMore,        kAdd,
            kCheck,         kSearch,     kExport,      kGallery,
            kUpload,        kReuse,      kSparkles,    kLayoutComfortable,
            kLayoutCompact, kLayoutList, kCamera,      kExpand,
            kShuffle,       kShapes,     kShoppingBag, kShirt};
}

QIcon icon(char32_t glyph, int size, const QColor &color)
{
    return LucideGlyphs::icon(glyph, size, color);
}

void paint(QPainter &painter, char32_t glyph, const QRectF &box, int size, const QColor &color)
{
    LucideGlyphs::paint(painter, glyph, box, size, color);
}

} // namespace ImageGlyphs
