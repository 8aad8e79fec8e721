#pragma once

#include "core/http/multipart_form.h"

#include <QString>

#include <optional>

// A local file picked for upload. It holds the path only: each request reads the bytes it
// sends from disk when its turn comes, so no file is ever read into memory whole.
struct StorageUploadFile
{
    // The name shown and sent as the upload's title.
    QString displayName;
    QString path;
    // What the picker said of the file's type; the desktop's pickers say nothing.
    std::optional<QString> mimeType;

    // The file at path, named after its last segment.
    static StorageUploadFile fromPath(const QString &path);

    // The length on disk now; 0 when the file is gone.
    qint64 length() const;
    // The form field of the whole file.
    MultipartForm::File
    whole(const QString &field, const QString &fileName, const QString &contentType) const;
    // The form field of the bytes [start, end).
    MultipartForm::File range(const QString &field,
                              const QString &fileName,
                              const QString &contentType,
                              qint64 start,
                              qint64 end) const;

    bool operator==(const StorageUploadFile &) const = default;
};
