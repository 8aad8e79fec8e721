#pragma once

#include "features/storage/storage_upload_file.h"

#include <QString>

#include <optional>

// One file of the page's upload queue. A value: every change replaces the item with a
// changed copy.
//
// status: "queued" → "uploading" → "processing" → "pending" (the scan runs) → gone; or
// "failed" / "rejected" with a message, until the user removes the row.
struct StorageUploadQueueItem
{
    // The pick's time in microseconds, "-", and the file's place in the pick.
    QString id;
    StorageUploadFile file;
    QString name;
    qint64 size = 0;
    double progress = 0;
    QString status = QStringLiteral("queued");
    std::optional<QString> message;
    std::optional<QString> artifactId;
    // The server's session of an upload in parts.
    std::optional<QString> sessionId;

    bool operator==(const StorageUploadQueueItem &) const = default;
};
