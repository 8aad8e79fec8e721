/*
 * Drives AuthSessionController through sign-in, restart, refresh, organisation switching and
 * sign-out, with one fake HTTP service playing both the authentication host and the application's
 * API. The controller gets tokens through the authentication service and loads the profile through
 * the API client, while that client in turn asks the controller for its credentials. Secure
 * storage and preferences live in the fixture and outlast a controller, so a test imitates a
 * restart by building a second controller on the same stores. The results are checked in the
 * controller's state, the stored values and the requests the service recorded.
 */
#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/auth/desktop_auth_storage.h"
#include "core/auth/in_memory_secure_store.h"
#include "core/auth/supabase_auth_service.h"
#include "core/binary_messenger.h"
#include "core/method_channel.h"
#include "core/preferences.h"

#include "support/await_task.h"
#include "support/debug_print_capture.h"
#include "support/fake_auth_service.h"
#include "support/fake_service.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

const QString kEmail = QStringLiteral("ada@example.com");
const QString kPassword = QStringLiteral("secret-pass");

// One entry of the profile's organisation list. The account type decides the role it plays in the
// tests: "personal" marks the user's own organisation, and "organization" any other. With the id
// "A" the name becomes "Org A".
Json membership(const char *orgId, const char *type)
{
    return {{"org_id", orgId},
            {"role", "owner"},
            {"organization", {{"name", std::string("Org ") + orgId}, {"account_type", type}}}};
}

// The user here is "u1" with the name "Ada", while the account made in the fixture has its own id
// and the name "Ada L". The difference lets a test tell whether the controller shows the profile
// or the stored session.
Json profile(Json organizations)
{
    return {{"user",
             {{"id", "u1"},
              {"email", "ada@example.com"},
              {"displayName", "Ada"},
              {"avatar_url", "https://cdn.example/ada.png"}}},
            {"organizations", std::move(organizations)}};
}

// The whole session stack against one fake: hosted authentication, storage, the API client.
struct Fixture
{
    // The controller and the client need each other, so the controller is built first, the client
    // is built on it, and the client is then attached. Both base URLs must be set before that,
    // since the two are constructed from this config.
    Fixture()
    {
        config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        config.supabaseUrl = service.baseUrl().toString();
        config.supabaseAnonKey = QStringLiteral("anon-key");
        // Joins the two messengers, so a call the app sends on a channel reaches a handler
        // registered on the host side.
        BinaryMessenger::link(appMessenger, hostMessenger);
        accountId = auth.addAccount(kEmail, kPassword, QString(), {{"full_name", "Ada L"}});
        // Short waits keep the tests fast. The three retry delays also set the number of retries:
        // after the third there is no further one.
        AuthSessionController::Settings settings;
        settings.initialProfileWait = 300ms;
        settings.profileRetryDelays = {50ms, 100ms, 150ms};
        controller = std::make_unique<AuthSessionController>(
            config,
            std::make_unique<SupabaseAuthService>(
                secureStore, *preferences, appMessenger, authTransport),
            *preferences,
            settings);
        client = std::make_unique<ApiClient>(*controller, config, apiTransport);
        controller->attachApiClient(client.get());
    }

    // The address is sent with two leading spaces although the account was registered without
    // them, so signing in also depends on the controller trimming it. Initialising comes first, as
    // at application start.
    void signIn()
    {
        awaitTask(controller->initialize());
        awaitTask(controller->signInWithPassword(u"  "_qs + kEmail, kPassword, std::nullopt));
    }

    // Members that the controller and client are built from stand above them, so they are
    // destroyed after them.
    FakeService service;
    FakeAuthService auth{service, QStringLiteral("anon-key")};
    AppConfig config;
    InMemorySecureStore secureStore;
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    BinaryMessenger appMessenger;
    BinaryMessenger hostMessenger;
    HttpClient authTransport;
    HttpClient apiTransport;
    QString accountId;
    std::unique_ptr<AuthSessionController> controller;
    std::unique_ptr<ApiClient> client;
};

} // namespace

class TestAuthSessionController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolvesTheCurrentOrganisation_data();
    void resolvesTheCurrentOrganisation();
    void provisionsThePersonalOrganisationOnce();
    void retriesTransientProfileFailures();
    void doesNotRetryAClientError();
    void initializeWaitsForTheFirstProfileAtMostTheLimit();
    void restoresTheStoredSession();
    void sharesOneRefreshAndOneProfileLoad();
    void failedRefreshMeansLoginRequired();
    void switchOrgOnlyToAMembership();
    void signUpWithoutSessionEndsSignedOut();
    void signOutClearsEverythingEvenWhenTheServiceFails();
    void oauthThroughTheHostChannel_data();
    void oauthThroughTheHostChannel();
    void uploadsAnAvatar();
    void redirectUrls();
};

// With A an ordinary organisation and B the personal one, a stored id counts if it names a
// membership. No id, or the unknown id Z, falls back to B.
void TestAuthSessionController::resolvesTheCurrentOrganisation_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("current");

    QTest::newRow("nothing stored: personal") << QString() << QStringLiteral("B");
    QTest::newRow("stored membership") << QStringLiteral("A") << QStringLiteral("A");
    QTest::newRow("stored id of no membership") << QStringLiteral("Z") << QStringLiteral("B");
}

// The profile lists four entries, of which one is no object and one has no org_id. Both are
// skipped without failing the load, which leaves the two memberships A and B.
void TestAuthSessionController::resolvesTheCurrentOrganisation()
{
    QFETCH(QString, stored);
    QFETCH(QString, current);
    Fixture f;
    // Stored before signing in, because the id must already be there when the profile is
    // requested.
    if (!stored.isEmpty())
        f.preferences->setString(QStringLiteral("auth.current_org_id"), stored);
    f.service.route("GET",
                    "/api/auth/profile",
                    FakeResponse::json(profile(Json::array({membership("A", "organization"),
                                                            Json("not an object"),
                                                            Json{{"role", "member"}},
                                                            membership("B", "personal")}))));
    f.signIn();

    awaitTask(f.controller->loadProfile());

    QCOMPARE(f.controller->organizations().size(), 2);
    QCOMPARE(f.controller->personalOrgIdValue(), QStringLiteral("B"));
    QCOMPARE(f.controller->currentOrgIdValue(), current);
    // The resolved id is written back, so the unknown Z is replaced by B in the preferences as
    // well.
    QCOMPARE(f.preferences->string(QStringLiteral("auth.current_org_id")), current);
    QCOMPARE(f.controller->currentOrg()->orgId, current);
    QCOMPARE(f.controller->user()->avatarUrl, QStringLiteral("https://cdn.example/ada.png"));
    // The stored id goes with the profile request; the session's token authorises it.
    const RecordedRequest request = f.service.requests("GET", "/api/auth/profile").first();
    QCOMPARE(request.hasHeader("x-org-id"), !stored.isEmpty());
    QVERIFY(request.header("authorization").startsWith("Bearer "));
}

// Without a personal organisation in the profile the controller asks the service to provision one
// and loads the profile again. The fake keeps answering with A alone, so the second load finds
// none either, and the controller must stop there instead of looping.
void TestAuthSessionController::provisionsThePersonalOrganisationOnce()
{
    Fixture f;
    f.service.route("GET",
                    "/api/auth/profile",
                    FakeResponse::json(profile(Json::array({membership("A", "organization")}))));
    f.service.route("POST", "/api/organizations/provision-personal", FakeResponse::json({}));
    f.signIn();

    awaitTask(f.controller->loadProfile());

    // The totals run from the start of the test: one load, one provisioning request, one reload.
    QCOMPARE(f.service.requests("POST", "/api/organizations/provision-personal").size(), 1);
    QCOMPARE(f.service.requests("GET", "/api/auth/profile").size(), 2);
    QCOMPARE(f.controller->personalOrgIdValue(), std::nullopt);
    // With no personal organisation to fall back on, the membership that is left becomes the
    // current one.
    QCOMPARE(f.controller->currentOrgIdValue(), QStringLiteral("A"));
}

// The service answers 503 four times and then succeeds. The first load and its three retries use
// up the four failures, so the success is left for the load made by hand at the end.
void TestAuthSessionController::retriesTransientProfileFailures()
{
    Fixture f;
    const FakeResponse unavailable =
        FakeResponse::error(503, QStringLiteral("down"), QStringLiteral("Down"));
    f.service.routeSequence(
        "GET",
        "/api/auth/profile",
        {unavailable,
         unavailable,
         unavailable,
         unavailable,
         FakeResponse::json(profile(Json::array({membership("B", "personal")})))});
    // Starts before signing in, so that no retry message can be missed.
    DebugPrintCapture capture;
    f.signIn();

    // The caller gets the first failure at once. The retries go on in the background after the
    // exception.
    QVERIFY_THROWS_EXCEPTION(ApiRequestException, awaitTask(f.controller->loadProfile()));
    QVERIFY(f.service.waitForRequests(4, 3000));
    // The last delay is 150 ms, so 400 quiet milliseconds after the fourth request are enough for
    // a fifth to show up if one had been scheduled.
    QTest::qWait(400);

    // One load and three retries, then no more until a success.
    QCOMPARE(f.service.requests("GET", "/api/auth/profile").size(), 4);
    QStringList scheduled = capture.lines().filter(QStringLiteral("Profile retry scheduled"));
    QCOMPARE(scheduled,
             QStringList({QStringLiteral("Profile retry scheduled attempt=1 delayMs=50"),
                          QStringLiteral("Profile retry scheduled attempt=2 delayMs=100"),
                          QStringLiteral("Profile retry scheduled attempt=3 delayMs=150")}));
    QVERIFY(f.controller->lastError());
    awaitTask(f.controller->loadProfile());
    QCOMPARE(f.controller->currentOrgIdValue(), QStringLiteral("B"));
    // A successful load also clears the error left by the failed ones.
    QCOMPARE(f.controller->lastError(), std::nullopt);
}

// A 404 will not get better by repeating, so a single request is expected. The error must still be
// kept for display, but initialize() itself does not throw.
void TestAuthSessionController::doesNotRetryAClientError()
{
    Fixture f;
    f.service.route("GET",
                    "/api/auth/profile",
                    FakeResponse::error(404, QStringLiteral("missing"), QStringLiteral("Missing")));
    awaitTask(f.controller->initialize());
    awaitTask(f.controller->signInWithPassword(kEmail, kPassword, std::nullopt));
    // A restart with the stored session loads the profile during start-up.
    Fixture *fixture = &f;
    fixture->controller = std::make_unique<AuthSessionController>(
        f.config,
        std::make_unique<SupabaseAuthService>(
            f.secureStore, *f.preferences, f.appMessenger, f.authTransport),
        *f.preferences);
    // The first client was built on the controller that has just been replaced, so the new
    // controller needs one of its own.
    f.client = std::make_unique<ApiClient>(*f.controller, f.config, f.apiTransport);
    f.controller->attachApiClient(f.client.get());
    // Forgets the requests from the first sign-in, so the count below belongs to the restart
    // alone.
    f.service.clearRequests();

    awaitTask(f.controller->initialize());
    QTest::qWait(200);

    QCOMPARE(f.service.requests("GET", "/api/auth/profile").size(), 1);
    QVERIFY(f.controller->lastError());
    QVERIFY(f.controller->lastError()->contains(QStringLiteral("Missing")));
}

// Start-up waits for the profile up to a limit and then goes on without it. The load is not
// cancelled: its result arrives later and fills in the organisation.
void TestAuthSessionController::initializeWaitsForTheFirstProfileAtMostTheLimit()
{
    Fixture f;
    f.signIn();
    f.service.route(
        "GET",
        "/api/auth/profile",
        FakeResponse::json(profile(Json::array({membership("B", "personal")}))).withDelay(800));
    // A second start with the stored session.
    f.controller = std::make_unique<AuthSessionController>(
        f.config,
        std::make_unique<SupabaseAuthService>(
            f.secureStore, *f.preferences, f.appMessenger, f.authTransport),
        *f.preferences,
        AuthSessionController::Settings{.initialProfileWait = 300ms});
    f.client = std::make_unique<ApiClient>(*f.controller, f.config, f.apiTransport);
    f.controller->attachApiClient(f.client.get());
    QSignalSpy changed(f.controller.get(), &AuthSessionController::changed);
    DebugPrintCapture capture;
    QElapsedTimer clock;
    clock.start();

    awaitTask(f.controller->initialize());

    // The bound lies between the 300 ms limit and the 800 ms answer. Waiting for the whole answer
    // would break it, while a slow machine still has 400 ms to spare.
    QVERIFY2(clock.elapsed() < 700, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(capture.lines().contains(QStringLiteral(
        "Initial profile load exceeded 300ms; continuing startup while it finishes in the "
        "background.")));
    // The user is known from the stored session before the profile has arrived.
    QVERIFY(f.controller->user());
    QTRY_COMPARE_WITH_TIMEOUT(f.controller->currentOrgIdValue(), QStringLiteral("B"), 3000);
}

// A second controller on the same secure store must come up signed in, with the account and token
// of the first.
void TestAuthSessionController::restoresTheStoredSession()
{
    Fixture f;
    f.signIn();
    const QString item = DesktopAuthStorage::itemName(f.config.supabaseUrl);
    QVERIFY(f.secureStore.contains(item));
    const QString token = f.controller->accessToken();

    Fixture *fixture = &f;
    fixture->controller = std::make_unique<AuthSessionController>(
        f.config,
        std::make_unique<SupabaseAuthService>(
            f.secureStore, *f.preferences, f.appMessenger, f.authTransport),
        *f.preferences);
    awaitTask(f.controller->initialize());

    QCOMPARE(f.controller->userId(), f.accountId);
    // An unchanged token shows that the restart used the stored session and did not refresh it, as
    // a refresh gives a new token.
    QCOMPARE(f.controller->accessToken(), token);
    // This controller has no API client attached, so the name comes from the account's full_name
    // and not from a profile.
    QCOMPARE(f.controller->user()->displayName, QStringLiteral("Ada L"));
}

// Calls that overlap must join the work already running. Two refreshes at once would spend two
// grants, and two profile loads would send two requests.
void TestAuthSessionController::sharesOneRefreshAndOneProfileLoad()
{
    Fixture f;
    f.service.route(
        "GET",
        "/api/auth/profile",
        FakeResponse::json(profile(Json::array({membership("B", "personal")}))).withDelay(100));
    f.signIn();
    // The delay keeps the first refresh open long enough for the second call to meet it.
    f.auth.setTokenDelay(100);
    const QString before = f.controller->accessToken();

    // A QCoro task starts running when it is called, so both refreshes are under way before the
    // first is awaited. Awaiting each one directly would run them one after the other and test
    // nothing shared.
    QCoro::Task<bool> first = f.controller->refreshSession();
    QCoro::Task<bool> second = f.controller->refreshSession();
    QVERIFY(awaitTask(std::move(first)));
    QVERIFY(awaitTask(std::move(second)));
    QCOMPARE(f.auth.counters().refreshGrants, 1);
    QVERIFY(f.controller->accessToken() != before);

    QCoro::Task<> one = f.controller->loadProfile();
    QCoro::Task<> two = f.controller->loadProfile();
    awaitTask(std::move(one));
    awaitTask(std::move(two));
    QCOMPARE(f.service.requests("GET", "/api/auth/profile").size(), 1);
}

// A 401 from the API makes the client ask the controller for a refresh. When that refresh fails
// the caller sees a login-required error, yet the user stays signed in, because a 503 says nothing
// about the session being invalid.
void TestAuthSessionController::failedRefreshMeansLoginRequired()
{
    Fixture f;
    f.signIn();
    f.service.route("GET",
                    "/api/me",
                    FakeResponse::error(401, QStringLiteral("expired"), QStringLiteral("Expired")));
    f.auth.failNextRefreshes(
        {FakeResponse::error(503, QStringLiteral("down"), QStringLiteral("Down"))});
    DebugPrintCapture capture;

    QVERIFY_THROWS_EXCEPTION(ApiLoginRequiredException,
                             awaitTask(f.client->get(QStringLiteral("/api/me"))));
    QVERIFY(!capture.lines().filter(QStringLiteral("Auth session refresh failed: ")).isEmpty());
    // A transient failure keeps the session.
    QVERIFY(f.controller->user());
    // The counter includes the failed attempt, so it stands at 1 here and must not move with the
    // second request.
    QCOMPARE(f.auth.counters().refreshGrants, 1);

    // The next 401 before the scheduled retry fails at once, without asking the service.
    QVERIFY_THROWS_EXCEPTION(ApiLoginRequiredException,
                             awaitTask(f.client->get(QStringLiteral("/api/me"))));
    QCOMPARE(f.auth.counters().refreshGrants, 1);
    QVERIFY(f.controller->user());
}

// Switching to an id outside the memberships is ignored quietly: no exception, no signal and no
// change of organisation. A valid switch signals once and is stored.
void TestAuthSessionController::switchOrgOnlyToAMembership()
{
    Fixture f;
    f.service.route("GET",
                    "/api/auth/profile",
                    FakeResponse::json(profile(Json::array(
                        {membership("A", "organization"), membership("B", "personal")}))));
    f.signIn();
    awaitTask(f.controller->loadProfile());
    // Created after the profile load, so signals from signing in and loading are not counted.
    QSignalSpy changed(f.controller.get(), &AuthSessionController::changed);

    awaitTask(f.controller->switchOrg(QStringLiteral("Z")));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.controller->currentOrgIdValue(), QStringLiteral("B"));

    awaitTask(f.controller->switchOrg(QStringLiteral("A")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.controller->currentOrgIdValue(), QStringLiteral("A"));
    QCOMPARE(f.preferences->string(QStringLiteral("auth.current_org_id")), QStringLiteral("A"));
    // The profile names the user "u1".
    QCOMPARE(f.controller->accountScopeText(), QStringLiteral("u1:A"));
}

// When the address must be confirmed first, the service creates the account but gives no session.
// The sign-up then succeeds while the controller stays signed out. The account is found under the
// address without its surrounding spaces.
void TestAuthSessionController::signUpWithoutSessionEndsSignedOut()
{
    Fixture f;
    f.auth.setConfirmationRequired(true);
    awaitTask(f.controller->initialize());

    const AuthSignUpResult result = awaitTask(f.controller->signUpPersonal(
        QStringLiteral(" new@example.com "), kPassword, {{"full_name", "New"}}, std::nullopt));

    QCOMPARE(result.session, std::nullopt);
    QCOMPARE(f.controller->user(), std::nullopt);
    QVERIFY(f.auth.hasAccount(QStringLiteral("new@example.com")));
    // The scope text has a fixed shape of user and organisation, with the word null standing in
    // for a part that is absent.
    QCOMPARE(f.controller->accountScopeText(), QStringLiteral("null:null"));
}

// The connection is dropped during the logout request, and signOut() must still finish without
// throwing. Everything local has to go: user, token, organisations, the stored session and the
// stored organisation id, or the next start would bring the account back.
void TestAuthSessionController::signOutClearsEverythingEvenWhenTheServiceFails()
{
    Fixture f;
    f.service.route("GET",
                    "/api/auth/profile",
                    FakeResponse::json(profile(Json::array({membership("B", "personal")}))));
    f.signIn();
    awaitTask(f.controller->loadProfile());
    f.service.route("POST", "/auth/v1/logout", FakeResponse::dropped());

    awaitTask(f.controller->signOut());

    QCOMPARE(f.controller->user(), std::nullopt);
    QCOMPARE(f.controller->accessToken(), QString());
    QCOMPARE(f.controller->currentOrgIdValue(), std::nullopt);
    QVERIFY(f.controller->organizations().isEmpty());
    QVERIFY(!f.secureStore.contains(DesktopAuthStorage::itemName(f.config.supabaseUrl)));
    QCOMPARE(f.preferences->string(QStringLiteral("auth.current_org_id")), std::nullopt);
}

// The answer is the callback address the host hands back, and the outcome is the returned bool as
// text or the message of the exception. The address must match in scheme and authority, and its
// path may be empty or a single slash: "/?code=CODE" passes and "/x?code=CODE" does not.
void TestAuthSessionController::oauthThroughTheHostChannel_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("cancelled") << QString() << QStringLiteral("false");
    QTest::newRow("accepted") << QStringLiteral("kestrin-dev://login-callback?code=CODE")
                              << QStringLiteral("true");
    QTest::newRow("accepted with slash")
        << QStringLiteral("kestrin-dev://login-callback/?code=CODE") << QStringLiteral("true");
    QTest::newRow("other authority") << QStringLiteral("kestrin-dev://elsewhere?code=CODE")
                                     << QStringLiteral("Invalid OAuth callback.");
    QTest::newRow("other scheme") << QStringLiteral("other://login-callback?code=CODE")
                                  << QStringLiteral("Invalid OAuth callback.");
    QTest::newRow("a path") << QStringLiteral("kestrin-dev://login-callback/x?code=CODE")
                            << QStringLiteral("Invalid OAuth callback.");
}

// Plays the host's side of the sign-in: the app sends the address to open and the scheme to
// expect, and the handler replies with the row's answer.
void TestAuthSessionController::oauthThroughTheHostChannel()
{
    QFETCH(QString, answer);
    QFETCH(QString, outcome);
    Fixture f;
    f.config.stripeReturnScheme = QStringLiteral("kestrin-dev");
    // Built again because the scheme is set in the config after the fixture has made its first
    // controller.
    f.controller = std::make_unique<AuthSessionController>(
        f.config,
        std::make_unique<SupabaseAuthService>(
            f.secureStore, *f.preferences, f.appMessenger, f.authTransport),
        *f.preferences);
    awaitTask(f.controller->initialize());
    QString scheme;
    MethodChannel host(f.hostMessenger, QStringLiteral("vantle/oauth"));
    host.setMethodCallHandler([&f, &scheme, answer](const MethodCall &call,
                                                    const MethodResult &result) {
        const EncodableMap &arguments = *call.arguments.as<EncodableMap>();
        const QUrl url(*arguments.find(EncodableValue("url"))->as<QString>());
        scheme = *arguments.find(EncodableValue("scheme"))->as<QString>();
        const QUrlQuery query(url);
        // Ties the code to the challenge found in the app's own address. Under PKCE the later
        // exchange must present the matching verifier, so the code cannot be registered before
        // this call.
        f.auth.registerCode(
            QStringLiteral("CODE"), kEmail, query.queryItemValue(QStringLiteral("code_challenge")));
        // An empty answer becomes a null value, which is how the host reports that the user
        // cancelled.
        result.success(answer.isEmpty() ? EncodableValue() : EncodableValue(answer));
    });

    QString actual;
    try {
        actual = awaitTask(f.controller->signInWithOAuth(QuickLoginProvider::github))
                     ? QStringLiteral("true")
                     : QStringLiteral("false");
    } catch (const AppException &error) {
        actual = error.message();
    }

    QCOMPARE(actual, outcome);
    QCOMPARE(scheme, QStringLiteral("kestrin-dev"));
    // A user is present in the accepted rows alone. A cancelled or refused callback must not leave
    // a half-finished session.
    QCOMPARE(f.controller->user().has_value(), outcome == u"true");
    QCOMPARE(f.controller->lastError(), std::nullopt);
}

// Covers three cases in turn: refused while signed out, accepted with a new address, and an answer
// that lacks the address.
void TestAuthSessionController::uploadsAnAvatar()
{
    Fixture f;
    f.service.route("POST",
                    "/api/account/avatar",
                    FakeResponse::json({{"avatar_url", "https://cdn.example/new.png"}}));
    QVERIFY_THROWS_EXCEPTION(AppException,
                             awaitTask(f.controller->uploadAvatar(QByteArray("png"),
                                                                  QStringLiteral("image/png"),
                                                                  QStringLiteral("a.png"))));
    f.signIn();

    const QString url = awaitTask(f.controller->uploadAvatar(
        QByteArray("png"), QStringLiteral("image/png"), QStringLiteral("a.png")));

    QCOMPARE(url, QStringLiteral("https://cdn.example/new.png"));
    // The new address shows on the user straight from the upload's answer, with no profile route
    // set up to supply it.
    QCOMPARE(f.controller->user()->avatarUrl, url);
    const RecordedRequest request = f.service.lastRequest();
    QCOMPARE(request.formParts.size(), 1);
    QCOMPARE(request.formParts[0].name, QStringLiteral("file"));
    QCOMPARE(request.formParts[0].fileName, QStringLiteral("a.png"));

    // The request still succeeds at HTTP level here, so the error has to come from checking the
    // answer's content.
    f.service.route("POST", "/api/account/avatar", FakeResponse::json({{"ok", true}}));
    try {
        awaitTask(f.controller->uploadAvatar(
            QByteArray("png"), QStringLiteral("image/png"), QStringLiteral("a.png")));
        QFAIL("an answer without avatar_url must fail");
    } catch (const ApiRequestException &error) {
        QCOMPARE(error.message(), QStringLiteral("account_avatar_upload_failed"));
    }
}

// The web redirect keeps the scheme and host of the API's base URL but drops its default port 443
// and its path /v1. The native address travels inside it as a query value, so "://" must be
// encoded as "%3A%2F%2F".
void TestAuthSessionController::redirectUrls()
{
    Fixture f;
    f.config.stripeReturnScheme = QStringLiteral("kestrin");
    f.config.apiBaseUrl = QUrl(QStringLiteral("https://api.example.com:443/v1"));
    const AuthSessionController controller(
        f.config,
        std::make_unique<SupabaseAuthService>(
            f.secureStore, *f.preferences, f.appMessenger, f.authTransport),
        *f.preferences);
    QCOMPARE(controller.nativeOAuthRedirectTo(), QStringLiteral("kestrin://login-callback"));
    QCOMPARE(controller.oauthRedirectTo(),
             QStringLiteral("https://api.example.com/auth/callback?native_redirect_to="
                            "kestrin%3A%2F%2Flogin-callback"));
}

QTEST_GUILESS_MAIN(TestAuthSessionController)
#include "tst_auth_session_controller.moc"
