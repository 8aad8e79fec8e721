#pragma once

#include "features/storage/storage_upload_queue_item.h"
#include "features/storage/storage_upload_status.h"

#include <QList>
#include <QString>

#include <optional>

// One row of the upload queue card: a file of the local queue or one of the server's upload
// sessions.
struct StorageUploadQueueRow
{
    // The queue item's id, or the session's.
    QString id;
    QString name;
    qint64 size = 0;
    QString status;
    std::optional<QString> message;
    double progress = 0;
    bool removing = false;
    // Whether the row has a remove button, and what its press removes.
    bool removable = false;
    std::optional<QString> sessionId;

    bool operator==(const StorageUploadQueueRow &) const = default;

    static StorageUploadQueueRow fromItem(const StorageUploadQueueItem &item,
                                          const std::optional<QString> &removingId);
    // The queue's rows in order; in the Uploads view then the server's sessions whose artifact
    // the queue does not already show.
    static QList<StorageUploadQueueRow> rowsOf(const QList<StorageUploadQueueItem> &queue,
                                               const QList<StorageUploadStatus> &statuses,
                                               bool uploadsView,
                                               const std::optional<QString> &removingId);
};
