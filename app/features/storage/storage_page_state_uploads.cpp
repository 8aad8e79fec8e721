/*
 * Takes picked files through a queue, one upload at a time, and follows them until the server's
 * scan gives a verdict. pickAndUpload appends rows to m_uploadQueue and awaits uploadQueued for
 * each; a file still being scanned keeps its row and gets a detached pollPendingUpload. Rows are
 * found by id or artifact id after every wait, since the queue can change meanwhile. The server's
 * own upload sessions live in m_uploadStatuses, which loadUploadStatuses refreshes and
 * removeUploadItem trims together with the queue. After each co_await the guard is checked before
 * members are used, and the polls and session loads also stop if the organization has changed.
 */
#include "features/storage/storage_page_state.h"

#include "features/storage/storage_service.h"
#include "features/storage/storage_texts.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

// The upload queue, the scan wait and the server's upload sessions.

void StoragePageState::setPickFiles(PickFiles pickFiles)
{
    m_pickFiles = std::move(pickFiles);
}

QCoro::Task<> StoragePageState::pickAndUpload()
{
    // While m_uploading is set a further pick does nothing. The flag stays up through the uploads
    // and both reloads, and is cleared at the very end.
    if (!m_pickFiles || m_uploading)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<QList<StorageUploadFile>> pick = m_pickFiles();
    const QList<StorageUploadFile> files = co_await std::move(pick);
    if (!guard || files.isEmpty())
        co_return;

    // One timestamp for the whole pick; the position keeps the ids apart.
    const QString stamp = QString::number(m_clock.wallTime().toMSecsSinceEpoch() * 1000);
    QList<StorageUploadQueueItem> items;
    for (qsizetype index = 0; index < files.size(); ++index) {
        const StorageUploadFile &file = files.at(index);
        // With a stamp of 5000 and two files the ids are 5000-0 and 5000-1. The name is the part
        // of the path after the last slash, so a/b/c.txt shows as c.txt.
        items.append({.id = stamp + u'-' + QString::number(index),
                      .file = file,
                      .name = file.path.section(u'/', -1),
                      .size = file.length()});
    }
    m_uploading = true;
    replaceUploadQueue(m_uploadQueue + items);
    emitChanged();

    BatchCount count;
    // Walks the local copy and passes on only ids, because m_uploadQueue may lose or gain rows
    // during each upload. The pointer to count stays valid since this coroutine remains suspended
    // until uploadQueued is done.
    for (const StorageUploadQueueItem &item : std::as_const(items)) {
        QCoro::Task<> upload = uploadQueued(item.id, &count);
        co_await std::move(upload);
        if (!guard)
            co_return;
    }

    const StorageTexts texts(m_chinese);
    // With no failures a single message covers the batch, and one pending scan is enough to choose
    // the scanning text. Otherwise both totals are shown: two finished and one failed gives
    // bulkResult(2, 1).
    if (count.failed == 0)
        showMessage(count.scanPending ? texts.fileUploadedScanning() : texts.fileUploaded());
    else
        showMessage(texts.bulkResult(count.completed, count.failed));
    QCoro::Task<> reload = reloadListingAndUsage();
    co_await std::move(reload);
    if (!guard)
        co_return;
    QCoro::Task<> statuses = loadUploadStatuses();
    co_await std::move(statuses);
    if (!guard)
        co_return;
    m_uploading = false;
    emitChanged();
}

QCoro::Task<> StoragePageState::uploadQueued(QString id, BatchCount *count)
{
    const auto queued = std::find_if(
        m_uploadQueue.cbegin(), m_uploadQueue.cend(), [&id](const StorageUploadQueueItem &item) {
            return item.id == id && item.status == u"queued";
        });
    // Removed by the user before its turn: counted as neither done nor failed.
    if (queued == m_uploadQueue.cend())
        co_return;
    // Copied before the update below, which writes to the queue and may detach its storage,
    // leaving the iterator invalid.
    const StorageUploadFile file = queued->file;
    const TaskOwner::Guard guard = m_tasks.guard();
    updateUploadQueueItem(id, u"uploading"_s, 0);

    std::optional<QString> failure;
    try {
        StorageService::UploadProgress progress = [this, guard, id](double value) {
            // A progress of 1 means the transfer is through but the result is not in yet, so the
            // row reads "processing": 0.4 keeps "uploading", 1 switches. The guard is needed
            // because the service may still report after the page is gone.
            if (guard)
                updateUploadQueueItem(id, value >= 1 ? u"processing"_s : u"uploading"_s, value);
        };
        std::optional<QString> noReplacement;
        QCoro::Task<StorageUploadResult> upload =
            m_storage.uploadFile(file, std::move(progress), std::move(noReplacement));
        const StorageUploadResult result = co_await std::move(upload);
        if (!guard)
            co_return;
        ++count->completed;
        count->scanPending = count->scanPending || result.scanPending;
        if (result.scanPending) {
            // The row stays in the queue during the scan. Its artifactId is what the poll later
            // matches on, and its sessionId is what removeUploadItem needs to cancel the session
            // on the server.
            QList<StorageUploadQueueItem> next = m_uploadQueue;
            for (StorageUploadQueueItem &item : next) {
                if (item.id != id)
                    continue;
                item.status = u"pending"_s;
                item.progress = 1;
                item.artifactId = result.artifactId;
                if (result.sessionId)
                    item.sessionId = result.sessionId;
            }
            replaceUploadQueue(std::move(next));
            emitChanged();
            // Detached, so the next file in the batch does not wait for this scan. The current
            // organization goes along so the poll can tell when the user has switched.
            runDetached(pollPendingUpload(result.artifactId, currentOrgId()),
                        u"storage scan poll"_s);
        } else {
            QList<StorageUploadQueueItem> next = m_uploadQueue;
            next.removeIf([&id](const StorageUploadQueueItem &item) { return item.id == id; });
            replaceUploadQueue(std::move(next));
            emitChanged();
        }
        co_return;
    } catch (const ApiRequestException &exception) {
        // Only an API error brings a message worth showing, and it goes through friendlyError
        // below. Other exceptions leave failure empty, which selects the general upload text.
        failure = exception.message();
    } catch (const std::exception &) {
        failure.reset();
    }
    if (!guard)
        co_return;
    ++count->failed;
    const StorageTexts texts(m_chinese);
    updateUploadQueueItem(
        id, u"failed"_s, 1, failure ? friendlyError(*failure) : texts.fileUploadFailed());
}

void StoragePageState::updateUploadQueueItem(const QString &id,
                                             const QString &status,
                                             double progress,
                                             const std::optional<QString> &reason)
{
    // A copy-on-write list: whoever holds the old queue keeps it unchanged, so changing the
    // one item in place is a replacement of the whole for every reader.
    qsizetype index = m_lastUpdatedItem;
    // Progress tends to arrive many times for the same row, so the last index is tried before a
    // search. The id check catches rows that have shifted: if row 0 was removed, index 2 now holds
    // another item or lies past the end, and the search finds the right one.
    if (index >= m_uploadQueue.size() || m_uploadQueue.at(index).id != id) {
        const auto found =
            std::find_if(m_uploadQueue.cbegin(),
                         m_uploadQueue.cend(),
                         [&id](const StorageUploadQueueItem &item) { return item.id == id; });
        // The row may have been removed while its upload was still reporting; the update is then
        // dropped without a signal.
        if (found == m_uploadQueue.cend())
            return;
        index = found - m_uploadQueue.cbegin();
    }
    m_lastUpdatedItem = index;
    StorageUploadQueueItem &item = m_uploadQueue[index];
    item.status = status;
    item.progress = progress;
    // An absent reason keeps the message the row already has; it does not clear it.
    if (reason)
        item.message = reason;
    Q_EMIT uploadQueueItemChanged(index);
    emitChanged();
}

void StoragePageState::replaceUploadQueue(QList<StorageUploadQueueItem> queue)
{
    m_uploadQueue = std::move(queue);
    // The revision counts replacements of the whole queue. A change to one row leaves it alone and
    // is announced by uploadQueueItemChanged instead.
    ++m_uploadQueueRevision;
}

QCoro::Task<> StoragePageState::pollPendingUpload(QString artifactId, std::optional<QString> orgId)
{
    // One poll per artifact: the id stays in the set while a poll runs, and a second call for it
    // returns at once. Each way out must take the id out again, or the artifact could not be
    // polled later.
    if (m_pollingArtifactIds.contains(artifactId))
        co_return;
    m_pollingArtifactIds.insert(artifactId);
    const TaskOwner::Guard guard = m_tasks.guard();
    // Whatever ends the poll, the artifact may be polled again later.
    const auto finish = [this, &guard, &artifactId] {
        if (guard)
            m_pollingArtifactIds.remove(artifactId);
    };
    const StorageTexts texts(m_chinese);
    for (int attempt = 0; attempt < kScanPollAttempts; ++attempt) {
        QCoro::Task<> pause = m_clock.wait(kScanPollInterval, m_tasks.token());
        co_await std::move(pause);
        // Checked after the pause and again after the load, since either wait may outlast the page
        // or the chosen organization.
        if (!guard || currentOrgId() != orgId) {
            finish();
            co_return;
        }
        std::optional<QString> status;
        try {
            QCoro::Task<StorageArtifact> load = m_storage.loadArtifact(artifactId);
            const StorageArtifact artifact = co_await std::move(load);
            if (artifact.version)
                status = artifact.version->status;
        } catch (const ApiRequestException &exception) {
            // A 404 is treated as "no status yet" and leaves status empty, so the loop goes on to
            // its next attempt. Any other API error, also one without a status code, ends the
            // poll.
            if (exception.statusCode() != std::optional<int>(404)) {
                finish();
                co_return;
            }
        } catch (const std::exception &) {
            finish();
            co_return;
        }
        if (!guard || currentOrgId() != orgId) {
            finish();
            co_return;
        }
        // An empty status equals none of the names compared here, so a missing version simply
        // leads to another round.
        if (status == u"ready") {
            QList<StorageUploadQueueItem> next = m_uploadQueue;
            next.removeIf([&artifactId](const StorageUploadQueueItem &item) {
                return item.artifactId == artifactId;
            });
            replaceUploadQueue(std::move(next));
            // The server session for the same artifact goes too, otherwise the finished upload
            // would still be listed from m_uploadStatuses.
            m_uploadStatuses.removeIf([&artifactId](const StorageUploadStatus &upload) {
                return upload.artifactId == artifactId;
            });
            m_pollingArtifactIds.remove(artifactId);
            emitChanged();
            QCoro::Task<> reload = reloadListingAndUsage();
            co_await std::move(reload);
            if (guard)
                showMessage(texts.fileUploaded());
            co_return;
        }
        if (status == u"failed" || status == u"quarantined") {
            QList<StorageUploadQueueItem> next = m_uploadQueue;
            for (StorageUploadQueueItem &item : next) {
                if (item.artifactId != artifactId)
                    continue;
                // The row's status for a quarantined file is "rejected", while message keeps the
                // server's word, so the two cases stay distinguishable.
                item.status = status == u"quarantined" ? u"rejected"_s : u"failed"_s;
                item.message = status;
            }
            replaceUploadQueue(std::move(next));
            m_pollingArtifactIds.remove(artifactId);
            emitChanged();
            showMessage(texts.fileUploadFailed());
            co_return;
        }
    }
    // About ten minutes without a final status: the row stays "Scanning".
    finish();
}

QCoro::Task<> StoragePageState::loadUploadStatuses()
{
    if (!signedIn())
        co_return;
    const std::optional<QString> orgId = currentOrgId();
    const TaskOwner::Guard guard = m_tasks.guard();
    try {
        QCoro::Task<QList<StorageUploadStatus>> load = m_storage.loadUploadStatuses();
        const QList<StorageUploadStatus> statuses = co_await std::move(load);
        // The answer belongs to the organization that was current when the load began; after a
        // switch it is discarded and the old list is left alone.
        if (!guard || currentOrgId() != orgId)
            co_return;
        m_uploadStatuses = statuses;
        // Cancelled before a new timer may start, so loads from different callers do not each
        // leave their own timer running. The timer calls this method again, and the chain ends
        // once no session is pending or another view is open.
        m_uploadStatusTimer.cancel();
        const bool pending =
            std::any_of(statuses.begin(), statuses.end(), [](const StorageUploadStatus &upload) {
                return upload.status == u"pending";
            });
        if (m_view == StorageView::uploads && pending) {
            m_uploadStatusTimer = m_clock.startTimer(kUploadStatusRepoll, [this] {
                runDetached(loadUploadStatuses(), u"storage upload sessions"_s);
            });
        }
        emitChanged();
    } catch (const std::exception &) {
        // Silent: the old list stays and the re-polling ends until the next load.
    }
}

QCoro::Task<>
StoragePageState::removeUploadItem(QString id, std::optional<QString> sessionId, QString status)
{
    // One cancellation runs at a time, and a row that is uploading cannot be removed.
    if (m_removingUploadId || status == u"uploading")
        co_return;
    // A queue row and a server session have different ids, so each list is searched with its own.
    const auto removeRows = [this](const QString &rowId, const QString &statusId) {
        QList<StorageUploadQueueItem> next = m_uploadQueue;
        next.removeIf([&rowId](const StorageUploadQueueItem &item) { return item.id == rowId; });
        replaceUploadQueue(std::move(next));
        m_uploadStatuses.removeIf(
            [&statusId](const StorageUploadStatus &upload) { return upload.id == statusId; });
        emitChanged();
    };
    // Nothing has to be cancelled on the server here, so the row goes at once. For a queued row
    // this is also how an upload is skipped: uploadQueued no longer finds the id when its turn
    // comes.
    if (!sessionId || sessionId->isEmpty() || status == u"queued") {
        removeRows(id, id);
        co_return;
    }
    const TaskOwner::Guard guard = m_tasks.guard();
    m_removingUploadId = id;
    emitChanged();
    bool failed = false;
    try {
        QCoro::Task<> cancel = m_storage.cancelUploadSession(*sessionId);
        co_await std::move(cancel);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!guard)
        co_return;
    m_removingUploadId.reset();
    // The rows are kept when the cancellation fails, so the user can try again.
    if (failed) {
        emitChanged();
        showMessage(StorageTexts(m_chinese).actionFailed());
        co_return;
    }
    removeRows(id, *sessionId);
    // The usage is loaded anew because the cancelled session may have counted towards it.
    runDetached(loadUsage(), u"storage usage"_s);
}

QCoro::Task<> StoragePageState::reloadListingAndUsage()
{
    // A QCoro task starts running when it is created, so the two loads overlap; awaiting them in
    // turn only waits for both to end.
    QCoro::Task<> listing = loadArtifacts();
    QCoro::Task<> usage = loadUsage();
    co_await std::move(listing);
    co_await std::move(usage);
}
