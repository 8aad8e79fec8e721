#pragma once

#include <QIcon>

class QColor;

// The video page's glyphs: code points of the Lucide icon font of LucideGlyphs.
namespace VideoGlyphs {

constexpr char32_t kImage = 57590;
constexpr char32_t kVideo = 57765;
constexpr char32_t kUpload = 57758;
constexpr char32_t kGallery = 58820;
constexpr char32_t kSparkles = 58386;
constexpr char32_t kAdd = 57661;
constexpr char32_t kRestore = 57672;
constexpr char32_t kClose = 57778;
constexpr char32_t kSettings = 57727;
constexpr char32_t kHistory = 57845;
constexpr char32_t kLock = 57611;
constexpr char32_t kHidePanel = 57454;
constexpr char32_t kShowPanel = 57455;
constexpr char32_t kAlert = 57463;
// The history and the media library.
constexpr char32_t kPlay = 57660;
constexpr char32_t kReport = 57553;
constexpr char32_t kDownload = 57522;
constexpr char32_t kPreview = 57530;
constexpr char32_t kMore = 57527;
constexpr char32_t kDelete = 57742;
constexpr char32_t kLayoutList = 57606;
constexpr char32_t kLayoutCards = 57793;
constexpr char32_t kLayoutCompact = 57599;

// An icon of glyph in color at size logical pixels.
QIcon icon(char32_t glyph, int size, const QColor &color);

} // namespace VideoGlyphs
