/*
 * Wires a session controller, its authentication service and an API client to one fake service, so
 * tests can sign in over HTTP. The constructor points the configuration at the service, adds the
 * one account and sets the profile answer; initialize() then starts the controller, and signIn()
 * does that first if needed before it signs in and loads the profile.
 */
#include "support/session_fixture.h"

#include "core/auth/supabase_auth_service.h"

#include "support/await_task.h"

using namespace std::chrono_literals;

SessionFixture::SessionFixture()
{
    config = envDevConfig();
    config.apiBaseUrl = service.baseUrl();
    config.supabaseUrl = service.baseUrl().toString();
    config.supabaseAnonKey = QStringLiteral("anon-key");
    BinaryMessenger::link(appMessenger, hostMessenger);
    // The account's id is the profile's, as on the real service.
    auth.addAccount(kEmail, kPassword, QStringLiteral("u1"), {{"full_name", "Ada L"}});
    AuthSessionController::Settings settings;
    // The retry delays below add up to 300 ms, the same as this wait.
    settings.initialProfileWait = 300ms;
    settings.profileRetryDelays = {50ms, 100ms, 150ms};
    controller = std::make_unique<AuthSessionController>(
        config,
        std::make_unique<SupabaseAuthService>(
            secureStore, *preferences, appMessenger, authTransport),
        *preferences,
        settings);
    client = std::make_unique<ApiClient>(*controller, config, apiTransport);
    // The two need each other: the client is built on the controller, so the controller is made
    // first and given the client afterwards.
    controller->attachApiClient(client.get());
    setMemberships(
        Json::array({membership(QStringLiteral("personal-1"), QStringLiteral("personal"))}));
}

SessionFixture::~SessionFixture()
{
    // The client refers to the controller, and the controller back to the client.
    controller->attachApiClient(nullptr);
}

Json SessionFixture::membership(const QString &orgId,
                                const QString &accountType,
                                const QString &role)
{
    return {
        {"org_id", orgId.toStdString()},
        {"role", role.toStdString()},
        {"organization",
         {{"name", "Org " + orgId.toStdString()}, {"account_type", accountType.toStdString()}}}};
}

void SessionFixture::setMemberships(const Json &memberships)
{
    const Json profile = {
        {"user", {{"id", "u1"}, {"email", kEmail.toStdString()}, {"displayName", "Ada"}}},
        {"organizations", memberships}};
    service.route("GET", "/api/auth/profile", FakeResponse::json(profile));
}

void SessionFixture::initialize()
{
    // The flag lets signIn() follow an explicit initialize() without starting the controller
    // twice.
    if (m_initialized)
        return;
    m_initialized = true;
    awaitTask(controller->initialize());
}

void SessionFixture::signIn()
{
    initialize();
    awaitTask(controller->signInWithPassword(kEmail, kPassword, std::nullopt));
    awaitTask(controller->loadProfile());
}
