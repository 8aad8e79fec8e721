#include "features/image/page/image_glyphs.h"

#include "features/storage/storage_glyphs.h"

#include <QPainter>

namespace ImageGlyphs {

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
    return StorageGlyphs::icon(glyph, size, color);
}

void paint(QPainter &painter, char32_t glyph, const QRectF &box, int size, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(StorageGlyphs::font(size));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, StorageGlyphs::text(glyph));
    painter.restore();
}

} // namespace ImageGlyphs
