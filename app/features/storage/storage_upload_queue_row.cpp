/*
 * Builds the card's rows from the local queue and, in the Uploads view, the server's sessions.
 * rowsOf adds the queue first and notes its artifact ids, then appends the sessions whose artifact
 * is not among them, so an upload known to both by its artifact shows once.
 */
#include "features/storage/storage_upload_queue_row.h"

#include <QSet>

using namespace Qt::StringLiterals;

StorageUploadQueueRow StorageUploadQueueRow::fromItem(const StorageUploadQueueItem &item,
                                                      const std::optional<QString> &removingId)
{
    // Without a removingId the comparison is false for any id, so no row shows as being removed.
    return {.id = item.id,
            .name = item.name,
            .size = item.size,
            .status = item.status,
            .message = item.message,
            .progress = item.progress,
            .removing = removingId == item.id,
            // A file on its way up cannot be withdrawn.
            .removable = item.status != u"uploading" && item.status != u"processing",
            .sessionId = item.sessionId};
}

QList<StorageUploadQueueRow>
StorageUploadQueueRow::rowsOf(const QList<StorageUploadQueueItem> &queue,
                              const QList<StorageUploadStatus> &statuses,
                              bool uploadsView,
                              const std::optional<QString> &removingId)
{
    QList<StorageUploadQueueRow> rows;
    rows.reserve(queue.size() + (uploadsView ? statuses.size() : 0));
    QSet<QString> queuedArtifacts;
    for (const StorageUploadQueueItem &item : queue) {
        if (item.artifactId)
            queuedArtifacts.insert(*item.artifactId);
        rows.append(fromItem(item, removingId));
    }
    if (!uploadsView)
        return rows;
    for (const StorageUploadStatus &upload : statuses) {
        // With "a1" in the queue and sessions for "a1" and "a2", only the "a2" session adds a row.
        if (queuedArtifacts.contains(upload.artifactId))
            continue;
        // The session's id serves as row id and session id alike. Progress is fixed at 1, so a
        // session in "processing" shows a full bar.
        rows.append({.id = upload.id,
                     .name = upload.filename,
                     .size = upload.bytes,
                     .status = upload.status,
                     .message = upload.reason,
                     .progress = 1,
                     .removing = removingId == upload.id,
                     .removable = true,
                     .sessionId = upload.id});
    }
    return rows;
}
