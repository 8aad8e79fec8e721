#pragma once

#include <QIcon>

class QColor;
class QPainter;
class QRectF;

// The studio's glyphs, code points of the Lucide icon font of LucideGlyphs (the same pinned
// release; a test checks each).
namespace ImageGlyphs {

constexpr char32_t kImage = 57590;
constexpr char32_t kClose = 57778;
constexpr char32_t kReport = 57553;
constexpr char32_t kSave = 57522;
constexpr char32_t kPreview = 57530;
constexpr char32_t kDelete = 57742;
constexpr char32_t kMore = 57526;
constexpr char32_t kAdd = 57661;
constexpr char32_t kCheck = 57452;
constexpr char32_t kSearch = 57681;
constexpr char32_t kExport = 58136;
constexpr char32_t kGallery = 58820;
constexpr char32_t kUpload = 57758;
constexpr char32_t kReuse = 57672;
constexpr char32_t kSparkles = 58386;
// The scenario rail.
constexpr char32_t kCamera = 57444;
constexpr char32_t kExpand = 57882;
constexpr char32_t kShuffle = 57694;
constexpr char32_t kShapes = 58547;
constexpr char32_t kShoppingBag = 57691;
constexpr char32_t kShirt = 57802;
// The gallery's layouts.
constexpr char32_t kLayoutComfortable = 57793;
constexpr char32_t kLayoutCompact = 57599;
constexpr char32_t kLayoutList = 57606;

QList<char32_t> all();

// An icon of glyph in color at size logical pixels.
QIcon icon(char32_t glyph, int size, const QColor &color);
// The glyph centred in box at size pixels.
void paint(QPainter &painter, char32_t glyph, const QRectF &box, int size, const QColor &color);

} // namespace ImageGlyphs
