#include "core/auth/hosted_auth_client.h"

#include "core/auth/auth_session_store.h"
#include "core/auth/hosted_auth_exception.h"
#include "core/auth/hosted_auth_pkce.h"

#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "core/http/http_client.h"
#include "core/http/retry_after.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QUrlQuery>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

// A coroutine of the client resumes after an await only to find it destroyed when the
// application shuts down mid-request.
void ensureAlive(const QPointer<HostedAuthClient> &self)
{
    if (!self)
        throw HostedAuthException(u"The authentication client was closed."_s);
}

QString percentEncoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// g++ 12 fails on string literals inside a co_await expression ("array used as initializer").
const QByteArray kPost = QByteArrayLiteral("POST");

// The service writes the query of a redirect form-encoded, with "+" for a space.
QString formValue(const QUrlQuery &query, const QString &key)
{
    QString encoded = query.queryItemValue(key, QUrl::FullyEncoded);
    encoded.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(encoded.toLatin1());
}

void withCaptcha(Json &body, const std::optional<QString> &captchaToken)
{
    if (captchaToken && !captchaToken->isEmpty())
        body["gotrue_meta_security"] = {{"captcha_token", *captchaToken}};
}

} // namespace

HostedAuthClient::HostedAuthClient(QUrl serviceUrl,
                                   QString publicKey,
                                   AuthSessionStore &store,
                                   HttpClient &http,
                                   AppClock &clock,
                                   QObject *parent)
    : QObject(parent)
    , m_authUrl(serviceUrl.toString(QUrl::StripTrailingSlash) + u"/auth/v1"_s)
    , m_publicKey(std::move(publicKey))
    , m_store(store)
    , m_http(http)
    , m_clock(clock)
    , m_nextRetryDelay(m_timing.firstRetryDelay)
{}

HostedAuthClient::~HostedAuthClient() = default;

void HostedAuthClient::setTiming(const Timing &timing)
{
    m_timing = timing;
    m_nextRetryDelay = timing.firstRetryDelay;
}

QCoro::Task<> HostedAuthClient::initialize()
{
    QPointer self(this);
    co_await m_store.initialize();
    ensureAlive(self);
    const std::optional<QString> stored = co_await m_store.accessToken();
    ensureAlive(self);

    std::optional<HostedAuthSession> restored;
    if (stored) {
        if (const std::optional<Json> json = parseJson(stored->toUtf8()); json && json->is_object())
            restored = HostedAuthSession::fromJson(*json);
        if (!restored || !restored->hasTokens()) {
            debugPrint(u"[auth] The stored session is unreadable and is discarded."_s);
            restored.reset();
            co_await m_store.removePersistedSession();
            ensureAlive(self);
        }
    }
    if (restored) {
        ++m_generation;
        m_session = restored;
        clearBackOff();
        const qint64 marginSeconds = m_timing.refreshMargin.count() / 1000;
        if (restored->isExpired(nowMs() / 1000, marginSeconds)) {
            try {
                co_await refreshSession();
            } catch (const std::exception &) {
                // A rejection has ended the session; any other failure kept it and scheduled
                // the next attempt.
            }
            ensureAlive(self);
        } else {
            scheduleRefresh();
        }
    }
    Q_EMIT authStateChanged(HostedAuthEvent::initialSession, m_session);
}

QCoro::Task<HostedAuthSession> HostedAuthClient::signInWithPassword(
    QString email, QString password, std::optional<QString> captchaToken)
{
    Json body = {{"email", email}, {"password", password}};
    withCaptcha(body, captchaToken);
    HostedAuthSession session = co_await tokenGrant(u"password"_s, std::move(body));
    co_await adopt(session, HostedAuthEvent::signedIn);
    co_return session;
}

QCoro::Task<std::optional<HostedAuthSession>> HostedAuthClient::signUp(
    QString email, QString password, Json data, std::optional<QString> captchaToken)
{
    QPointer self(this);
    Json body = {{"email", email},
                 {"password", password},
                 {"data", data.is_object() ? std::move(data) : Json::object()}};
    withCaptcha(body, captchaToken);
    const Json answer = co_await send(kPost, u"/signup"_s, Json::object(), std::move(body));
    ensureAlive(self);
    // While the address waits for confirmation the answer is the new user alone.
    if (answer.is_object() && !answer.contains("access_token"))
        co_return std::nullopt;
    HostedAuthSession session = sessionFromAnswer(answer);
    co_await adopt(session, HostedAuthEvent::signedIn);
    co_return session;
}

QCoro::Task<HostedAuthSession> HostedAuthClient::refreshSession()
{
    const bool inFlight = m_refreshFlight.isValid() && !m_refreshFlight.isFinished();
    // The service failed a moment ago and its retry waits on the timer: asking again before
    // then only adds to the load of a service that is already failing.
    if (!inFlight && m_backOffFailure && m_clock.monotonicNow() < m_backOffUntil)
        throw *m_backOffFailure;
    co_return co_await joinRefreshFlight();
}

QCoro::Task<HostedAuthSession> HostedAuthClient::joinRefreshFlight()
{
    if (!m_refreshFlight.isValid() || m_refreshFlight.isFinished())
        m_refreshFlight = SharedTask<HostedAuthSession>(runRefresh());
    const SharedTask<HostedAuthSession> flight = m_refreshFlight;
    co_return co_await flight;
}

QCoro::Task<> HostedAuthClient::signOut()
{
    QPointer self(this);
    std::optional<QString> accessToken;
    if (m_session)
        accessToken = m_session->accessToken;
    clearLocalSession();

    std::exception_ptr storeFailure;
    try {
        co_await m_store.removePersistedSession();
    } catch (...) {
        storeFailure = std::current_exception();
    }
    if (self)
        Q_EMIT authStateChanged(HostedAuthEvent::signedOut, std::nullopt);

    // The local session is gone whatever the service says; its failure is only worth a line.
    if (self && accessToken) {
        const Json scope = {{"scope", "global"}};
        try {
            co_await send(kPost, u"/logout"_s, scope, {}, *accessToken);
        } catch (const std::exception &error) {
            debugPrint(
                u"[auth] The sign-out request failed: %1"_s.arg(QString::fromUtf8(error.what())));
        }
    }
    if (storeFailure)
        std::rethrow_exception(storeFailure);
}

QUrl HostedAuthClient::oauthSignInUrl(const QString &provider,
                                      const QString &redirectTo,
                                      const QString &scopes)
{
    const QString verifier = HostedAuthPkce::newVerifier();
    m_codeVerifier = verifier;

    QStringList query{u"provider="_s + percentEncoded(provider)};
    if (!redirectTo.isEmpty())
        query.append(u"redirect_to="_s + percentEncoded(redirectTo));
    if (!scopes.isEmpty())
        query.append(u"scopes="_s + percentEncoded(scopes));
    query.append(u"code_challenge="_s + HostedAuthPkce::challengeFor(verifier));
    query.append(u"code_challenge_method=s256"_s);

    QUrl url(m_authUrl + u"/authorize"_s);
    url.setQuery(query.join(u'&'), QUrl::StrictMode);
    return url;
}

QCoro::Task<HostedAuthSession> HostedAuthClient::exchangeCodeForSession(QUrl callbackUrl)
{
    // Whatever the callback holds, this sign-in is over.
    const std::optional<QString> verifier = std::exchange(m_codeVerifier, std::nullopt);

    const QUrlQuery query(callbackUrl);
    // A failed provider sign-in may come back in the fragment instead of the query.
    const QUrlQuery fragment(callbackUrl.fragment(QUrl::FullyEncoded));
    for (const QUrlQuery &part : {query, fragment}) {
        const QString error = formValue(part, u"error"_s);
        const QString description = formValue(part, u"error_description"_s);
        if (error.isEmpty() && description.isEmpty())
            continue;
        const QString code = formValue(part, u"error_code"_s);
        throw HostedAuthException(
            description.isEmpty() ? error : description, {}, code.isEmpty() ? error : code);
    }

    const QString code = query.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    if (code.isEmpty())
        throw HostedAuthException(u"The sign-in callback carries no authorization code."_s);
    if (!verifier)
        throw HostedAuthException(u"No sign-in is waiting for this callback."_s);

    Json body = {{"auth_code", code}, {"code_verifier", *verifier}};
    HostedAuthSession session = co_await tokenGrant(u"pkce"_s, std::move(body));
    co_await adopt(session, HostedAuthEvent::signedIn);
    co_return session;
}

QCoro::Task<Json> HostedAuthClient::send(QByteArray method,
                                         QString endpoint,
                                         Json query,
                                         HttpBody body,
                                         std::optional<QString> userToken)
{
    HttpRequestOptions options;
    options.method = std::move(method);
    options.path = m_authUrl + endpoint;
    options.queryParameters = std::move(query);
    options.headers.set(u"apikey"_s, m_publicKey);
    // The service wants a bearer on every call: the public key where no user token applies.
    options.headers.set(u"authorization"_s, u"Bearer "_s + userToken.value_or(m_publicKey));
    options.body = std::move(body);
    options.responseType = HttpResponseType::json;
    options.connectTimeout = m_timing.requestTimeout;
    options.receiveTimeout = m_timing.requestTimeout;
    // Bodies carry passwords and refresh tokens, and the key goes in a header: none of them
    // may follow a redirect to another origin.
    options.followsRedirectsToOtherOrigins = false;

    std::optional<HttpResponse> response;
    try {
        response = co_await m_http.request(std::move(options));
    } catch (const HttpException &failure) {
        throw HostedAuthException::fromHttpFailure(failure);
    }
    co_return response->json();
}

QCoro::Task<HostedAuthSession> HostedAuthClient::tokenGrant(QString grantType, Json body)
{
    QPointer self(this);
    const Json query = {{"grant_type", grantType}};
    const Json answer = co_await send(kPost, u"/token"_s, query, std::move(body));
    ensureAlive(self);
    co_return sessionFromAnswer(answer);
}

HostedAuthSession HostedAuthClient::sessionFromAnswer(const Json &answer) const
{
    if (!answer.is_object())
        throw HostedAuthException::notJson(std::nullopt);
    HostedAuthSession session = HostedAuthSession::fromJson(answer);
    if (!session.hasTokens())
        throw HostedAuthException(u"The authentication service's answer holds no session."_s);
    if (session.expiresAt <= 0 && session.expiresIn > 0)
        session.expiresAt = nowMs() / 1000 + session.expiresIn;
    return session;
}

QCoro::Task<> HostedAuthClient::adopt(HostedAuthSession session, HostedAuthEvent event)
{
    QPointer self(this);
    ++m_generation;
    m_session = session;
    clearBackOff();
    scheduleRefresh();
    const quint64 generation = m_generation;
    try {
        co_await m_store.persistSession(QString::fromUtf8(toJsonBytes(session.toJson())));
    } catch (...) {
        // A sign-in that cannot be kept is no sign-in: held in memory, its next refresh would
        // sign the user in behind the failure they were shown.
        if (self && event == HostedAuthEvent::signedIn && generation == m_generation)
            clearLocalSession();
        throw;
    }
    ensureAlive(self);
    Q_EMIT authStateChanged(event, session);
}

QCoro::Task<HostedAuthSession> HostedAuthClient::runRefresh()
{
    if (!m_session)
        throw HostedAuthException(u"No signed-in session to refresh."_s);
    QPointer self(this);
    const quint64 generation = m_generation;
    const HostedAuthUser previousUser = m_session->user;

    std::optional<HostedAuthSession> refreshed;
    std::optional<HostedAuthException> failure;
    try {
        Json body = {{"refresh_token", m_session->refreshToken}};
        refreshed = co_await tokenGrant(u"refresh_token"_s, std::move(body));
    } catch (const HostedAuthException &error) {
        failure = error;
    }
    ensureAlive(self);
    // Signed out or signed in anew meanwhile: this answer belongs to a session that is gone.
    if (generation != m_generation)
        throw HostedAuthException(u"The session changed while it was being refreshed."_s);
    if (failure) {
        if (failure->rejectsSession()) {
            debugPrint(u"[auth] The service refused the refresh token; the session ends: %1"_s.arg(
                failure->message()));
            co_await endRejectedSession();
        } else {
            scheduleRetry(*failure);
        }
        throw *failure;
    }

    // Stored before the flight ends, so the next refresh starts from the rotated token.
    co_await adopt(*refreshed, HostedAuthEvent::tokenRefreshed);
    if (self && refreshed->user != previousUser)
        Q_EMIT authStateChanged(HostedAuthEvent::userUpdated, *refreshed);
    co_return *refreshed;
}

QCoro::Task<> HostedAuthClient::endRejectedSession()
{
    QPointer self(this);
    clearLocalSession();
    try {
        co_await m_store.removePersistedSession();
    } catch (const std::exception &error) {
        debugPrint(u"[auth] Could not remove the stored session: %1"_s.arg(
            QString::fromUtf8(error.what())));
    }
    if (self)
        Q_EMIT authStateChanged(HostedAuthEvent::signedOut, std::nullopt);
}

QCoro::Task<> HostedAuthClient::refreshInBackground()
{
    try {
        // The scheduled retry itself: the back-off it waited out no longer applies.
        co_await joinRefreshFlight();
    } catch (const std::exception &) {
        // Printed where it failed, and the next attempt is already scheduled.
    }
}

void HostedAuthClient::clearLocalSession()
{
    ++m_generation;
    m_session.reset();
    m_refreshTimer.cancel();
    clearBackOff();
}

void HostedAuthClient::clearBackOff()
{
    m_nextRetryDelay = m_timing.firstRetryDelay;
    m_backOffFailure.reset();
    m_backOffUntil = {};
}

void HostedAuthClient::scheduleRefresh()
{
    if (!m_session) {
        m_refreshTimer.cancel();
        return;
    }
    const qint64 due = m_session->expiresAt * 1000 - m_timing.refreshMargin.count() - nowMs();
    const qint64 delay = std::clamp<qint64>(due, m_timing.minimumRefreshDelay.count(), INT_MAX);
    startRefreshTimer(std::chrono::milliseconds(delay));
}

void HostedAuthClient::scheduleRetry(const HostedAuthException &failure)
{
    std::chrono::milliseconds delay = std::min(m_nextRetryDelay, m_timing.maxRetryDelay);
    // The service's own word on when to come back holds when it is later than the back-off,
    // and the doubling goes on from there.
    if (failure.retryAfter()) {
        if (const auto asked = retryAfterDelay(*failure.retryAfter(), m_clock.wallTime()))
            delay = std::clamp(*asked, delay, std::chrono::milliseconds(INT_MAX));
    }
    m_nextRetryDelay = std::min(delay * 2, m_timing.maxRetryDelay);
    m_backOffFailure = failure;
    m_backOffUntil = m_clock.monotonicNow() + delay;
    debugPrint(u"[auth] The session refresh failed; next attempt in %1 ms: %2"_s.arg(
        QString::number(delay.count()), failure.message()));
    startRefreshTimer(delay);
}

void HostedAuthClient::startRefreshTimer(std::chrono::milliseconds delay)
{
    // The handle is this client's: a refresh never starts after it is gone.
    m_refreshTimer = m_clock.startTimer(
        delay, [this] { runDetached(refreshInBackground(), u"auth session refresh"_s); });
}
