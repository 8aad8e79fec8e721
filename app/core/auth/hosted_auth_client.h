#pragma once

#include "core/auth/hosted_auth_event.h"
#include "core/auth/hosted_auth_exception.h"
#include "core/auth/hosted_auth_session.h"

#include "core/app_clock.h"
#include "core/http/http_request_options.h"
#include "core/json.h"
#include "core/shared_task.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class AuthSessionStore;
class HttpClient;

// The client of the hosted authentication service's REST API ("<service URL>/auth/v1/...").
//
// It holds the one current session, keeps it in the session store and refreshes it a little
// before it expires. Refreshes run in a single flight: the automatic one and every
// refreshSession() share one request, and the rotated refresh token is stored before another
// refresh can start, so a refresh token is never sent twice. A refresh that fails for a
// transient reason keeps the session and is tried again with a bounded back-off (or later, when
// a 429 or 503 names a Retry-After); until that retry, refreshSession() fails at once with the
// last failure instead of asking the service again, so callers that meet a 401 every few
// seconds do not hammer a failing service. Only the service's rejection of the refresh token
// ends the session.
//
// Every failure of the service is a HostedAuthException; failures of the store are passed on
// as the store throws them.
class HostedAuthClient : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        // How long before expiry the automatic refresh runs.
        std::chrono::milliseconds refreshMargin{60'000};
        // The shortest wait for an automatic refresh, for tokens that live less than the margin.
        std::chrono::milliseconds minimumRefreshDelay{5'000};
        // After a failed refresh: the first wait, doubled after each failure up to the last.
        std::chrono::milliseconds firstRetryDelay{2'000};
        std::chrono::milliseconds maxRetryDelay{300'000};
        // Connect and receive time-out of every request.
        std::chrono::milliseconds requestTimeout{20'000};
    };

    // publicKey is the service's public client key, sent with every request. Expiry is read
    // and the refresh timed on clock, which outlives the client.
    HostedAuthClient(QUrl serviceUrl,
                     QString publicKey,
                     AuthSessionStore &store,
                     HttpClient &http,
                     AppClock &clock = AppClock::system(),
                     QObject *parent = nullptr);
    ~HostedAuthClient() override;

    void setTiming(const Timing &timing);
    const Timing &timing() const { return m_timing; }

    // Initialises the store and restores its session; an expired one is refreshed (a transient
    // failure keeps it). Emits initialSession.
    QCoro::Task<> initialize();
    const std::optional<HostedAuthSession> &currentSession() const { return m_session; }

    QCoro::Task<HostedAuthSession>
    signInWithPassword(QString email, QString password, std::optional<QString> captchaToken = {});
    // None when the service waits for the address to be confirmed; the current session then
    // stays as it is.
    QCoro::Task<std::optional<HostedAuthSession>> signUp(QString email,
                                                         QString password,
                                                         Json data = Json::object(),
                                                         std::optional<QString> captchaToken = {});
    QCoro::Task<HostedAuthSession> refreshSession();
    // Clears the session, the stored item and the timer even when the service cannot be
    // reached; that failure is only printed.
    QCoro::Task<> signOut();

    // The service's sign-in page for an OAuth provider. Starts a PKCE exchange: the verifier
    // stays in memory, for the next exchangeCodeForSession only.
    QUrl
    oauthSignInUrl(const QString &provider, const QString &redirectTo, const QString &scopes = {});
    // Exchanges the "code" of the callback URL for a session, or fails with the callback's
    // "error" and "error_description". The verifier is forgotten either way.
    QCoro::Task<HostedAuthSession> exchangeCodeForSession(QUrl callbackUrl);

    // Whether an automatic refresh (or a retry) is waiting on the timer.
    bool isRefreshScheduled() const { return m_refreshTimer.isActive(); }

Q_SIGNALS:
    void authStateChanged(HostedAuthEvent event, std::optional<HostedAuthSession> session);

private:
    QCoro::Task<Json> send(QByteArray method,
                           QString endpoint,
                           Json query,
                           HttpBody body,
                           std::optional<QString> userToken = {});
    QCoro::Task<HostedAuthSession> tokenGrant(QString grantType, Json body);
    HostedAuthSession sessionFromAnswer(const Json &answer) const;
    QCoro::Task<> adopt(HostedAuthSession session, HostedAuthEvent event);
    QCoro::Task<HostedAuthSession> joinRefreshFlight();
    QCoro::Task<HostedAuthSession> runRefresh();
    QCoro::Task<> endRejectedSession();
    QCoro::Task<> refreshInBackground();
    void clearLocalSession();
    void clearBackOff();
    void scheduleRefresh();
    void scheduleRetry(const HostedAuthException &failure);
    void startRefreshTimer(std::chrono::milliseconds delay);
    qint64 nowMs() const { return m_clock.wallTime().toMSecsSinceEpoch(); }

    QString m_authUrl;
    QString m_publicKey;
    AuthSessionStore &m_store;
    HttpClient &m_http;
    Timing m_timing;
    AppClock &m_clock;

    std::optional<HostedAuthSession> m_session;
    // Changes whenever the session is replaced or ended, so a refresh answer for an earlier
    // session is dropped.
    quint64 m_generation = 0;
    SharedTask<HostedAuthSession> m_refreshFlight;
    std::chrono::milliseconds m_nextRetryDelay{0};
    // The last transient refresh failure while its retry waits, and when that retry is due
    // (on the monotonic clock).
    std::optional<HostedAuthException> m_backOffFailure;
    AppClock::TimePoint m_backOffUntil{};
    AppClock::Timer m_refreshTimer;
    // Only for the one awaited OAuth sign-in; never stored.
    std::optional<QString> m_codeVerifier;
};
