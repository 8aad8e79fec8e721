#pragma once

#include "core/api/api_client.h"
#include "core/app_config.h"
#include "core/auth/auth_session_controller.h"
#include "core/auth/in_memory_secure_store.h"
#include "core/binary_messenger.h"
#include "core/http/http_client.h"
#include "core/json.h"
#include "core/preferences.h"

#include "support/fake_auth_service.h"
#include "support/fake_service.h"

#include <memory>

// A signed-in session over one fake service: hosted authentication, the profile, the API
// client attached to the session controller, storage in memory.
class SessionFixture
{
public:
    static inline const QString kEmail = QStringLiteral("ada@example.com");
    static inline const QString kPassword = QStringLiteral("secret-pass");

    SessionFixture();
    ~SessionFixture();

    // A membership entry of the profile answer.
    static Json membership(const QString &orgId,
                           const QString &accountType,
                           const QString &role = QStringLiteral("owner"));
    // Answers the profile with these memberships from now on.
    void setMemberships(const Json &memberships);
    // Starts the controller (once), signed out.
    void initialize();
    // Starts the controller if needed and signs in; the profile answers with the memberships
    // set.
    void signIn();

    FakeService service;
    FakeAuthService auth{service, QStringLiteral("anon-key")};
    AppConfig config;
    InMemorySecureStore secureStore;
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    BinaryMessenger appMessenger;
    BinaryMessenger hostMessenger;
    HttpClient authTransport;
    HttpClient apiTransport;
    std::unique_ptr<AuthSessionController> controller;
    std::unique_ptr<ApiClient> client;

private:
    bool m_initialized = false;
};
