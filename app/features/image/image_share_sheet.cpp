/*
 * Saves one file through an awaited save dialog and derives the names that dialog needs. share()
 * builds the dialog options, with the filter from nameFilterFor(), and writes only after a path
 * was chosen. safeExportFileName() is separate: share() does not call it and uses the file name as
 * given.
 */
#include "features/image/image_share_sheet.h"

#include "core/app_exception.h"
#include "core/atomic_file.h"
#include "platform/file_dialogs.h"

#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace ImageStudio {

QString SaveDialogShareSheet::nameFilterFor(const QString &contentType, const QString &fileName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(contentType);
    // The name's own suffix wins over the type's: "icon" as image/png gives "*.png", "icon.ico"
    // keeps "*.ico".
    QString suffix = QFileInfo(fileName).suffix();
    if (type.isValid() && !type.suffixes().isEmpty() && suffix.isEmpty())
        suffix = type.preferredSuffix();
    const QString comment = type.isValid() ? type.comment() : contentType;
    if (suffix.isEmpty())
        return comment + u" (*)"_s;
    return u"%1 (*.%2)"_s.arg(comment, suffix);
}

QCoro::Task<> SaveDialogShareSheet::share(QWidget *context, File file)
{
    FileDialogOptions options;
    options.title = file.title;
    options.suggestedName = file.fileName;
    options.nameFilters = {nameFilterFor(file.contentType, file.fileName)};
    options.defaultSuffix = QFileInfo(file.fileName).suffix();
    options.objectName = u"image-share-save-dialog"_s;
    QCoro::Task<std::optional<QString>> choosing = FileDialogs::saveFile(context, options);
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path)
        co_return;
    QString error;
    if (!writeFileAtomically(*path, file.bytes, &error))
        throw AppException(u"Could not save %1: %2"_s.arg(file.fileName, error));
}

QString safeExportFileName(const QString &name, const QString &format)
{
    QString base = name;
    // The later of both separators counts: "a/b\..x.png" is cut after index 3, and "..x.png" then
    // loses its dots and becomes "x.png". With no separator both searches give -1 and nothing is
    // cut.
    const qsizetype cut = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    if (cut >= 0)
        base = base.mid(cut + 1);
    for (QChar &c : base) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    while (base.startsWith(u'.'))
        base.remove(0, 1);
    if (base.trimmed().isEmpty())
        return u"icon-maker."_s + format;
    return base;
}

} // namespace ImageStudio
