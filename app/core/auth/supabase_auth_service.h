#pragma once

#include "core/auth/auth_session_snapshot.h"
#include "core/auth/quick_login_provider.h"

#include "core/app_clock.h"
#include "core/app_config.h"
#include "core/json.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class BinaryMessenger;
class DesktopAuthStorage;
class HostedAuthClient;
class HttpClient;
class Preferences;
class SecureStore;

// The thin layer over the hosted authentication client: sessions become snapshots, OAuth runs
// through the host's web-authentication channel ("vantle/oauth"), and the session is kept in
// the secret service through DesktopAuthStorage.
class SupabaseAuthService : public QObject
{
    Q_OBJECT

public:
    SupabaseAuthService(SecureStore &secureStore,
                        Preferences &preferences,
                        BinaryMessenger &messenger,
                        HttpClient &transport,
                        AppClock &clock = AppClock::system(),
                        QObject *parent = nullptr);
    ~SupabaseAuthService() override;

    QCoro::Task<> initialize(const AppConfig &config);
    std::optional<AuthSessionSnapshot> currentSession() const;
    // The refreshed session; none when the answer has none.
    QCoro::Task<std::optional<AuthSessionSnapshot>> refreshSession();
    QCoro::Task<AuthSignInResult>
    signInWithPassword(QString email, QString password, std::optional<QString> captchaToken);
    QCoro::Task<AuthSignUpResult>
    signUp(QString email, QString password, Json data, std::optional<QString> captchaToken);
    // False when the user cancelled in the web session.
    QCoro::Task<bool> signInWithOAuth(QuickLoginProvider provider, QString redirectUrl);
    QCoro::Task<> signOut();

    // "full_name", else "display_name", else "name": the first that is not null, when it is
    // a text.
    static std::optional<QString> displayNameFromMetadata(const Json &metadata);

Q_SIGNALS:
    // Every change of the hosted session, in order; none after a sign-out.
    void authStateChanged(const std::optional<AuthSessionSnapshot> &session);
    void authStateFailed(const QString &error);

private:
    QCoro::Task<> persistDesktopSession();

    SecureStore &m_secureStore;
    Preferences &m_preferences;
    BinaryMessenger &m_messenger;
    HttpClient &m_transport;
    AppClock &m_clock;
    std::unique_ptr<DesktopAuthStorage> m_storage;
    std::unique_ptr<HostedAuthClient> m_client;
};
