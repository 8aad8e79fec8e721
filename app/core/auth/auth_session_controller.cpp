/*
 * Holds the signed-in state: token, user, memberships and chosen organisation, kept in step with
 * the auth service, the profile endpoint and the stored organisation id. Session snapshots pass
 * through applySession() and profile answers through applyProfile(), and listeners learn of
 * changes through notify(). Refreshes and profile loads are shared tasks that concurrent callers
 * join. Coroutines take a guard before they suspend and test it before they write members, since
 * the controller may be destroyed meanwhile. An API client must be attached before a profile load
 * or an avatar upload.
 */
#include "core/auth/auth_session_controller.h"

#include "core/auth/supabase_auth_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "core/finished_within.h"

#include <QCoroTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

using std::chrono::milliseconds;

// The state errors of the controller: a call made before its prerequisites.
class StateError : public AppException
{
public:
    using AppException::AppException;
};

// Rethrows the stored failure to learn its type. The first matching handler wins, so the specific
// types must stay ahead of std::exception.
QString describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &error) {
        return error.toString();
    } catch (const AppException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

// A status code decides when there is one: 503 is retried, 404 is not. Without one, only
// connection failures and timeouts count; other exception types, such as StateError, are not
// retried.
bool isRetryable(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &error) {
        if (error.statusCode())
            return *error.statusCode() >= 500;
        if (!error.cause())
            return false;
        switch (error.cause()->kind()) {
        case HttpFailureKind::connectionError:
        case HttpFailureKind::connectionTimeout:
        case HttpFailureKind::receiveTimeout:
        case HttpFailureKind::sendTimeout:
            return true;
        default:
            return false;
        }
    } catch (...) {
    }
    return false;
}

std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

AuthSessionController::AuthSessionController(AppConfig config,
                                             std::unique_ptr<SupabaseAuthService> auth,
                                             Preferences &preferences,
                                             Settings settings,
                                             AppClock &clock)
    : m_config(std::move(config))
    , m_auth(std::move(auth))
    , m_orgStore(preferences)
    , m_settings(std::move(settings))
    , m_clock(clock)
{
    connect(m_auth.get(),
            &SupabaseAuthService::authStateChanged,
            this,
            [this](const std::optional<AuthSessionSnapshot> &session) {
                // Any state report, one without a session included, clears the earlier error.
                m_lastError.reset();
                applySession(session);
                notify();
            });
    connect(
        m_auth.get(), &SupabaseAuthService::authStateFailed, this, [this](const QString &error) {
            // A failure leaves token and user as they are; only the error text changes.
            m_lastError = error;
            debugPrint(u"Auth state change failed: "_s + error);
            notify();
        });
}

AuthSessionController::AuthSessionController(AppConfig config,
                                             std::unique_ptr<SupabaseAuthService> auth,
                                             Preferences &preferences)
    : AuthSessionController(std::move(config), std::move(auth), preferences, Settings{})
{}

AuthSessionController::~AuthSessionController()
{
    dispose();
}

QCoro::Task<> AuthSessionController::initialize()
{
    // Taken before the first suspension: after a co_await this object may be gone, and the guard,
    // which lives in the coroutine frame, can still be asked.
    const TaskOwner::Guard alive = m_tasks.guard();
    notify();
    try {
        co_await m_auth->initialize(m_config);
    } catch (...) {
        if (alive)
            notify();
        throw;
    }
    if (!alive)
        co_return;
    applySession(m_auth->currentSession());
    // Without a signed-in user or an attached client there is no profile to wait for, and startup
    // ends with the session alone.
    if (m_user && m_apiClient) {
        m_lastError.reset();
        // The start goes on after the limit; the load applies its result when it arrives.
        const SharedTask<void> initial(loadInitialProfile());
        const bool finished =
            co_await finishedWithin(initial, m_settings.initialProfileWait, m_clock);
        if (!alive)
            co_return;
        if (!finished) {
            debugPrint(QStringLiteral("Initial profile load exceeded %1ms; continuing startup "
                                      "while it finishes in the background.")
                           .arg(m_settings.initialProfileWait.count()));
        }
    }
    notify();
}

QCoro::Task<bool> AuthSessionController::refreshSession()
{
    // A refresh still running is joined: three calls during one refresh start a single one and
    // share its answer.
    if (!m_refresh.isValid() || m_refresh.isFinished())
        m_refresh = SharedTask<bool>(runRefresh());
    // The local copy does not depend on the member, which may be replaced or destroyed while this
    // waits.
    const SharedTask<bool> refresh = m_refresh;
    co_return co_await refresh;
}

QCoro::Task<bool> AuthSessionController::runRefresh()
{
    const TaskOwner::Guard alive = m_tasks.guard();
    const bool hasToken = m_accessToken && !m_accessToken->isEmpty();
    // Either a token or a user is enough to try; with neither there is nothing to refresh.
    if (!hasToken && !m_user)
        co_return false;
    try {
        const SharedTask<std::optional<AuthSessionSnapshot>> refresh(m_auth->refreshSession());
        if (!co_await finishedWithin(refresh, m_settings.refreshLimit, m_clock))
            throw AppException(QStringLiteral("the refresh took longer than %1 ms")
                                   .arg(m_settings.refreshLimit.count()));
        // finishedWithin answers only whether the task ended in time; this second co_await on the
        // same shared task fetches its result.
        const std::optional<AuthSessionSnapshot> snapshot = co_await refresh;
        if (!alive)
            co_return false;
        // An incomplete snapshot counts as a failed refresh and leaves the current session alone,
        // rather than replacing a token with an empty one.
        if (!snapshot || snapshot->accessToken.isEmpty() || snapshot->user.id.isEmpty())
            co_return false;
        applySession(snapshot);
        notify();
        co_return true;
    } catch (...) {
        // A failure or an exceeded limit is logged and answered with false, so it does not reach
        // the caller as an exception, and m_lastError stays as it was.
        debugPrint(u"Auth session refresh failed: "_s + describe(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<> AuthSessionController::loadProfile()
{
    const std::optional<QString> user = currentUserId();
    // A running load is joined only when it was started for the same user. After an account change
    // a new load starts, and the old one drops its answer because the user id no longer matches.
    if (!m_profileLoad.isValid() || m_profileLoad.isFinished() || m_profileLoadUser != user) {
        m_profileLoad = SharedTask<void>(runLoadProfile(true));
        m_profileLoadUser = user;
    }
    const SharedTask<void> load = m_profileLoad;
    co_await load;
}

// Loads the profile and, if it shows no personal organisation, asks the server to provision one
// and loads again with allowProvisioning false. That flag limits the recursion to one extra round,
// even if the organisation is still missing afterwards.
QCoro::Task<> AuthSessionController::runLoadProfile(bool allowProvisioning)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    const std::optional<QString> userId = currentUserId();
    // Checked before m_profileLoading is set, so this throw cannot leave the flag on.
    if (!m_apiClient)
        throw StateError(QStringLiteral("ApiClient must be attached before loading profile."));
    m_profileLoading = true;
    notify();

    std::exception_ptr failure;
    try {
        ApiCallOptions options{.receiveTimeout = m_settings.requestTimeout};
        // The header is left out when nothing, or an empty id, is stored.
        if (const std::optional<QString> stored = nonEmpty(m_orgStore.readString()))
            options.headers.set(QStringLiteral("x-org-id"), *stored);
        const HttpResponse response =
            co_await m_apiClient->get(QStringLiteral("/api/auth/profile"), std::move(options));
        if (!alive)
            co_return;
        // The user changed or the controller was disposed while the request ran, so the answer
        // must not be applied to the present state.
        if (m_disposed || currentUserId() != userId) {
            m_profileLoading = false;
            notify();
            co_return;
        }
        applyProfile(response.json().is_null() ? Json::object() : response.json());
        if (allowProvisioning && !m_personalOrgId) {
            ApiCallOptions provision{.receiveTimeout = m_settings.requestTimeout};
            co_await m_apiClient->post(QStringLiteral("/api/organizations/provision-personal"),
                                       std::move(provision));
            if (!alive)
                co_return;
            co_await runLoadProfile(false);
            if (!alive)
                co_return;
        }
    } catch (...) {
        // Held until the alive test below, since the controller may have gone while the request
        // was failing.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        // When the nested load fails, both levels come through here. The timer started by the
        // inner one makes the outer call do nothing, so one failure uses up one attempt.
        scheduleProfileRetry(failure, userId);
        m_profileLoading = false;
        notify();
        std::rethrow_exception(failure);
    }
    // Success ends the retry series: a pending timer is dropped and the next failure starts again
    // at the first delay.
    cancelRetry();
    m_retryAttempts = 0;
    m_lastError.reset();
    m_profileLoading = false;
    notify();
}

// Wraps loadProfile() for startup and the retry timer, where a failed load must not stop the
// caller: the failure ends up in m_lastError and a notification instead of an exception.
QCoro::Task<> AuthSessionController::loadInitialProfile()
{
    const TaskOwner::Guard alive = m_tasks.guard();
    try {
        co_await loadProfile();
    } catch (...) {
        if (!alive || m_disposed)
            co_return;
        const QString error = describe(std::current_exception());
        m_lastError = error;
        debugPrint(u"Initial profile load failed: "_s + error);
        notify();
    }
}

void AuthSessionController::applySession(const std::optional<AuthSessionSnapshot> &snapshot)
{
    const std::optional<QString> newId =
        snapshot ? std::optional<QString>(snapshot->user.id) : std::nullopt;
    // Retries belong to one user: a new token for the same id keeps the series, another id or none
    // ends it. The comparison must run before m_user is replaced, because currentUserId() reads
    // it.
    if (newId != currentUserId()) {
        cancelRetry();
        m_retryAttempts = 0;
    }
    if (!snapshot) {
        m_accessToken.reset();
        m_user.reset();
        m_personalOrgId.reset();
        m_currentOrgId.reset();
        m_memberships.clear();
        return;
    }
    m_accessToken = snapshot->accessToken;
    AuthUser user = snapshot->user;
    // Name and picture survive a new session of the same user; for a different id they must not
    // carry over.
    if (m_user && m_user->id == user.id) {
        // The session carries no avatar; the profile does.
        if (!user.displayName)
            user.displayName = m_user->displayName;
        if (!user.avatarUrl)
            user.avatarUrl = m_user->avatarUrl;
    }
    m_user = std::move(user);
}

void AuthSessionController::applyProfile(const Json &profile)
{
    // A profile without a user object leaves the session's user in place.
    if (const Json *user = JsonRead::find(profile, "user"); user && user->is_object())
        m_user = AuthUser::fromJson(*user);
    QList<AuthOrgMembership> memberships;
    for (const AuthOrgMembership &membership :
         JsonRead::records<AuthOrgMembership>(JsonRead::array(profile, "organizations"))) {
        // A membership without an id could not be told apart or selected, so it is dropped.
        if (!membership.orgId.isEmpty())
            memberships.append(membership);
    }
    m_memberships = std::move(memberships);
    // Reset first, so a personal organisation that has left the list does not linger; the first
    // membership of type "personal" wins.
    m_personalOrgId.reset();
    for (const AuthOrgMembership &membership : m_memberships) {
        if (membership.organization.accountType == u"personal") {
            m_personalOrgId = membership.orgId;
            break;
        }
    }
    // Reads the new memberships and personal id, so it must come after both are set.
    m_currentOrgId = resolveCurrentOrgId();
    if (m_currentOrgId)
        m_orgStore.writeString(*m_currentOrgId);
}

// Tries in turn the current choice, the stored id, the personal organisation and the first
// membership; the first two count only while the user is a member. With memberships A and B, B
// personal, a stored C and no current choice, C is passed over and B is chosen.
std::optional<QString> AuthSessionController::resolveCurrentOrgId() const
{
    const auto isMember = [this](const QString &orgId) {
        return std::ranges::any_of(m_memberships, [&orgId](const AuthOrgMembership &membership) {
            return membership.orgId == orgId;
        });
    };
    if (m_currentOrgId && isMember(*m_currentOrgId))
        return m_currentOrgId;
    if (const std::optional<QString> stored = nonEmpty(m_orgStore.readString());
        stored && isMember(*stored)) {
        return stored;
    }
    if (m_personalOrgId)
        return m_personalOrgId;
    if (m_memberships.isEmpty())
        return std::nullopt;
    return m_memberships.first().orgId;
}

QCoro::Task<> AuthSessionController::switchOrg(QString orgId)
{
    const bool isMember =
        std::ranges::any_of(m_memberships, [&orgId](const AuthOrgMembership &membership) {
            return membership.orgId == orgId;
        });
    // An id outside the memberships is ignored without an error or a signal.
    if (!isMember)
        co_return;
    m_currentOrgId = orgId;
    // Stored as well, so later profile requests send this id as x-org-id.
    m_orgStore.writeString(orgId);
    notify();
}

QCoro::Task<> AuthSessionController::signInWithPassword(QString email,
                                                        QString password,
                                                        std::optional<QString> captchaToken)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    m_lastError.reset();
    notify();
    // Carries the failure out of the try block, so listeners are notified before the caller sees
    // the exception.
    std::exception_ptr failure;
    try {
        // The email is trimmed, but the password goes on exactly as given, since spaces may belong
        // to it.
        const AuthSignInResult result = co_await m_auth->signInWithPassword(
            email.trimmed(), std::move(password), std::move(captchaToken));
        // Applied here too, so the caller finds the session in place on return, whether or not the
        // service's own signal came first.
        if (alive)
            applySession(result.session);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        notify();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<AuthSignUpResult> AuthSessionController::signUpPersonal(
    QString email, QString password, Json metadata, std::optional<QString> captchaToken)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    m_lastError.reset();
    notify();
    std::exception_ptr failure;
    AuthSignUpResult result;
    try {
        result = co_await m_auth->signUp(
            email.trimmed(), std::move(password), std::move(metadata), std::move(captchaToken));
        // If the result holds no session, this clears the local state and nobody is signed in.
        if (alive)
            applySession(result.session);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        notify();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<bool> AuthSessionController::signInWithOAuth(QuickLoginProvider provider)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    m_lastError.reset();
    notify();
    std::exception_ptr failure;
    bool signedIn = false;
    try {
        signedIn = co_await m_auth->signInWithOAuth(provider, oauthRedirectTo());
        // The answer says only whether sign-in worked; the session itself is read back from the
        // service. A false answer leaves the state as it was.
        if (signedIn && alive)
            applySession(m_auth->currentSession());
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        notify();
    if (failure)
        std::rethrow_exception(failure);
    co_return signedIn;
}

QCoro::Task<> AuthSessionController::signOut()
{
    const TaskOwner::Guard alive = m_tasks.guard();
    try {
        co_await m_auth->signOut();
    } catch (...) {
        // Signing out must never leave the user signed in without knowing it.
        debugPrint(u"Auth sign-out failed remotely: "_s + describe(std::current_exception()));
    }
    if (!alive)
        co_return;
    // Reached whether or not the service call worked. The stored organisation id goes too, so the
    // next account does not start from this one's choice.
    cancelRetry();
    m_retryAttempts = 0;
    m_lastError.reset();
    applySession(std::nullopt);
    m_orgStore.removeString();
    notify();
}

QCoro::Task<QString>
AuthSessionController::uploadAvatar(QByteArray bytes, QString contentType, QString fileName)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    if (!m_apiClient)
        throw StateError(QStringLiteral("ApiClient must be attached before uploading an avatar."));
    if (!m_user)
        throw StateError(QStringLiteral("A signed-in user is required to upload an avatar."));
    // Noted before the request, to recognise afterwards whether the same user is still signed in.
    const AuthUser noted = *m_user;
    MultipartForm form;
    form.addFile({QStringLiteral("file"), fileName, contentType, bytes, {}});
    ApiCallOptions options{.receiveTimeout = m_settings.requestTimeout};
    options.data = std::move(form);
    const HttpResponse response =
        co_await m_apiClient->post(QStringLiteral("/api/account/avatar"), std::move(options));
    const Json *avatar = JsonRead::find(response.json(), "avatar_url");
    // An answer without a text URL is reported as a failed upload, with the body attached.
    if (!avatar || !avatar->is_string()) {
        throw ApiRequestException(
            QStringLiteral("account_avatar_upload_failed"), {}, response.json());
    }
    const QString url = JsonRead::toString(*avatar);
    // The caller gets the URL even after an account change; only the same user's record is
    // updated.
    if (alive && m_user && m_user->id == noted.id) {
        m_user = noted.copyWith(std::nullopt, url);
        notify();
    }
    co_return url;
}

// Makes the controller inert: the pending retry is cancelled, service signals no longer arrive and
// notify() falls silent. It may run twice, as the destructor calls it again.
void AuthSessionController::dispose()
{
    m_disposed = true;
    cancelRetry();
    if (m_auth)
        disconnect(m_auth.get(), nullptr, this, nullptr);
}

void AuthSessionController::scheduleProfileRetry(const std::exception_ptr &failure,
                                                 const std::optional<QString> &userId)
{
    // Only a passing failure of the user still signed in is worth a retry, and a timer already
    // waiting is kept rather than restarted.
    if (!isRetryable(failure) || m_disposed || !userId || currentUserId() != userId ||
        m_retryTimer.isActive()) {
        return;
    }
    // With delays of 1 s and 5 s, the first failure waits 1 s, the second 5 s, and a third
    // schedules nothing until the count is reset.
    if (m_retryAttempts >= m_settings.profileRetryDelays.size())
        return;
    const milliseconds delay = m_settings.profileRetryDelays.at(m_retryAttempts);
    ++m_retryAttempts;
    debugPrint(QStringLiteral("Profile retry scheduled attempt=%1 delayMs=%2")
                   .arg(m_retryAttempts)
                   .arg(delay.count()));
    m_retryTimer = m_clock.startTimer(delay, [this] {
        // Checked again because the state may have changed during the delay; a load already
        // running makes this one needless.
        if (m_disposed || !m_user || m_profileLoading)
            return;
        runDetached(loadInitialProfile(), QStringLiteral("profile retry"));
    });
}

void AuthSessionController::cancelRetry()
{
    m_retryTimer.cancel();
}

void AuthSessionController::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

std::optional<QString> AuthSessionController::currentUserId() const
{
    return m_user ? std::optional<QString>(m_user->id) : std::nullopt;
}

std::optional<AuthOrgMembership> AuthSessionController::currentOrg() const
{
    for (const AuthOrgMembership &membership : m_memberships) {
        if (m_currentOrgId && membership.orgId == *m_currentOrgId)
            return membership;
    }
    return std::nullopt;
}

QString AuthSessionController::accountScopeText() const
{
    // User "u1" without an effective organisation gives "u1:null"; the word null keeps both parts
    // present.
    const QString org = ApiSession::effectiveOrgId();
    return (m_user ? m_user->id : QStringLiteral("null")) + u':' +
           (org.isEmpty() ? QStringLiteral("null") : org);
}

QString AuthSessionController::nativeOAuthRedirectTo() const
{
    return m_config.stripeReturnScheme + u"://login-callback"_s;
}

// Builds the callback address on the API's origin and passes the application's own scheme address
// along as a query value. Only scheme, host and a non-default port come from apiBaseUrl; its path
// is dropped.
QString AuthSessionController::oauthRedirectTo() const
{
    const QUrl &base = m_config.apiBaseUrl;
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    const int defaultPort = base.scheme() == u"https" ? 443 : 80;
    // port() is -1 when the address names none. Port 443 with https is left out as well, while
    // 8443 is kept.
    if (base.port() != -1 && base.port() != defaultPort)
        url.setPort(base.port());
    url.setPath(QStringLiteral("/auth/callback"));
    // Percent-encoding turns the inner "://" into "%3A%2F%2F", so the nested address stays one
    // query value.
    url.setQuery(u"native_redirect_to="_s +
                     QString::fromLatin1(QUrl::toPercentEncoding(nativeOAuthRedirectTo())),
                 QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

// This and the three accessors below flatten a missing value to empty text, while currentUserId()
// keeps the difference.
QString AuthSessionController::userId() const
{
    return m_user ? m_user->id : QString();
}

QString AuthSessionController::accessToken() const
{
    return m_accessToken.value_or(QString());
}

QString AuthSessionController::currentOrgId() const
{
    return m_currentOrgId.value_or(QString());
}

QString AuthSessionController::personalOrgId() const
{
    return m_personalOrgId.value_or(QString());
}
