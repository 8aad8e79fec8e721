// The API client's downloads through the media cache.
#include "core/api/api_client.h"

#include "core/api/api_request_exception.h"

#include "core/app_exception.h"
#include "core/http/http_stream.h"
#include "core/media/media_file_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Named: g++ 12 destroys twice a temporary converted inside a co_await expression.
const QByteArray kGet = QByteArrayLiteral("GET");

// 206 is a partial answer and 200 the whole file from a server that ignores the range. 416 is let
// through so that a range past the end reaches the cache or the player as an answer, not as an
// exception.
bool isMediaStatus(int status)
{
    return status == 200 || status == 206 || status == 416;
}

// Raised when the client has gone, or the user or organisation has changed, while a media call was
// waiting.
ApiRequestException scopeChanged()
{
    return ApiRequestException(QStringLiteral("download_scope_changed"));
}

// Writes the copy beside destination and renames it into place, so a copy that fails (a
// full disk) leaves whatever file was there as it was.
void saveCopy(const QString &cached, const QString &destination)
{
    QFile source(cached);
    if (!source.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Cannot read %1: %2").arg(cached, source.errorString()));
    QSaveFile target(destination);
    const auto fail = [&target, &destination](const QString &reason) {
        target.cancelWriting();
        return AppException(
            QStringLiteral("Cannot copy the download to %1: %2").arg(destination, reason));
    };
    if (!target.open(QIODevice::WriteOnly))
        throw fail(target.errorString());
    // Copied in pieces of 1 MiB, so a large file is not held in memory: 2.5 MiB takes two full
    // reads and one of half that size. An empty source skips the loop and gives an empty copy.
    constexpr qint64 kChunk = 1024 * 1024;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        // atEnd promised more data, so an empty read is an error; without this test the loop could
        // spin for ever.
        if (chunk.isEmpty())
            throw fail(source.errorString());
        if (target.write(chunk) != chunk.size())
            throw fail(target.errorString());
    }
    if (!target.commit())
        throw fail(target.errorString());
}

} // namespace

// The constructor accepts a null cache; such a client works until a media call needs the cache and
// gets this exception.
MediaFileCache &ApiClient::mediaCache() const
{
    if (!m_mediaCache)
        throw ApiRequestException(QStringLiteral("media_cache_unavailable"));
    return *m_mediaCache;
}

QCoro::Task<QString> ApiClient::fetchCachedMedia(QString urlOrPath,
                                                 QString cacheKey,
                                                 HttpHeaders headers,
                                                 ProgressOperation onReceiveProgress)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    // Fixed at the start and compared again after each wait, so that one account's file is not
    // handed to another.
    const QString scope = mediaScope();
    const QString key = cacheKeyText(urlOrPath, headers, cacheKey, scope);
    MediaFileCache::RequestOperation request =
        [this, alive, scope, urlOrPath, headers](
            const HttpHeaders &rangeHeaders,
            std::shared_ptr<CancelToken> token) -> QCoro::Task<HttpResponse> {
        // The cache runs this later, so the state is checked again before sending. The guard comes
        // first because mediaScope reads members of the client.
        if (!alive || mediaScope() != scope)
            throw scopeChanged();
        ApiCallOptions options{.receiveTimeout = kMediaReceiveTimeout,
                               .cancelToken = std::move(token),
                               .acceptedStatuses = isMediaStatus};
        options.headers = headers;
        // Merged last, so the cache's range replaces one in the caller's headers.
        options.headers.merge(rangeHeaders);
        co_return co_await call(kGet, urlOrPath, std::move(options), HttpResponseType::stream);
    };
    const QString cached =
        co_await mediaCache().getFile(key, std::move(request), std::move(onReceiveProgress));
    // The fetch may have taken long: a file that arrives after a switch of account is refused
    // here, even though it was fetched without error.
    if (!alive || mediaScope() != scope)
        throw scopeChanged();
    co_return cached;
}

QCoro::Task<> ApiClient::downloadCachedToFile(const QString &urlOrPath,
                                              const QString &destination,
                                              const QString &cacheKey,
                                              HttpHeaders headers,
                                              ProgressOperation onReceiveProgress)
{
    QCoro::Task<QString> fetch =
        fetchCachedMedia(urlOrPath, cacheKey, std::move(headers), std::move(onReceiveProgress));
    const QString cached = co_await std::move(fetch);
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // The destination may be the cached file itself, and then there is nothing to copy. Absolute
    // paths are compared, so a relative spelling of the same path matches too.
    if (QFileInfo(destination).absoluteFilePath() == QFileInfo(cached).absoluteFilePath())
        co_return;
    saveCopy(cached, destination);
}

QCoro::Task<QString> ApiClient::cachedMediaFile(const QString &urlOrPath,
                                                const QString &cacheKey,
                                                HttpHeaders headers,
                                                ProgressOperation onReceiveProgress)
{
    QCoro::Task<QString> fetch =
        fetchCachedMedia(urlOrPath, cacheKey, std::move(headers), std::move(onReceiveProgress));
    QString cached = co_await std::move(fetch);
    co_return cached;
}

QCoro::Task<ApiClient::MediaPlayback>
ApiClient::mediaPlayback(const QString &urlOrPath, const QString &cacheKey, HttpHeaders headers)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    const QString scope = mediaScope();
    const QString key = cacheKeyText(urlOrPath, headers, cacheKey, scope);
    const std::optional<QString> cached = co_await mediaCache().cachedFile(key);
    if (!alive || mediaScope() != scope)
        throw scopeChanged();

    if (!cached) {
        // The probe runs the repeat and refresh rules, so the player gets live headers.
        ApiCallOptions probe{.receiveTimeout = kMediaReceiveTimeout};
        probe.headers = headers;
        // Asks for a single byte to keep the probe small. The accepted statuses stay at their
        // default, so a 416 fails here, unlike in mediaRange.
        probe.headers.set(QStringLiteral("range"), QStringLiteral("bytes=0-0"));
        const HttpResponse response =
            co_await call(kGet, urlOrPath, std::move(probe), HttpResponseType::stream);
        // Only the status mattered. A server that ignores the range would otherwise go on sending
        // the whole file.
        if (const std::shared_ptr<HttpStream> stream = response.stream())
            stream->cancel();
        if (!alive || mediaScope() != scope)
            throw scopeChanged();
    }
    // The headers are built after the probe, so they hold a token it may have refreshed. The
    // probe's range is not among them, as it was set on a copy. For a URI outside the API's
    // origin, requestOptions has removed the session headers.
    co_return MediaPlayback{
        cached, requestOptions("GET", urlOrPath, headers).headers, resolved(urlOrPath)};
}

QCoro::Task<HttpResponse> ApiClient::mediaRange(const MediaPlayback &record,
                                                const QString &range,
                                                std::shared_ptr<CancelToken> cancelToken)
{
    ApiCallOptions options{.receiveTimeout = kMediaReceiveTimeout,
                           .cancelToken = std::move(cancelToken),
                           .acceptedStatuses = isMediaStatus};
    // An x-org-id in the record stays and takes precedence over the session's current
    // organisation.
    options.headers = record.headers;
    // The client adds the live token itself, so a refresh after a 401 is not undone by the
    // record's older one.
    options.headers.remove(QStringLiteral("authorization"));
    options.headers.set(QStringLiteral("accept"), QStringLiteral("*/*"));
    // The player counts the bytes the server holds.
    options.headers.set(QStringLiteral("accept-encoding"), QStringLiteral("identity"));
    // A range left in the record's headers would give a player that wants the whole file only a
    // part of it.
    if (range.isEmpty())
        options.headers.remove(QStringLiteral("range"));
    else
        options.headers.set(QStringLiteral("range"), range);
    // The URI is absolute, so it is used as it stands, and requestOptions judges its origin again
    // before adding the live token.
    QCoro::Task<HttpResponse> request = call(kGet,
                                             record.uri.toString(QUrl::FullyEncoded),
                                             std::move(options),
                                             HttpResponseType::stream);
    co_return co_await std::move(request);
}
