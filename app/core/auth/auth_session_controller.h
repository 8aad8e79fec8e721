#pragma once

#include "core/auth/auth_org_membership.h"
#include "core/auth/auth_session_snapshot.h"
#include "core/auth/quick_login_provider.h"
#include "core/auth/shared_preferences_auth_org_store.h"

#include "core/api/api_session.h"
#include "core/app_clock.h"
#include "core/app_config.h"
#include "core/json.h"
#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class ApiClient;
class SupabaseAuthService;

// Who is signed in and in which organisation the user works. Wraps the hosted
// authentication, loads the account profile from the service API, keeps the memberships and
// the current organisation (persisted as "auth.current_org_id"), and gives the API client
// its token, organisation and session refresh. Emits changed() at every visible change.
class AuthSessionController : public QObject, public ApiSession
{
    Q_OBJECT

public:
    struct Settings
    {
        std::chrono::milliseconds initialProfileWait{4000};
        std::chrono::milliseconds refreshLimit{15'000};
        std::chrono::milliseconds requestTimeout{15'000};
        QList<std::chrono::milliseconds> profileRetryDelays{std::chrono::milliseconds(1000),
                                                            std::chrono::milliseconds(3000),
                                                            std::chrono::milliseconds(10'000)};
    };

    // The profile waits and retries run on clock, which outlives the controller.
    AuthSessionController(AppConfig config,
                          std::unique_ptr<SupabaseAuthService> auth,
                          Preferences &preferences,
                          Settings settings,
                          AppClock &clock = AppClock::system());
    AuthSessionController(AppConfig config,
                          std::unique_ptr<SupabaseAuthService> auth,
                          Preferences &preferences);
    ~AuthSessionController() override;

    // Attached by the root after construction; needed for the profile and avatar calls.
    void attachApiClient(ApiClient *client) { m_apiClient = client; }

    QCoro::Task<> initialize();
    // True when a new session was applied. Overlapping calls share one refresh; never throws.
    QCoro::Task<bool> refreshSession() override;
    // Overlapping calls for one user share one load.
    QCoro::Task<> loadProfile();
    QCoro::Task<> switchOrg(QString orgId);
    QCoro::Task<>
    signInWithPassword(QString email, QString password, std::optional<QString> captchaToken);
    QCoro::Task<AuthSignUpResult> signUpPersonal(QString email,
                                                 QString password,
                                                 Json metadata,
                                                 std::optional<QString> captchaToken);
    QCoro::Task<bool> signInWithOAuth(QuickLoginProvider provider);
    // Always ends signed out locally; a failure of the service is only printed.
    QCoro::Task<> signOut();
    QCoro::Task<QString> uploadAvatar(QByteArray bytes, QString contentType, QString fileName);
    void dispose();

    const AppConfig &config() const { return m_config; }
    const std::optional<AuthUser> &user() const { return m_user; }
    const std::optional<QString> &accessTokenValue() const { return m_accessToken; }
    const std::optional<QString> &personalOrgIdValue() const { return m_personalOrgId; }
    const std::optional<QString> &currentOrgIdValue() const { return m_currentOrgId; }
    const QList<AuthOrgMembership> &organizations() const { return m_memberships; }
    std::optional<AuthOrgMembership> currentOrg() const;
    bool isProfileLoading() const { return m_profileLoading; }
    // The last failure of the auth-state stream or of a start-up profile load, as text.
    const std::optional<QString> &lastError() const { return m_lastError; }
    // "user:org", "null" for an absent part.
    QString accountScopeText() const;
    QString nativeOAuthRedirectTo() const;
    QString oauthRedirectTo() const;

    // ApiSession
    QString userId() const override;
    QString accessToken() const override;
    QString currentOrgId() const override;
    QString personalOrgId() const override;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> runRefresh();
    QCoro::Task<> runLoadProfile(bool allowProvisioning);
    QCoro::Task<> loadInitialProfile();
    void applySession(const std::optional<AuthSessionSnapshot> &snapshot);
    void applyProfile(const Json &profile);
    std::optional<QString> resolveCurrentOrgId() const;
    void scheduleProfileRetry(const std::exception_ptr &failure,
                              const std::optional<QString> &userId);
    void cancelRetry();
    void notify();
    std::optional<QString> currentUserId() const;

    AppConfig m_config;
    std::unique_ptr<SupabaseAuthService> m_auth;
    SharedPreferencesAuthOrgStore m_orgStore;
    Settings m_settings;
    AppClock &m_clock;
    ApiClient *m_apiClient = nullptr;

    std::optional<AuthUser> m_user;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_personalOrgId;
    std::optional<QString> m_currentOrgId;
    QList<AuthOrgMembership> m_memberships;
    bool m_profileLoading = false;
    std::optional<QString> m_lastError;
    SharedTask<bool> m_refresh;
    SharedTask<void> m_profileLoad;
    std::optional<QString> m_profileLoadUser;
    AppClock::Timer m_retryTimer;
    int m_retryAttempts = 0;
    bool m_disposed = false;
    TaskOwner m_tasks;
};
