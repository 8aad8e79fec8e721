#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

class QColor;
class QPainter;
class QRectF;

// Glyphs of the Lucide icon font compiled into the application (":/fonts/lucide.ttf"), by
// code point. The code points belong to the pinned font version; a test checks each. Areas
// with glyphs of their own name further code points of the same font.
namespace LucideGlyphs {

// Kinds of content and their marks.
constexpr char32_t kFavorite = 57586;
constexpr char32_t kPlay = 57660;
constexpr char32_t kImage = 57590;
// A crossed-out picture: one that cannot be shown.
constexpr char32_t kImageOff = 57792;
constexpr char32_t kVideo = 57765;
constexpr char32_t kAudio = 58714;
constexpr char32_t kDocument = 57548;
constexpr char32_t kCode = 57539;
constexpr char32_t kDataset = 58105;
constexpr char32_t kBundle = 58176;
constexpr char32_t kCad = 57441;
constexpr char32_t kFile = 57536;
constexpr char32_t kTrash = 57742;
constexpr char32_t kCollection = 58157;
// Uploads.
constexpr char32_t kUpload = 57758;
constexpr char32_t kUploadFailed = 57747;
constexpr char32_t kUploadWaiting = 57610;
// Actions, search, sorting, layouts and paging.
constexpr char32_t kMenu = 57527;
constexpr char32_t kRestore = 57672;
constexpr char32_t kReport = 57553;
constexpr char32_t kPreview = 57530;
constexpr char32_t kDownload = 57522;
constexpr char32_t kOpenSource = 57529;
constexpr char32_t kVersions = 57845;
constexpr char32_t kShare = 57686;
constexpr char32_t kDetails = 57727;
constexpr char32_t kRename = 57849;
constexpr char32_t kArchive = 57409;
constexpr char32_t kLogin = 57613;
constexpr char32_t kSearch = 57681;
constexpr char32_t kClear = 57778;
constexpr char32_t kSortAscending = 57420;
constexpr char32_t kSortDescending = 57415;
constexpr char32_t kLayoutBlock = 57793;
constexpr char32_t kLayoutGrid = 57599;
constexpr char32_t kLayoutList = 57606;
constexpr char32_t kPrevious = 57454;
constexpr char32_t kNext = 57455;
constexpr char32_t kAlert = 57463;
constexpr char32_t kStorage = 57581;
constexpr char32_t kLock = 57611;
constexpr char32_t kFolder = 57559;
// Collections and sharing.
constexpr char32_t kFolderPlus = 57561;
constexpr char32_t kPlus = 57661;
constexpr char32_t kLink = 57602;
constexpr char32_t kCalendar = 57443;
constexpr char32_t kMail = 57615;
constexpr char32_t kUser = 57759;
constexpr char32_t kBuilding = 57804;

// Every code point above, for the font check.
QList<char32_t> all();

// The family of the compiled-in font, loaded on first use; empty when it is missing.
QString family();
// The font at pixelSize.
QFont font(int pixelSize);
// The glyph as one string.
QString text(char32_t glyph);
// An icon of the glyph in color at size logical pixels.
QIcon icon(char32_t glyph, int size, const QColor &color, qreal devicePixelRatio = 2.0);
// The glyph centred in box at size pixels.
void paint(QPainter &painter, char32_t glyph, const QRectF &box, int size, const QColor &color);

} // namespace LucideGlyphs
