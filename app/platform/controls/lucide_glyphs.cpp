/*
 * Turns code points of the bundled icon font into fonts, strings, icons and direct painting. Both
 * icon() and paint() draw a glyph as ordinary centred text, using font() and text(). The font is
 * loaded once through family(), which the other functions reach by way of font().
 */
#include "platform/controls/lucide_glyphs.h"

#include <QColor>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

namespace LucideGlyphs {

QList<char32_t> all()
{
    return {kFavorite,       kPlay,        kImage,      kVideo,      kAudio,        kDocument,
            kCode,           kDataset,     kBundle,     kCad,        kFile,         kTrash,
            kCollection,     kUpload,      kLogin,      kSearch,     kClear,        kSortAscending,
            kSortDescending, kLayoutBlock, kLayoutGrid, kLayoutList, kPrevious,     kNext,
            kAlert,          kStorage,     kLock,       kFolder,     kUploadFailed, kUploadWaiting,
            kFolderPlus,     kPlus,        kLink,       kCalendar,   kMail,         kUser,
            kBuilding,       kMenu,        kRestore,    kReport,     kPreview,      kDownload,
            kOpenSource,     kVersions,    kShare,      kDetails,    kRename,       kArchive};
}

QString family()
{
    // The static keeps the outcome of the first call, including an empty name after a failed load,
    // so the font is not registered again.
    static const QString loaded = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/lucide.ttf"));
        const QStringList families =
            id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return loaded;
}

QFont font(int pixelSize)
{
    QFont result(family());
    result.setPixelSize(pixelSize);
    // Without merging, a code point the font lacks is not drawn with a glyph from some other
    // installed font.
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

QString text(char32_t glyph)
{
    return QString::fromUcs4(&glyph, 1);
}

QIcon icon(char32_t glyph, int size, const QColor &color, qreal devicePixelRatio)
{
    // A size of 20 at ratio 2.0 makes 40 by 40 device pixels; once the ratio is set, the painter
    // below works in logical units from 0 to 20.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font(size));
        painter.setPen(color);
        painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text(glyph));
    }
    QIcon result;
    result.addPixmap(pixmap, QIcon::Normal);
    QPixmap disabled = pixmap;
    {
        QPainter painter(&disabled);
        // DestinationIn keeps the glyph's colour and scales its alpha by that of the fill: 97 /
        // 255, about 38 percent.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(disabled.rect(), QColor(0, 0, 0, 97));
    }
    result.addPixmap(disabled, QIcon::Disabled);
    return result;
}

void paint(QPainter &painter, char32_t glyph, const QRectF &box, int size, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(size));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text(glyph));
    painter.restore();
}

} // namespace LucideGlyphs
