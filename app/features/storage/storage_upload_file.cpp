/*
 * Describes a local file as multipart form fields, whole or as a byte range. The fields carry only
 * the path and the range with an empty bytes member; length() is the one method here that asks the
 * disk.
 */
#include "features/storage/storage_upload_file.h"

#include <QFileInfo>

StorageUploadFile StorageUploadFile::fromPath(const QString &path)
{
    // The name is the text after the last slash: "/tmp/a/b.txt" gives "b.txt".
    return {.displayName = path.section(u'/', -1), .path = path, .mimeType = std::nullopt};
}

qint64 StorageUploadFile::length() const
{
    // A new QFileInfo per call sees the present size; a directory also counts as 0.
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

MultipartForm::File StorageUploadFile::whole(const QString &field,
                                             const QString &fileName,
                                             const QString &contentType) const
{
    return {.field = field,
            .fileName = fileName,
            .contentType = contentType,
            .bytes = {},
            .filePath = path,
            .rangeStart = 0,
            .rangeEnd = -1};
}

MultipartForm::File StorageUploadFile::range(const QString &field,
                                             const QString &fileName,
                                             const QString &contentType,
                                             qint64 start,
                                             qint64 end) const
{
    return {.field = field,
            .fileName = fileName,
            .contentType = contentType,
            .bytes = {},
            .filePath = path,
            .rangeStart = start,
            .rangeEnd = end};
}
