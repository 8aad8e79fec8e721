#pragma once

#include <QString>

#include <optional>

// How the image studio names and types the images it saves and uploads.
namespace ImageStudio {

// Whether the image at url can be fetched for saving: an inline image, a service path or an
// http(s) address.
bool canSaveStudioImage(const QString &url);

// A file name with an image extension, from the first non-blank of preferredName, the storage
// key's last part and the URL's last path segment; "kestrin-image" without one. Characters a
// file system refuses become "-".
QString studioImageFilename(const QString &url,
                            const std::optional<QString> &storageKey = std::nullopt,
                            const std::optional<QString> &mimeType = std::nullopt,
                            const std::optional<QString> &preferredName = std::nullopt);

// The picker's media type when it names an image, else the one the name's extension gives.
QString imageMimeType(const QString &fileName, const std::optional<QString> &pickerType);

} // namespace ImageStudio
