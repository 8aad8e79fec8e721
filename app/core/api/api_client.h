#pragma once

#include "core/api/api_session.h"

#include "core/app_clock.h"
#include "core/app_config.h"
#include "core/http/api_request_log.h"
#include "core/http/http_client.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class MediaFileCache;

// What a call of the API client may add to its request.
struct ApiCallOptions
{
    Json queryParameters = Json::object();
    HttpBody data;
    HttpHeaders headers;
    HttpRequestOptions::Timeout receiveTimeout;
    std::shared_ptr<CancelToken> cancelToken;
    // Statuses that count as answers; 200 to 299 when unset.
    std::function<bool(int status)> acceptedStatuses;
    // The call fails with "request_scope_changed", sending nothing, when the user or the
    // organisation changes before an attempt.
    bool bindToSession = false;
};

// The one client of the service API. Adds the client marker, the bearer token and the
// organisation to every request for the API's own origin, waits for the AI-sharing consent
// where a request needs it, repeats a request once after a connection failure where that is
// safe and once after a refreshed session, and turns every failure into an
// ApiRequestException (or one of its kinds). At most three attempts per call.
class ApiClient
{
public:
    using ConsentHook = std::function<QCoro::Task<>()>;
    using ProgressOperation = std::function<void(qint64 received, qint64 total)>;

    using Options = ApiCallOptions;

    struct MediaPlayback
    {
        std::optional<QString> cachedFile;
        HttpHeaders headers;
        QUrl uri;
    };

    using WorkspaceIdentity = std::pair<std::optional<QString>, std::optional<QString>>;
    using SessionScope =
        std::tuple<std::optional<QString>, std::optional<QString>, std::optional<QString>>;

    static constexpr std::chrono::milliseconds kConnectTimeout{30'000};
    static constexpr std::chrono::milliseconds kConnectionRetryDelay{300};
    static constexpr std::chrono::milliseconds kMediaReceiveTimeout{300'000};

    // The transport, the cache and the clock (of the pause before a repeat) outlive the
    // client.
    ApiClient(ApiSession &session,
              AppConfig config,
              HttpClient &transport,
              MediaFileCache *mediaCache = nullptr,
              AppClock &clock = AppClock::system());
    ~ApiClient();

    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // Overloads rather than a defaulted Options: g++ 12 destroys a default argument twice when
    // the call is the operand of co_await.
    QCoro::Task<HttpResponse> get(const QString &path);
    QCoro::Task<HttpResponse> get(const QString &path, Options options);
    QCoro::Task<HttpResponse> post(const QString &path);
    QCoro::Task<HttpResponse> post(const QString &path, Options options);
    QCoro::Task<HttpResponse> put(const QString &path);
    QCoro::Task<HttpResponse> put(const QString &path, Options options);
    QCoro::Task<HttpResponse> patch(const QString &path);
    QCoro::Task<HttpResponse> patch(const QString &path, Options options);
    QCoro::Task<HttpResponse> deleteResource(const QString &path);
    QCoro::Task<HttpResponse> deleteResource(const QString &path, Options options);
    QCoro::Task<HttpResponse> getBytes(const QString &path, Json queryParameters = Json::object());
    QCoro::Task<HttpResponse> postBytes(const QString &path, Json data);
    // "accept: text/event-stream"; the body arrives as a stream.
    QCoro::Task<HttpResponse> getStream(const QString &path,
                                        Json queryParameters = Json::object(),
                                        std::shared_ptr<CancelToken> cancelToken = {});
    QCoro::Task<HttpResponse> postStream(const QString &path,
                                         Json data,
                                         HttpHeaders headers = {},
                                         std::shared_ptr<CancelToken> cancelToken = {});
    // Writes the answer to destination (through a ".part" file moved into place).
    QCoro::Task<> downloadToFile(const QString &path,
                                 const QString &destination,
                                 Json queryParameters = Json::object());
    // Fetches through the media cache (once per account scope, URL and key) and copies the
    // cached file to destination.
    QCoro::Task<> downloadCachedToFile(const QString &urlOrPath,
                                       const QString &destination,
                                       const QString &cacheKey,
                                       HttpHeaders headers = {},
                                       ProgressOperation onReceiveProgress = {});
    // The same fetch, for players of local files: the cached file itself, neither copied nor,
    // once cached, downloaded again. It stays the cache's: read it, never move or change it.
    QCoro::Task<QString> cachedMediaFile(const QString &urlOrPath,
                                         const QString &cacheKey,
                                         HttpHeaders headers = {},
                                         ProgressOperation onReceiveProgress = {});
    // For players that fetch the media themselves: the cached file if any, the headers to
    // send and the absolute URI.
    QCoro::Task<MediaPlayback>
    mediaPlayback(const QString &urlOrPath, const QString &cacheKey, HttpHeaders headers = {});
    // A streamed GET of the record's URI for a player that reads as it plays: the range (none
    // for the whole file) goes along, the status is 200, 206 or 416 and the body arrives as
    // it is read. The record's headers go only where the client's own rule lets them.
    QCoro::Task<HttpResponse> mediaRange(const MediaPlayback &record,
                                         const QString &range,
                                         std::shared_ptr<CancelToken> cancelToken);

    // Awaited before every request that needs the AI-sharing consent; it throws when the
    // request may not be sent.
    void setAiSharingAuthorizer(ConsentHook authorizer)
    {
        m_aiSharingAuthorizer = std::move(authorizer);
    }

    // The client marker, bearer token and organisation, for requests sent outside this client.
    HttpHeaders sessionHeaders() const;
    // "scheme://host:port" of the API base URL.
    QString origin() const;
    SessionScope sessionScope() const;
    // The user and the organisation, what a session-bound request is bound to.
    WorkspaceIdentity workspaceIdentity() const;
    const AppConfig &config() const { return m_config; }

private:
    using Attempt = std::function<HttpRequestOptions()>;

    QCoro::Task<HttpResponse> send(QByteArray method,
                                   QString path,
                                   Attempt attempt,
                                   std::optional<HttpBody> logBody,
                                   std::optional<Json> logQuery,
                                   std::optional<WorkspaceIdentity> boundTo);
    QCoro::Task<HttpResponse> sendAttempt(QByteArray method,
                                          QString path,
                                          Attempt attempt,
                                          std::optional<HttpBody> logBody,
                                          std::optional<Json> logQuery,
                                          std::optional<WorkspaceIdentity> boundTo,
                                          bool authRetry,
                                          bool connectionRetry);
    QCoro::Task<HttpResponse>
    call(QByteArray method, QString path, Options options, HttpResponseType type);

    HttpRequestOptions requestOptions(const QByteArray &method,
                                      const QString &path,
                                      const HttpHeaders &callerHeaders) const;
    HttpHeaders standardHeaders() const;
    QString requestContext(const std::optional<HttpBody> &body,
                           const std::optional<Json> &query) const;
    QString mediaScope() const;
    // What both downloads share: the key, the scope check and the cache's file.
    QCoro::Task<QString> fetchCachedMedia(QString urlOrPath,
                                          QString cacheKey,
                                          HttpHeaders headers,
                                          ProgressOperation onReceiveProgress);
    QString cacheKeyText(const QString &urlOrPath,
                         const HttpHeaders &headers,
                         const QString &cacheKey,
                         const QString &mediaScope) const;
    // The URL or path as an absolute URL on the API or elsewhere.
    QUrl resolved(const QString &urlOrPath) const;
    bool isApiOrigin(const QUrl &url) const;
    MediaFileCache &mediaCache() const;

    ApiSession &m_session;
    AppConfig m_config;
    HttpClient &m_transport;
    MediaFileCache *m_mediaCache;
    AppClock &m_clock;
    ApiRequestLog m_log;
    ConsentHook m_aiSharingAuthorizer;
    TaskOwner m_tasks;
};
