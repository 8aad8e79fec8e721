#pragma once

#include "core/cancel_token.h"
#include "core/http/http_headers.h"
#include "core/http/http_response.h"
#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Downloaded media on disk, fetched once per key and resumed where an interrupted download
// stopped. Entries never expire; only clear() removes them, so callers put everything that
// changes the content (the account scope, the URL) into the key.
//
// The cache sends nothing itself: every download runs the caller's request operation, which
// gets the extra headers ("range", "if-range") and the cancellation token and must return a
// streamed answer, letting 200, 206 and 416 through.
//
// Failures: FormatException "media_download_empty", "media_download_failed",
// "media_download_range_invalid" or "media_download_incomplete"; an HttpException of kind
// cancel with the message "cache_cleared" when clear() stops a download, or
// TaskOwner::kDestroyedReason when the cache is destroyed under it; anything the request
// operation or the file system throws, unchanged. A failed download keeps its part file for
// the next getFile() of the key.
//
// Single event-loop thread. One download per entry however many callers ask for it.
class MediaFileCache
{
public:
    using RequestOperation = std::function<QCoro::Task<HttpResponse>(
        const HttpHeaders &rangeHeaders, std::shared_ptr<CancelToken> token)>;
    // total is -1 while the full size is unknown.
    using ProgressOperation = std::function<void(qint64 received, qint64 total)>;

    // "vantle-downloads-v1" under the application's cache folder, where the composition root
    // makes the one cache of the application.
    static QString defaultDirectory();

    explicit MediaFileCache(QString directory);
    ~MediaFileCache();
    Q_DISABLE_COPY_MOVE(MediaFileCache)

    const QString &directory() const { return m_directory; }

    // The path of the complete file. A caller that joins a running download of the key
    // shares its result; only the first caller's progress operation is called.
    QCoro::Task<QString>
    getFile(const QString &key, RequestOperation request, ProgressOperation progress = {});
    // The complete file when it is already here; never downloads, never waits.
    QCoro::Task<std::optional<QString>> cachedFile(const QString &key);
    // Bytes of every file in the folder, partial downloads and metadata included.
    QCoro::Task<qint64> sizeInBytes();
    // Stops every download, waits for them to end and deletes the folder. getFile() calls
    // made meanwhile wait for it and then start from an empty folder.
    QCoro::Task<> clear();

    // For tests: runs in the middle of a transfer's preparation, between setting up its part
    // file (emptied when the download starts over) and writing the answer's metadata; what
    // it throws ends the download there, as a crash would.
    void setTransferStartHook(std::function<void()> hook) { m_transferStartHook = std::move(hook); }

private:
    struct Load
    {
        SharedTask<QString> task;
        std::shared_ptr<CancelToken> token;
    };

    QCoro::Task<QString> runLoad(QString hash,
                                 RequestOperation request,
                                 std::shared_ptr<CancelToken> token,
                                 ProgressOperation progress);
    QCoro::Task<> runClear();

    QString m_directory;
    QHash<QString, Load> m_loads;
    SharedTask<void> m_clearing;
    std::function<void()> m_transferStartHook;
    // Coroutines that outlive the cache check its guard before touching it.
    TaskOwner m_tasks;
};
