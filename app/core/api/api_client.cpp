/*
 * Sends requests to the service API as coroutines and turns failures into exceptions. The verbs,
 * byte calls and stream calls all go through call, which packs the options into a function that
 * builds a fresh request; send waits for consent, and sendAttempt runs the request and calls
 * itself again for a repeat. Headers are worked out per attempt from the live session, so a repeat
 * after a refresh carries the new token. The client may be destroyed while a call is suspended, so
 * a guard from m_tasks is tested before members are used again.
 */
#include "core/api/api_client.h"

#include "core/api/api_error_payload.h"
#include "core/api/api_request_exception.h"
#include "core/api/requires_ai_sharing_consent.h"

#include "core/app_exception.h"
#include "core/http/http_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// Codes that turn a 402 answer into ApiBillingRequiredException. A 402 with neither one of these
// nor insufficient_credits ends as the general ApiRequestException.
const QString kBillingCodes[] = {QStringLiteral("balance_required"),
                                 QStringLiteral("billing_required"),
                                 QStringLiteral("insufficient_balance")};

// Makes a missing user or organisation an absent value, which mediaScope then writes as JSON null
// instead of an empty string.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Picks out the one POST that may be repeated after a connection failure: its JSON body must carry
// a clientOperationId that is a string and not blank, so "  " counts as absent. The path is
// compared whole, so one with a query string does not match.
bool isDefaultRoomTurn(const QByteArray &method,
                       const QString &path,
                       const std::optional<HttpBody> &body)
{
    if (method != "POST" || path != u"/api/chat/rooms/default" || !body)
        return false;
    const Json *json = std::get_if<Json>(&*body);
    if (!json || !json->is_object())
        return false;
    const Json *operation = JsonRead::find(*json, "clientOperationId");
    return operation && operation->is_string() &&
           !JsonRead::toString(*operation).trimmed().isEmpty();
}

// A transport failure without an answer, as callers see it.
ApiRequestException networkFailure(const HttpException &failure)
{
    const HttpFailureKind kind = failure.kind();
    // The three timeouts share one message. Any other kind keeps the transport's own text, or a
    // general one if it has none.
    const bool timedOut = kind == HttpFailureKind::connectionTimeout ||
                          kind == HttpFailureKind::sendTimeout ||
                          kind == HttpFailureKind::receiveTimeout;
    const QString message =
        timedOut ? QStringLiteral("Connection timed out")
                 : failure.failureMessage().value_or(QStringLiteral("Network request failed"));
    // Status, body and raw body stay empty; the original failure goes along for callers that need
    // its kind.
    return ApiRequestException(message, {}, {}, {}, failure);
}

QString pathWithoutQuery(const QString &path)
{
    // Keeps what stands before the first question mark, so "/a?b=1" gives "/a".
    return ApiRequestLog::withoutQueries(path).section(u'?', 0, 0);
}

} // namespace

// m_log reads m_config, not the parameter, which has been moved from by then. This relies on
// m_config being declared before m_log in the class.
ApiClient::ApiClient(ApiSession &session,
                     AppConfig config,
                     HttpClient &transport,
                     MediaFileCache *mediaCache,
                     AppClock &clock)
    : m_session(session)
    , m_config(std::move(config))
    , m_transport(transport)
    , m_mediaCache(mediaCache)
    , m_clock(clock)
    , m_log(m_config.environment == AppEnvironment::qa)
{
    // A reference into the transport: these settings change the transport itself, so a second
    // client built on it would replace the base URL of the first.
    HttpClient::BaseOptions &base = m_transport.baseOptions();
    base.baseUrl = m_config.apiBaseUrl;
    base.responseType = HttpResponseType::json;
    base.connectTimeout = kConnectTimeout;
    base.headers.set(QStringLiteral("accept"), QStringLiteral("application/json"));
    m_log.installHooks(m_transport);
}

ApiClient::~ApiClient() = default;

QCoro::Task<HttpResponse> ApiClient::get(const QString &path)
{
    return get(path, Options{});
}

QCoro::Task<HttpResponse> ApiClient::post(const QString &path)
{
    return post(path, Options{});
}

QCoro::Task<HttpResponse> ApiClient::put(const QString &path)
{
    return put(path, Options{});
}

QCoro::Task<HttpResponse> ApiClient::patch(const QString &path)
{
    return patch(path, Options{});
}

QCoro::Task<HttpResponse> ApiClient::deleteResource(const QString &path)
{
    return deleteResource(path, Options{});
}

QCoro::Task<HttpResponse> ApiClient::get(const QString &path, Options options)
{
    // path is only a reference here, but call takes it by value, so the coroutine keeps its own
    // copy while it is suspended. The other verbs rely on the same.
    return call("GET", path, std::move(options), HttpResponseType::json);
}

QCoro::Task<HttpResponse> ApiClient::post(const QString &path, Options options)
{
    return call("POST", path, std::move(options), HttpResponseType::json);
}

QCoro::Task<HttpResponse> ApiClient::put(const QString &path, Options options)
{
    return call("PUT", path, std::move(options), HttpResponseType::json);
}

QCoro::Task<HttpResponse> ApiClient::patch(const QString &path, Options options)
{
    return call("PATCH", path, std::move(options), HttpResponseType::json);
}

// With the binding cleared, a change of user or organisation does not stop a DELETE. Query, body,
// headers, accepted statuses and cancel token still go through.
QCoro::Task<HttpResponse> ApiClient::deleteResource(const QString &path, Options options)
{
    // Only the calls that take these options honour them.
    options.bindToSession = false;
    options.receiveTimeout.reset();
    return call("DELETE", path, std::move(options), HttpResponseType::json);
}

QCoro::Task<HttpResponse> ApiClient::getBytes(const QString &path, Json queryParameters)
{
    return call(
        "GET", path, {.queryParameters = std::move(queryParameters)}, HttpResponseType::bytes);
}

QCoro::Task<HttpResponse> ApiClient::postBytes(const QString &path, Json data)
{
    return call("POST", path, {.data = std::move(data)}, HttpResponseType::bytes);
}

QCoro::Task<HttpResponse> ApiClient::getStream(const QString &path,
                                               Json queryParameters,
                                               std::shared_ptr<CancelToken> cancelToken)
{
    Options options{.queryParameters = std::move(queryParameters),
                    .cancelToken = std::move(cancelToken)};
    options.headers.set(QStringLiteral("accept"), QStringLiteral("text/event-stream"));
    return call("GET", path, std::move(options), HttpResponseType::stream);
}

// Unlike getStream, this sets no accept header; a caller that wants an event stream passes one in
// headers.
QCoro::Task<HttpResponse> ApiClient::postStream(const QString &path,
                                                Json data,
                                                HttpHeaders headers,
                                                std::shared_ptr<CancelToken> cancelToken)
{
    return call("POST",
                path,
                {.data = std::move(data),
                 .headers = std::move(headers),
                 .cancelToken = std::move(cancelToken)},
                HttpResponseType::stream);
}

// Fetches first and touches the disk afterwards, so a refused request creates neither directory
// nor file. The repeats end once the answer has begun: a stream that breaks midway fails the
// download. destination is a reference used after the waits, so the caller's string must live
// until the task ends.
QCoro::Task<>
ApiClient::downloadToFile(const QString &path, const QString &destination, Json queryParameters)
{
    // Named, not temporaries inside co_await: g++ 12 destroys those twice.
    ApiCallOptions options{.queryParameters = std::move(queryParameters)};
    // The file gets the bytes as the server holds them. Qt 6.4's decoder also gives up on a
    // long compressed stream read with back-pressure ("Decompression failed").
    options.headers.set(QStringLiteral("accept-encoding"), QStringLiteral("identity"));
    const QByteArray method = QByteArrayLiteral("GET");
    const HttpResponse response =
        co_await call(method, path, std::move(options), HttpResponseType::stream);
    // A directory that cannot be made shows up as the failed open below.
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // Written beside the destination and renamed over it at the end, so a broken download
    // leaves the file that was there untouched.
    QSaveFile target(destination);
    // The reason is evaluated before the lambda runs, so it still describes the failed step and
    // not the cancelling.
    const auto fail = [&target, &destination](const QString &reason) {
        target.cancelWriting();
        return AppException(QStringLiteral("Cannot write %1: %2").arg(destination, reason));
    };
    if (!target.open(QIODevice::WriteOnly))
        throw fail(target.errorString());
    const std::shared_ptr<HttpStream> stream = response.stream();
    std::optional<HttpException> broken;
    try {
        while (const std::optional<QByteArray> chunk = co_await stream->next()) {
            if (target.write(*chunk) != chunk->size())
                throw fail(target.errorString());
        }
    } catch (const HttpException &error) {
        // A broken stream is reported like a request that got no answer, with the same timeout
        // message.
        broken = error;
    } catch (...) {
        // A failed write also lands here after fail has cancelled the file; cancelling again
        // changes nothing.
        target.cancelWriting();
        throw;
    }
    if (broken) {
        target.cancelWriting();
        throw networkFailure(*broken);
    }
    if (!target.commit())
        throw fail(target.errorString());
}

QCoro::Task<HttpResponse>
ApiClient::call(QByteArray method, QString path, Options options, HttpResponseType type)
{
    // Taken now, before any consent wait, so a switch during the dialog is noticed.
    std::optional<WorkspaceIdentity> boundTo;
    if (options.bindToSession)
        boundTo = workspaceIdentity();
    // Not for the log alone: sendAttempt hands logBody to isDefaultRoomTurn to decide whether a
    // POST may be repeated. Dropping it when logging is off would end that repeat.
    std::optional<HttpBody> logBody;
    std::optional<Json> logQuery;
    if (!std::holds_alternative<std::monostate>(options.data))
        logBody = options.data;
    if (!options.queryParameters.empty())
        logQuery = options.queryParameters;
    // Captures copies of method, path and options, so the moves below leave it whole and it can
    // run once per attempt. It also holds this, so it may run only while the client lives.
    Attempt attempt = [this, method, path, options, type] {
        HttpRequestOptions request = requestOptions(method, path, options.headers);
        request.queryParameters = options.queryParameters;
        // A value: every attempt encodes the body afresh, so a multipart form is whole again.
        request.body = options.data;
        request.responseType = type;
        request.receiveTimeout = options.receiveTimeout;
        request.cancelToken = options.cancelToken;
        request.validateStatus = options.acceptedStatuses;
        return request;
    };
    co_return co_await send(std::move(method),
                            std::move(path),
                            std::move(attempt),
                            std::move(logBody),
                            std::move(logQuery),
                            std::move(boundTo));
}

QCoro::Task<HttpResponse> ApiClient::send(QByteArray method,
                                          QString path,
                                          Attempt attempt,
                                          std::optional<HttpBody> logBody,
                                          std::optional<Json> logQuery,
                                          std::optional<WorkspaceIdentity> boundTo)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    // Asked once per call, since repeats enter sendAttempt directly. If the authorizer throws, the
    // exception passes to the caller and nothing is sent.
    if (requiresAiSharingConsent(method, path) && m_aiSharingAuthorizer) {
        co_await m_aiSharingAuthorizer();
        if (!alive)
            throw ApiRequestException(QStringLiteral("Network request failed"));
    }
    co_return co_await sendAttempt(std::move(method),
                                   std::move(path),
                                   std::move(attempt),
                                   std::move(logBody),
                                   std::move(logQuery),
                                   std::move(boundTo),
                                   false,
                                   false);
}

QCoro::Task<HttpResponse> ApiClient::sendAttempt(QByteArray method,
                                                 QString path,
                                                 Attempt attempt,
                                                 std::optional<HttpBody> logBody,
                                                 std::optional<Json> logQuery,
                                                 std::optional<WorkspaceIdentity> boundTo,
                                                 bool authRetry,
                                                 bool connectionRetry)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    // Tested at the start of each attempt, so a switch during the consent wait, the pause or the
    // refresh is caught too. A refresh that changes only the token passes, because the identity
    // holds just user and organisation.
    if (boundTo && workspaceIdentity() != *boundTo)
        throw ApiRequestException(QStringLiteral("request_scope_changed"));

    // Started anew for each attempt, so the logged time leaves out earlier attempts and the pause.
    const AppClock::TimePoint started = m_clock.monotonicNow();
    const auto elapsedMs = [this, started] {
        return qint64(
            std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.monotonicNow() - started)
                .count());
    };
    // Kept for comparison after a 401. Nothing suspends between this read and attempt(), which
    // reads the session again for the headers, so both see the same token.
    const QString attemptToken = m_session.accessToken();
    m_log.logRequestLifecycle(
        ApiRequestLog::requestLine(method, path, requestContext(logBody, logQuery)));

    // Copied out of the handler because C++ forbids co_await inside a catch block, and both
    // repeats have to wait.
    std::optional<HttpException> failure;
    try {
        HttpResponse response = co_await m_transport.request(attempt());
        // An answer that arrives after the client has gone is still returned; only the log line is
        // skipped.
        if (alive)
            m_log.logRequestLifecycle(
                ApiRequestLog::answerLine(method, path, response.statusCode, elapsedMs()));
        co_return response;
    } catch (const HttpException &error) {
        failure = error;
    }
    if (!alive)
        throw ApiRequestException(QStringLiteral("Network request failed"), {}, {}, {}, failure);
    const qint64 elapsed = elapsedMs();

    // Without a response there is no status to judge. This branch leaves by a repeat or a throw,
    // which lets the code below dereference the response.
    if (!failure->response()) {
        m_log.logRequestLifecycle(ApiRequestLog::networkErrorLine(method, path, elapsed, *failure));
        const HttpFailureKind kind = failure->kind();
        const bool defaultRoomTurn = isDefaultRoomTurn(method, path, logBody);
        // A GET is repeated after a connection error or connection timeout; a default room turn
        // also after a receive timeout, when the server may already have the request. So a GET
        // that hits a receive timeout throws "Connection timed out" at once, and so does a PUT on
        // any of the timeouts.
        const bool repeatable = (method == "GET" || defaultRoomTurn) && !connectionRetry &&
                                (kind == HttpFailureKind::connectionError ||
                                 kind == HttpFailureKind::connectionTimeout ||
                                 (defaultRoomTurn && kind == HttpFailureKind::receiveTimeout));
        if (repeatable) {
            m_log.logRequestLifecycle(ApiRequestLog::connectionRetryLine(method, path));
            // Ends at once when the client goes.
            QCoro::Task<> pause = m_clock.wait(kConnectionRetryDelay, m_tasks.token());
            co_await std::move(pause);
            if (!alive)
                throw ApiRequestException(
                    QStringLiteral("Network request failed"), {}, {}, {}, failure);
            // Each flag is spent once and handed on, so one kind of repeat does not use up the
            // other. A GET that cannot connect and then gets a 401 runs with authRetry and
            // connectionRetry as false/false, false/true and true/true.
            co_return co_await sendAttempt(
                method, path, attempt, logBody, logQuery, boundTo, authRetry, true);
        }
        throw networkFailure(*failure);
    }

    const HttpResponse &answer = *failure->response();
    const int status = answer.statusCode;
    m_log.logRequestLifecycle(
        ApiRequestLog::errorAnswerLine(method, path, status, elapsed, failure->kind()));
    // A body that is not JSON leaves code and message absent: an HTML page with status 502 becomes
    // "Request failed" with that status and the raw bytes.
    const std::optional<Json> body =
        answer.isJson() ? std::optional<Json>(answer.json()) : std::nullopt;
    const QByteArray rawBody = answer.bytes();

    if (status == 401) {
        // A second 401 in the same call skips this block and throws, so a refresh that does not
        // help cannot loop.
        if (!authRetry) {
            const QString current = m_session.accessToken();
            // If A was sent and the session now holds B, the token was renewed while this call
            // waited, and the call repeats without another refresh. An empty or unchanged token
            // leads to refreshSession.
            bool repeat = !current.isEmpty() && current != attemptToken;
            if (!repeat) {
                try {
                    repeat = co_await m_session.refreshSession();
                } catch (const std::exception &) {
                    // A refresh that throws counts as one that failed: the caller gets the login
                    // exception built from the 401, not the refresh error.
                    repeat = false;
                }
                if (!alive)
                    throw ApiLoginRequiredException(
                        QStringLiteral("Login required"), body, rawBody, failure);
            }
            if (repeat) {
                m_log.logRequestLifecycle(ApiRequestLog::authRetryLine(method, path));
                co_return co_await sendAttempt(
                    method, path, attempt, logBody, logQuery, boundTo, true, connectionRetry);
            }
        }
        QString message = QStringLiteral("Login required");
        // Request details join the message only in the QA environment with verbose logging on.
        if (m_config.environment == AppEnvironment::qa && m_config.verboseLogging) {
            message += u" ("_s + QString::fromLatin1(method) + u' ' + pathWithoutQuery(path) +
                       u' ' + requestContext(logBody, logQuery) + u')';
        }
        throw ApiLoginRequiredException(message, body, rawBody, failure);
    }

    const std::optional<QString> code = body ? ApiErrorPayload::errorCode(*body) : std::nullopt;
    // An absent code compares unequal to the literal, so a 402 without a code passes both tests
    // and ends in the general exception.
    if (status == 402 && code == u"insufficient_credits")
        throw ApiInsufficientCreditsException(body, failure);
    if (status == 402 && code && std::ranges::find(kBillingCodes, *code) != std::end(kBillingCodes))
        throw ApiBillingRequiredException(body, failure);
    const std::optional<QString> message = body ? ApiErrorPayload::message(*body) : std::nullopt;
    throw ApiRequestException(
        message.value_or(QStringLiteral("Request failed")), status, body, rawBody, failure);
}

HttpRequestOptions ApiClient::requestOptions(const QByteArray &method,
                                             const QString &path,
                                             const HttpHeaders &callerHeaders) const
{
    HttpRequestOptions options;
    options.method = method;
    // Resolved to judge the origin. An ordinary path or absolute URL is still handed to the
    // transport as the caller wrote it.
    const QUrl target = resolved(path);
    // A network-path reference ("//host/x") names another host, never a path on the API.
    options.path = path.startsWith(u"//") ? target.toString(QUrl::FullyEncoded) : path;
    const bool ownOrigin = isApiOrigin(target);
    HttpHeaders headers =
        ownOrigin ? standardHeaders()
                  : HttpHeaders{{QStringLiteral("x-vantle-client"), QStringLiteral("app")}};
    // The caller's headers are merged over the standard ones and can replace them, on the API's
    // origin even the token. The removal below has to come after this merge, or a caller's own
    // session header would get through to another host.
    headers.merge(callerHeaders);
    if (!ownOrigin) {
        // Session headers never leave the API's origin, not even the caller's own.
        for (const QString &name : HttpClient::sessionHeaderNames())
            headers.remove(name);
    }
    options.headers = std::move(headers);
    return options;
}

// An empty token or organisation adds no header at all, rather than one with an empty value.
HttpHeaders ApiClient::standardHeaders() const
{
    HttpHeaders headers{{QStringLiteral("x-vantle-client"), QStringLiteral("app")}};
    const QString token = m_session.accessToken();
    if (!token.isEmpty())
        headers.set(QStringLiteral("authorization"), u"Bearer "_s + token);
    const QString org = m_session.effectiveOrgId();
    if (!org.isEmpty())
        headers.set(QStringLiteral("x-org-id"), org);
    return headers;
}

HttpHeaders ApiClient::sessionHeaders() const
{
    return standardHeaders();
}

// The port appears only if the base URL spells one out.
QString ApiClient::origin() const
{
    return m_config.apiBaseUrl
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                  QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

QString ApiClient::requestContext(const std::optional<HttpBody> &body,
                                  const std::optional<Json> &query) const
{
    // Leaves before anything is rendered when no one would read it. Otherwise the token and the
    // organisation enter the text only as present or absent, not by value.
    if (!m_log.isEnabled() && !m_config.verboseLogging)
        return {};
    return ApiRequestLog::requestDebugContext(!m_session.accessToken().isEmpty(),
                                              !m_session.effectiveOrgId().isEmpty(),
                                              m_config.apiBaseUrl.toString(),
                                              body ? &*body : nullptr,
                                              query ? &*query : nullptr);
}

// Leaves out the token, which sessionScope includes, so that a refresh does not look like a change
// of account.
ApiClient::WorkspaceIdentity ApiClient::workspaceIdentity() const
{
    return {nonEmpty(m_session.userId()), nonEmpty(m_session.effectiveOrgId())};
}

ApiClient::SessionScope ApiClient::sessionScope() const
{
    return {nonEmpty(m_session.userId()),
            nonEmpty(m_session.accessToken()),
            nonEmpty(m_session.effectiveOrgId())};
}

// Gives the base URL, user and organisation as JSON text, for example [base,"u1",null] for a user
// without an organisation. The quoting keeps neighbouring parts from running together. The token
// is left out, so files cached before a refresh are still found after it.
QString ApiClient::mediaScope() const
{
    const std::optional<QString> user = nonEmpty(m_session.userId());
    const std::optional<QString> org = nonEmpty(m_session.effectiveOrgId());
    const Json scope = Json::array(
        {m_config.apiBaseUrl.toString(), user ? Json(*user) : Json(), org ? Json(*org) : Json()});
    return QString::fromStdString(scope.dump());
}

QString ApiClient::cacheKeyText(const QString &urlOrPath,
                                const HttpHeaders &headers,
                                const QString &cacheKey,
                                const QString &scope) const
{
    // An organisation in the caller's headers can replace the session's, so it is part of the key.
    // Other headers are not: two requests that differ only in those share one cached file.
    const std::optional<QString> org = headers.value(QStringLiteral("x-org-id"));
    const Json key = Json::array({scope, org ? Json(*org) : Json(), urlOrPath, cacheKey});
    return QString::fromStdString(key.dump());
}

QUrl ApiClient::resolved(const QString &urlOrPath) const
{
    const QUrl url(urlOrPath);
    if (!url.isRelative())
        return url;
    // Such a reference has a host but no scheme and takes the scheme of the base URL.
    if (urlOrPath.startsWith(u"//"))
        return m_config.apiBaseUrl.resolved(url);
    // Joined by the request options, not by QUrl::resolved, which would replace a path in the base
    // URL: "/chat" against a base path "/v1" resolves to "/chat".
    HttpRequestOptions options;
    options.path = urlOrPath;
    options.baseUrl = m_config.apiBaseUrl;
    return options.uri();
}

// Decides where the token and organisation are sent, so a looser test would hand them to other
// hosts. Scheme, host and port must all match, and a subdomain is another host. Missing ports are
// filled in first: https without a port equals https on 443, while http on 80 differs by its
// scheme.
bool ApiClient::isApiOrigin(const QUrl &url) const
{
    const QUrl &base = m_config.apiBaseUrl;
    const int defaultPort = base.scheme() == u"https" ? 443 : 80;
    const int urlDefaultPort = url.scheme() == u"https" ? 443 : 80;
    return url.scheme() == base.scheme() &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           url.port(urlDefaultPort) == base.port(defaultPort);
}
