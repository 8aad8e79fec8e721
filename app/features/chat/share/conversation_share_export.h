#pragma once

#include "features/chat/share/conversation_share_data.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class HttpClient;
class PhotoLibrary;

// Saving a conversation share card: to a file the user picks on the desktop, to the photo
// library on a phone.
namespace ConversationShareExport {

// A save dialog for a suggested name; none when cancelled.
using LocationPicker = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;
// Writes a PNG to the photo library; "gallery:" + the name.
using GalleryWriter = std::function<QCoro::Task<QString>(QString fileName, QByteArray png)>;

struct SaveOptions
{
    // Phones write to the photo library; every other platform asks for a file.
    bool phone = false;
    LocationPicker pickLocation;
    GalleryWriter writeToGallery;
    // The plain GETs of an answer image.
    HttpClient *http = nullptr;
};

// Runs of \ / : * ? " < > | become one "-", then trimmed; nothing left gives
// "Kestrin-" + today + ".png".
QString safeFileName(const QString &name, const QDateTime &now);
// The stem, "-", the card's short date and ".png", made safe.
QString fileNameFor(const ConversationShareData &data, const QDateTime &now);
// fileName without a ".png" ending in any case.
QString galleryImageName(const QString &fileName);

// Renders and saves the card; where it went, or none when the dialog was cancelled. The file
// is written through QSaveFile, so a failed write leaves nothing half-written.
QCoro::Task<std::optional<QString>> save(ConversationShareData data, SaveOptions options);

// Asks the library for access ("Photo library access was denied." when refused) and adds the
// PNG under galleryImageName(fileName); "gallery:" + fileName.
QCoro::Task<QString>
writeToGallery(const PhotoLibrary *library, QString fileName, QByteArray bytes);

} // namespace ConversationShareExport
