/*
 * Drives MarketplaceService against a fake HTTP service held by the fixture and checks both what
 * goes out and what comes back. The table-driven wire() runs one lambda per row and compares the
 * single recorded request with the expected method, path, raw target, body and consent count. The
 * other slots first script replies on f.service, then await a call and inspect the parsed value or
 * the exception. Routes have to be set before the call that uses them, and a fresh fixture per
 * slot or row keeps routes and counters from leaking between cases.
 */
#include "marketplace_service_fixture.h"

#include "features/marketplace/desktop/desktop_type_error.h"

#include "core/cancel_token.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Call = std::function<void(MarketplaceService &)>;

// Holds a slash, space, question mark, hash and percent sign, each of which would change the
// meaning of a URL if it went out unescaped.
const char *const kAwkward = "a/b c?d#e%";

// Builds an entry that the desktop catalog parser accepts, even with an empty package list.
// desktopAppsFailAsAWhole() erases one key from it to get an entry that differs from a valid one
// in a single respect.
Json desktopEntry(const char *id)
{
    return {{"id", id},
            {"name", "N"},
            {"summary", "S"},
            {"description", "D"},
            {"publisher", "P"},
            {"packages", Json::array()}};
}

} // namespace

// Makes the std::function known to the meta-type system, so that QTest can carry it as a column
// from wire_data() to wire(). The macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Call)

class TestMarketplaceService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wire_data();
    void wire();
    void loadAppsSkipsNonObjects();
    void emptyBodies();
    void runtimeModelsWithoutName();
    void launchUris();
    void rotationWithoutKey();
    void subscriptionAndUsage();
    void desktopAppsFailAsAWhole();
    void installerUrlCancels();
    void failuresPassThrough();
};

// Each row pairs one service call with the request it must produce. A new endpoint needs a row
// here, plus a look at the replies that wire() picks, since these depend on the method and the end
// of the path.
void TestMarketplaceService::wire_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    // The path is the decoded form, also used to register the route, while the target is the
    // percent-encoded form as sent. Comparing both shows that the id is escaped exactly once.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    // True where the call must ask for the user's consent once before it goes out. In this table
    // those are the launches, the purchases, subscribe and the key rotation; reads, updates and
    // removals must not ask.
    QTest::addColumn<bool>("consent");

    const QString odd = QString::fromLatin1(kAwkward);
    // The slash becomes %2F, so the id stays one path segment, and the trailing percent sign
    // becomes %25, so it can't be read as the start of another escape.
    const QByteArray encoded = "a%2Fb%20c%3Fd%23e%25";

    QTest::newRow("loadApps") << Call([](MarketplaceService &s) { awaitTask(s.loadApps()); })
                              << u"GET"_s << u"/api/marketplace/apps"_s
                              << QByteArray("/api/marketplace/apps") << QByteArray() << false;
    QTest::newRow("loadDesktopApps")
        << Call([](MarketplaceService &s) { awaitTask(s.loadDesktopApps()); }) << u"GET"_s
        << u"/api/desktop-apps"_s << QByteArray("/api/desktop-apps") << QByteArray() << false;
    // The token is live but never cancelled, so this row covers the ordinary path;
    // installerUrlCancels() covers the other one.
    QTest::newRow("desktopInstallerUrl") << Call([odd](MarketplaceService &s) {
        awaitTask(s.desktopInstallerUrl(odd, CancelToken::create()));
    }) << u"GET"_s << u"/api/desktop-apps/"_s + odd + u"/download"_s
                                         << "/api/desktop-apps/" + encoded + "/download"
                                         << QByteArray() << false;
    QTest::newRow("launchPrivateApp")
        << Call([odd](MarketplaceService &s) { awaitTask(s.launchPrivateApp(odd)); }) << u"POST"_s
        << u"/api/marketplace/apps/"_s + odd + u"/private-app/launch"_s
        << "/api/marketplace/apps/" + encoded + "/private-app/launch" << QByteArray() << true;
    // Without models the body is still an empty JSON object, not an empty byte string, so wire()
    // also checks the content type for this row.
    QTest::newRow("installPrivateApp without models")
        << Call([odd](MarketplaceService &s) { awaitTask(s.installPrivateApp(odd, {})); })
        << u"POST"_s << u"/api/marketplace/apps/"_s + odd + u"/private-app/purchase"_s
        << "/api/marketplace/apps/" + encoded + "/private-app/purchase" << QByteArray("{}") << true;
    // The models are listed with VISION_MODEL first, yet the body is expected with CHAT_MODEL
    // first. Bodies are compared byte for byte, so the key order of the serialised JSON matters
    // here.
    QTest::newRow("installPrivateApp with models")
        << Call([](MarketplaceService &s) {
               awaitTask(s.installPrivateApp(
                   u"writer"_s, {{u"VISION_MODEL"_s, u"v-1"_s}, {u"CHAT_MODEL"_s, u"c-2"_s}}));
           })
        << u"POST"_s << u"/api/marketplace/apps/writer/private-app/purchase"_s
        << QByteArray("/api/marketplace/apps/writer/private-app/purchase")
        << QByteArray(R"({"runtime_models":{"CHAT_MODEL":"c-2","VISION_MODEL":"v-1"}})") << true;
    // With nullopt the "enabled" key is left out altogether; it is not sent as null or false.
    QTest::newRow("updatePrivateApp pause")
        << Call([odd](MarketplaceService &s) {
               awaitTask(s.updatePrivateApp(odd, u"pause"_s, std::nullopt));
           })
        << u"PATCH"_s << u"/api/app-platform/marketplace/"_s + odd + u"/install"_s
        << "/api/app-platform/marketplace/" + encoded + "/install"
        << QByteArray(R"({"action":"pause"})") << false;
    // Here the optional holds false, which must still be sent. Testing the value instead of its
    // presence would drop the key and break this row.
    QTest::newRow("updatePrivateApp auto pause")
        << Call([](MarketplaceService &s) {
               awaitTask(s.updatePrivateApp(u"blueprint"_s, u"set_auto_pause"_s, false));
           })
        << u"PATCH"_s << u"/api/app-platform/marketplace/blueprint/install"_s
        << QByteArray("/api/app-platform/marketplace/blueprint/install")
        << QByteArray(R"({"action":"set_auto_pause","enabled":false})") << false;
    QTest::newRow("uninstallPrivateApp")
        << Call([odd](MarketplaceService &s) { awaitTask(s.uninstallPrivateApp(odd)); })
        << u"DELETE"_s << u"/api/app-platform/marketplace/"_s + odd + u"/install"_s
        << "/api/app-platform/marketplace/" + encoded + "/install" << QByteArray() << false;
    QTest::newRow("loadRuntimeModels")
        << Call([](MarketplaceService &s) { awaitTask(s.loadRuntimeModels()); }) << u"GET"_s
        << u"/api/models"_s << QByteArray("/api/models") << QByteArray() << false;
    QTest::newRow("subscribe") << Call([odd](MarketplaceService &s) {
        awaitTask(s.subscribe(odd));
    }) << u"POST"_s << u"/api/marketplace/shared-apps/"_s + odd + u"/subscribe"_s
                               << "/api/marketplace/shared-apps/" + encoded + "/subscribe"
                               << QByteArray() << true;
    QTest::newRow("unsubscribe") << Call([odd](MarketplaceService &s) {
        awaitTask(s.unsubscribe(odd));
    }) << u"DELETE"_s << u"/api/marketplace/shared-apps/"_s + odd + u"/subscribe"_s
                                 << "/api/marketplace/shared-apps/" + encoded + "/subscribe"
                                 << QByteArray() << false;
    QTest::newRow("launchSharedApp")
        << Call([odd](MarketplaceService &s) { awaitTask(s.launchSharedApp(odd)); }) << u"POST"_s
        << u"/api/marketplace/shared-apps/"_s + odd + u"/launch"_s
        << "/api/marketplace/shared-apps/" + encoded + "/launch" << QByteArray() << true;
    QTest::newRow("loadSharedAppUsage")
        << Call([odd](MarketplaceService &s) { awaitTask(s.loadSharedAppUsage(odd)); }) << u"GET"_s
        << u"/api/marketplace/shared-apps/"_s + odd + u"/usage"_s
        << "/api/marketplace/shared-apps/" + encoded + "/usage" << QByteArray() << false;
    QTest::newRow("rotateSharedAppKey")
        << Call([](MarketplaceService &s) { awaitTask(s.rotateSharedAppKey()); }) << u"POST"_s
        << u"/api/marketplace/shared-apps/keys/rotate"_s
        << QByteArray("/api/marketplace/shared-apps/keys/rotate") << QByteArray() << true;
}

// Routes a reply, runs the row's call and compares the recorded request. The value returned by the
// service is discarded here; parsing is covered by the slots below.
void TestMarketplaceService::wire()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(bool, consent);

    MarketplaceServiceFixture f;
    // One object serves the launch, installer and rotation rows: the first two find a launch
    // address in it and the last finds a key. Calls that need neither field get by with it too.
    f.service.route(
        method,
        path,
        FakeResponse::json({{"launch_url", "https://run.example/x"}, {"api_key", "k"}}));
    // The list loads get an empty array instead, which relies on a second route for the same
    // method and path replacing the first. Downloads and usage are also GET requests but read an
    // object, so they are excluded by their path ending.
    if (method == u"GET"_s && !path.endsWith(u"/download"_s) && !path.endsWith(u"/usage"_s))
        f.service.route(method, path, FakeResponse::json(Json::array()));

    // The lambda awaits its task, so the request has been recorded by the time this returns.
    call(*f.marketplace);

    // Exactly one request is allowed, so a retry or an additional lookup would fail the row.
    QCOMPARE(f.service.requestCount(), 1);
    const RecordedRequest request = f.service.lastRequest();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(request.target, target);
    // An unescaped question mark in the awkward id would split off "d" as a query and show up
    // here.
    QVERIFY(request.query.isEmpty());
    QCOMPARE(request.body, body);
    // The header is checked only for rows that send a body; for the others nothing is claimed
    // about it.
    if (!body.isEmpty())
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    // The fixture counts the consent prompts, so asking twice fails just as not asking does.
    QCOMPARE(f.consentAsked, consent ? 1 : 0);
}

// Of the six array elements the number, text, null and nested array are skipped without an error,
// and the two objects keep their order. An object with nothing but an id is enough to make an app.
void TestMarketplaceService::loadAppsSkipsNonObjects()
{
    MarketplaceServiceFixture f;
    f.service.route(
        "GET",
        "/api/marketplace/apps",
        FakeResponse::json(Json::parse(
            R"([{"id": "b"}, 3, "x", null, [1], {"id": "a", "kind": "app_platform_shared"}])")));
    const QList<MarketplaceApp> apps = awaitTask(f.marketplace->loadApps());
    QCOMPARE(apps.size(), 2);
    QCOMPARE(apps.at(0).id, u"b"_s);
    QCOMPARE(apps.at(1).id, u"a"_s);
    QCOMPARE(apps.at(1).kind, MarketplaceAppKind::sharedApp);
}

// Replies without content must read as empty lists or default values, not as failures.
void TestMarketplaceService::emptyBodies()
{
    MarketplaceServiceFixture f;
    f.service.route("GET", "/api/marketplace/apps", FakeResponse::noContent());
    // An object where a list is expected counts as an empty list as well.
    f.service.route("GET", "/api/models", FakeResponse::json(Json::object()));
    f.service.route("GET", "/api/desktop-apps", FakeResponse::noContent());
    f.service.route("GET", "/api/marketplace/shared-apps/s/usage", FakeResponse::noContent());
    f.service.route("POST", "/api/marketplace/shared-apps/s/subscribe", FakeResponse::noContent());
    QVERIFY(awaitTask(f.marketplace->loadApps()).isEmpty());
    QVERIFY(awaitTask(f.marketplace->loadRuntimeModels()).isEmpty());
    QVERIFY(awaitTask(f.marketplace->loadDesktopApps()).isEmpty());
    const MarketplaceSharedAppUsage usage = awaitTask(f.marketplace->loadSharedAppUsage(u"s"_s));
    QCOMPARE(usage.freeQuota, 0.0);
    QCOMPARE(usage.pricingMode, QString());
    // Subscribing succeeds even when no key comes back, and the caller sees nullopt.
    // rotateSharedAppKey() treats the same reply as a failure.
    QCOMPARE(awaitTask(f.marketplace->subscribe(u"s"_s)).apiKey, std::nullopt);
}

// Five elements go in and two come out: the empty name, the entry with only a display name and the
// bare text are dropped.
void TestMarketplaceService::runtimeModelsWithoutName()
{
    MarketplaceServiceFixture f;
    f.service.route(
        "GET",
        "/api/models",
        FakeResponse::json(Json::parse(
            R"([{"name": "a", "model_type": "text"}, {"name": ""}, {"display_name": "x"},
                            "b", {"name": " c ", "model_type": "image"}])")));
    const QList<MarketplaceRuntimeModel> models = awaitTask(f.marketplace->loadRuntimeModels());
    QCOMPARE(models.size(), 2);
    QCOMPARE(models.at(0).name, u"a"_s);
    // The wire value "text" is mapped to "chat" on the way in.
    QCOMPARE(models.at(0).modelType, u"chat"_s);
    // Names are kept as received, surrounding spaces included; only a truly empty one leads to a
    // drop.
    QCOMPARE(models.at(1).name, u" c "_s);
}

void TestMarketplaceService::launchUris()
{
    MarketplaceServiceFixture f;
    // An empty launch_url counts as absent, so the address is taken from url.
    f.service.route("POST",
                    "/api/marketplace/apps/w/private-app/launch",
                    FakeResponse::json({{"launch_url", ""}, {"url", "https://b.example/run"}}));
    // A non-empty launch_url is final: once it is turned down, the call fails and the usable url
    // next to it is not tried.
    f.service.route(
        "POST",
        "/api/marketplace/shared-apps/s/launch",
        FakeResponse::json({{"launch_url", "http://a.example"}, {"url", "https://b.example/run"}}));
    f.service.route("GET", "/api/desktop-apps/i/download", FakeResponse::noContent());
    QCOMPARE(awaitTask(f.marketplace->launchPrivateApp(u"w"_s)), QUrl(u"https://b.example/run"_s));
    const ApiRequestException shared = apiFailureOf(f.marketplace->launchSharedApp(u"s"_s));
    QCOMPARE(shared.message(), u"App launch URL was not returned"_s);
    // The request itself succeeded and the failure comes from reading the reply, so there is no
    // HTTP status to report.
    QCOMPARE(shared.statusCode(), std::nullopt);
    // The installer lookup shares the launch message when it finds no address, here because the
    // reply has no content.
    const ApiRequestException download =
        apiFailureOf(f.marketplace->desktopInstallerUrl(u"i"_s, {}));
    QCOMPARE(download.message(), u"App launch URL was not returned"_s);
}

void TestMarketplaceService::rotationWithoutKey()
{
    MarketplaceServiceFixture f;
    // The replies are handed out in order, one per call, so the loop below uses up the three bad
    // ones and leaves the fourth for the final check.
    f.service.routeSequence("POST",
                            "/api/marketplace/shared-apps/keys/rotate",
                            {FakeResponse::json({{"api_key", ""}}),
                             FakeResponse::json({{"api_key", 5}}),
                             FakeResponse::noContent(),
                             FakeResponse::json({{"api_key", " new-key "}})});
    // An empty text, a number and no content at all must give the same error, with neither status
    // nor body attached.
    for (int i = 0; i < 3; ++i) {
        const ApiRequestException error = apiFailureOf(f.marketplace->rotateSharedAppKey());
        QCOMPARE(error.message(), u"Shared app key was not returned"_s);
        QCOMPARE(error.statusCode(), std::nullopt);
        QCOMPARE(error.body(), std::nullopt);
    }
    // The rotated key is returned untrimmed, whereas subscribe() trims its key, as
    // subscriptionAndUsage() shows.
    QCOMPARE(awaitTask(f.marketplace->rotateSharedAppKey()), u" new-key "_s);
}

void TestMarketplaceService::subscriptionAndUsage()
{
    MarketplaceServiceFixture f;
    f.service.route("POST",
                    "/api/marketplace/shared-apps/s/subscribe",
                    FakeResponse::json({{"api_key", " sk-1 "}}));
    // Mixes real numbers with numbers sent as text, since both forms have to be read.
    f.service.route("GET",
                    "/api/marketplace/shared-apps/s/usage",
                    FakeResponse::json(Json::parse(
                        R"({"pricing_mode": "metered", "free_units_used_period": "3",
                            "free_quota": 10, "free_unit": "calls", "custom_unit_name": " ",
                            "total_charged_usd_period": 1.25, "call_count_period": "7.9"})")));
    // The spaces around the key are removed, turning " sk-1 " into "sk-1".
    QCOMPARE(awaitTask(f.marketplace->subscribe(u"s"_s)).apiKey, std::optional<QString>(u"sk-1"_s));
    const MarketplaceSharedAppUsage usage = awaitTask(f.marketplace->loadSharedAppUsage(u"s"_s));
    QCOMPARE(usage.pricingMode, u"metered"_s);
    QCOMPARE(usage.freeUnitsUsedPeriod, 3.0);
    QCOMPARE(usage.freeQuota, 10.0);
    QCOMPARE(usage.freeUnit, u"calls"_s);
    // A name made only of spaces is treated as not given.
    QCOMPARE(usage.customUnitName, std::nullopt);
    QCOMPARE(usage.totalChargedUsdPeriod, 1.25);
    // The count arrives as the text "7.9" and is cut to 7, not rounded to 8.
    QCOMPARE(usage.callCountPeriod, 7);
}

// Desktop entries follow two rules: an element that isn't an object is skipped, but an object
// lacking a required key fails the entire load.
void TestMarketplaceService::desktopAppsFailAsAWhole()
{
    MarketplaceServiceFixture f;
    Json good = desktopEntry("one");
    Json bad = desktopEntry("two");
    bad.erase("publisher");
    // The same entry appears twice and both copies are kept, so the load doesn't remove duplicate
    // ids.
    f.service.route("GET", "/api/desktop-apps", FakeResponse::json(Json::array({good, 3, good})));
    const QList<DesktopCatalogApp> apps = awaitTask(f.marketplace->loadDesktopApps());
    QCOMPARE(apps.size(), 2);
    QCOMPARE(apps.at(0).id(), u"one"_s);

    f.service.route("GET", "/api/desktop-apps", FakeResponse::json(Json::array({good, bad})));
    // The valid entry is not returned either. The exception is the parser's own type, not
    // ApiRequestException, so callers that catch only the latter would miss it.
    QVERIFY_THROWS_EXCEPTION(DesktopTypeError, awaitTask(f.marketplace->loadDesktopApps()));
}

void TestMarketplaceService::installerUrlCancels()
{
    MarketplaceServiceFixture f;
    FakeResponse slow = FakeResponse::json({{"url", "https://dl.example/x.dmg"}});
    // The three numbers of this test belong together: cancelling at 50 ms must end a 3000 ms wait
    // before 2500 ms. Keep the limit below the delay, or a call that ignores the token could pass
    // the time check.
    slow.delayMs = 3000;
    f.service.route("GET", "/api/desktop-apps/i/download", slow);
    auto token = CancelToken::create();
    // The timer fires while the event loop runs during the wait below, so the cancel reaches a
    // request already under way.
    QTimer::singleShot(50, this, [token]() { token->cancel(); });
    QElapsedTimer elapsed;
    elapsed.start();
    // Only the fact that the call fails matters; the exception is not examined.
    apiFailureOf(f.marketplace->desktopInstallerUrl(u"i"_s, token));
    QVERIFY(elapsed.elapsed() < 2500);
}

// An error sent by the server keeps its status and message on the way to the caller, unlike the
// failures raised while reading a reply, which carry no status.
void TestMarketplaceService::failuresPassThrough()
{
    MarketplaceServiceFixture f;
    f.service.route("POST",
                    "/api/marketplace/apps/w/private-app/purchase",
                    FakeResponse::error(409, u"already_installed"_s, u"Already installed"_s));
    const ApiRequestException error = apiFailureOf(f.marketplace->installPrivateApp(u"w"_s, {}));
    QCOMPARE(error.statusCode(), std::optional<int>(409));
    QCOMPARE(error.message(), u"Already installed"_s);
}

// No GUI is needed, but the application object supplies the event loop that the timers and awaited
// tasks depend on.
QTEST_GUILESS_MAIN(TestMarketplaceService)
#include "tst_marketplace_service.moc"
