/*
 * Names, renders and stores a share card. save renders first, so a card that fails never opens a
 * dialog, and then hands the PNG to the gallery callback on a phone or writes it to the picked
 * path elsewhere. Both callbacks come from the caller, and writeToGallery has the work a gallery
 * callback needs.
 */
#include "features/chat/share/conversation_share_export.h"

#include "features/chat/media/chat_image_error.h"
#include "features/chat/share/conversation_share_card.h"

#include "platform/photo_library_exception.h"
#include "platform/photo_library_image_writer.h"

#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace ConversationShareExport {

QString safeFileName(const QString &name, const QDateTime &now)
{
    static const QRegularExpression kUnsafe(u"[\\\\/:*?\"<>|]+"_s);
    QString safe = name;
    // A whole run becomes one dash: "a/b:?c" gives "a-b-c". A name of nothing but such characters
    // becomes "-", so the dated fallback is for blank names.
    safe.replace(kUnsafe, u"-"_s);
    safe = safe.trimmed();
    if (safe.isEmpty())
        return u"Kestrin-"_s + ConversationShareCard::shortDate(now) + u".png"_s;
    return safe;
}

QString fileNameFor(const ConversationShareData &data, const QDateTime &now)
{
    // The card's own date goes into the name; now matters only to the fallback.
    return safeFileName(data.fileNameStem + u'-' +
                            ConversationShareCard::shortDate(data.createdAt) + u".png"_s,
                        now);
}

QString galleryImageName(const QString &fileName)
{
    return fileName.endsWith(u".png"_s, Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
}

QCoro::Task<std::optional<QString>> save(ConversationShareData data, SaveOptions options)
{
    QCoro::Task<QByteArray> render = ConversationShareCard::generatePng(data, options.http);
    const QByteArray png = co_await std::move(render);
    const QString fileName = fileNameFor(data, QDateTime::currentDateTime());
    if (options.phone) {
        if (!options.writeToGallery)
            throw PhotoLibraryException(PhotoLibraryException::Reason::accessDenied,
                                        u"Photo library access was denied."_s);
        QCoro::Task<QString> write = options.writeToGallery(fileName, png);
        std::optional<QString> reference = co_await std::move(write);
        co_return reference;
    }
    // No picker, a cancelled dialog and an empty path all end as nullopt, not as an error.
    if (!options.pickLocation)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> pick = options.pickLocation(fileName);
    std::optional<QString> path = co_await std::move(pick);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    QSaveFile file(*path);
    // The order matters: commit replaces the target only after every byte was written. Otherwise
    // QSaveFile drops its temporary file and an existing file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        throw ChatImageError(u"Could not write the conversation share image."_s);
    co_return path;
}

QCoro::Task<QString> writeToGallery(const PhotoLibrary *library, QString fileName, QByteArray bytes)
{
    if (!library)
        throw PhotoLibraryException(PhotoLibraryException::Reason::accessDenied,
                                    u"Photo library access was denied."_s);
    // The writer names the file by the real format of the bytes.
    QCoro::Task<> write = writeImageToPhotoLibrary(
        *library, galleryImageName(fileName) + u".png"_s, std::move(bytes));
    co_await std::move(write);
    co_return u"gallery:"_s + fileName;
}

} // namespace ConversationShareExport
