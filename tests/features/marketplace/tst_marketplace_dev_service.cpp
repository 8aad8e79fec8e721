/*
 * Reads the development service's fixtures through MarketplaceService and checks the typed
 * results. Before each test function init builds a new fixture and applies the loaded data to its
 * service, so what one function subscribes, installs or launches does not reach the next. Inside a
 * function the calls share the service's state and build on each other, so their order is part of
 * the test. appOf loads the catalogue again at each call, which makes it the way to see what an
 * action changed.
 */
#include "marketplace_service_fixture.h"

#include "features/marketplace/page/marketplace_install_dialog.h"
#include "features/marketplace/page/marketplace_page_state.h"

#include "support/dev_service_fixtures.h"

#include "core/http/http_client.h"
#include "core/http/http_exception.h"
#include "support/test_paths.h"

#include <QImage>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// The development service's marketplace fixtures, read by the service as the app would.
class TestMarketplaceDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void catalogue();
    void actions();
    void privateLifecycle();
    void organisationsApart();

private:
    MarketplaceApp appOf(const QString &slug);

    // Owns the service, the session and the marketplace the tests use; references taken from it
    // hold only until init replaces it for the next test function.
    std::unique_ptr<MarketplaceServiceFixture> m_fixture;
};

void TestMarketplaceDevService::init()
{
    m_fixture = std::make_unique<MarketplaceServiceFixture>();
    DevServiceFixtures fixtures;
    // A failed load leaves init here, and Qt Test then does not run the test function, so no test
    // meets a service without its data.
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

void TestMarketplaceDevService::catalogue()
{
    MarketplaceService &marketplace = *m_fixture->marketplace;
    const QList<MarketplaceApp> apps = awaitTask(marketplace.loadApps());
    // Two pages of cards covering every chip and primary label.
    QCOMPARE(apps.size(), 17);
    // The size check above leaves the function on a mismatch, so the fixed positions 0 to 4 used
    // from here on are in range. They tie the test to the order of the fixtures.
    QVERIFY(apps.at(0).isRunning());
    QVERIFY(apps.at(0).localizedDisplayName(u"zh"_s, {}) != apps.at(0).displayName);
    QCOMPARE(apps.at(0).promotionRating()->stars, 3);
    QVERIFY(apps.at(0).cardImageUrl().has_value());
    QCOMPARE(apps.at(1).kind, MarketplaceAppKind::sharedApp);
    QVERIFY(apps.at(2).isSubscribed());
    QVERIFY(apps.at(3).publisherSelf);
    // Gathers the different deployment states: apps without a private part are skipped and a state
    // seen twice counts once, so 5 means five distinct states and not five apps.
    QSet<MarketplacePrivateAppStatus> statuses;
    for (const MarketplaceApp &app : apps) {
        QVERIFY(app.iconUrl.has_value());
        if (app.privateApp)
            statuses.insert(app.privateApp->status);
    }
    QCOMPARE(statuses.size(), 5);
    QCOMPARE(apps.at(4).privateApp->status, MarketplacePrivateAppStatus::ready);
    QCOMPARE(apps.at(4).modelConfig->slots.size(), 2);
    QCOMPARE(apps.at(4).modelConfig->slots.at(0).modelType, u"chat"_s);

    const QList<DesktopCatalogApp> desktop = awaitTask(marketplace.loadDesktopApps());
    QCOMPARE(desktop.size(), 3);
    QCOMPARE(desktop.at(0).name(), u"Kestrin Notes"_s);
}

void TestMarketplaceDevService::actions()
{
    MarketplaceService &marketplace = *m_fixture->marketplace;
    // Logos and the cover come as PNG bodies, only with the session's bearer token.
    HttpClient plain;
    for (const char *path : {"/api/marketplace/assets/logos/draft-desk.png",
                             "/api/marketplace/assets/covers/draft-desk.png"}) {
        // One request object is sent twice, first bare and then with the header added, so the
        // token is the only difference between the 401 and the image.
        HttpRequestOptions request;
        request.path = m_fixture->service.url(path).toString();
        request.responseType = HttpResponseType::bytes;
        bool refused = false;
        try {
            awaitTask(plain.request(request));
        } catch (const HttpException &failure) {
            // A failure without a response, such as a broken connection, does not count as a
            // refusal; only an answered 401 does. If nothing is thrown, refused stays false and
            // the check fails too.
            refused = failure.response() && failure.response()->statusCode == 401;
        }
        QVERIFY(refused);
        request.headers.set(u"authorization"_s, u"Bearer token"_s);
        const HttpResponse image = awaitTask(plain.request(request));
        // fromData gives a null image when the bytes do not decode, so this checks the content and
        // not just that something was sent.
        QVERIFY(!QImage::fromData(image.bytes()).isNull());
    }
    // A static app answers its address at once.
    QCOMPARE(awaitTask(marketplace.launchPrivateApp(u"draft-desk"_s)).host(),
             u"draft-desk.apps.example.com"_s);
    // Kept so that the rotated key can be compared with it below.
    const std::optional<QString> key =
        awaitTask(marketplace.subscribe(u"blueprint-signal-scout"_s)).apiKey;
    QVERIFY(key && key->startsWith(u"sk-demo-"_s));
    const QString rotated = awaitTask(marketplace.rotateSharedAppKey());
    QVERIFY(rotated.startsWith(u"sk-demo-"_s));
    QVERIFY(rotated != *key);
    // Launched while subscribed; the same call after the unsubscribe at the end is answered with
    // 403.
    QCOMPARE(awaitTask(marketplace.launchSharedApp(u"blueprint-signal-scout"_s)).host(),
             u"signal-scout.shared.example.com"_s);
    const MarketplaceSharedAppUsage usage =
        awaitTask(marketplace.loadSharedAppUsage(u"blueprint-signal-scout"_s));
    QCOMPARE(usage.freeQuota, 100.0);
    QCOMPARE(usage.callCountPeriod, 1);
    // Subscribing goes by blueprint-signal-scout, the lookup in the catalogue by the slug
    // signal-scout; both mean the same app.
    QVERIFY(appOf(u"signal-scout"_s).isSubscribed());
    awaitTask(marketplace.unsubscribe(u"blueprint-signal-scout"_s));
    QVERIFY(!appOf(u"signal-scout"_s).isSubscribed());
    QCOMPARE(apiFailureOf(marketplace.launchSharedApp(u"blueprint-signal-scout"_s)).statusCode(),
             std::optional<int>(403));
}

// Loads the whole catalogue and picks the app by slug. A slug that is not there gives a
// default-constructed app and no failure of its own.
MarketplaceApp TestMarketplaceDevService::appOf(const QString &slug)
{
    for (const MarketplaceApp &app : awaitTask(m_fixture->marketplace->loadApps())) {
        if (app.slug == slug)
            return app;
    }
    return {};
}

// Takes one deployment from its first launch to its removal, then installs a second app with the
// selections the install dialog would make. Each step starts from the state the step before left
// in the service.
void TestMarketplaceDevService::privateLifecycle()
{
    MarketplaceService &marketplace = *m_fixture->marketplace;
    using Status = MarketplacePrivateAppStatus;
    // Two "starting" answers, one in each form, then an address under example.com.
    const ApiRequestException first =
        apiFailureOf(marketplace.launchPrivateApp(u"ap-palette-forge"_s));
    QVERIFY(MarketplacePageState::isStartingError(first));
    // The error is plain text in the first answer and an object in the second, and isStartingError
    // has to recognise both.
    QVERIFY(first.body()->at("error").is_string());
    const ApiRequestException second =
        apiFailureOf(marketplace.launchPrivateApp(u"ap-palette-forge"_s));
    QVERIFY(MarketplacePageState::isStartingError(second));
    QVERIFY(second.body()->at("error").is_object());
    QCOMPARE(awaitTask(marketplace.launchPrivateApp(u"ap-palette-forge"_s)).toString(),
             u"https://ap-palette-forge.apps.example.com/"_s);

    // Passed with the actions that carry no flag; set_auto_pause further down passes false
    // instead.
    const std::optional<bool> none;
    // Updates and the uninstall go by deploy-ap-palette-forge, while launches and lookups go by
    // ap-palette-forge.
    awaitTask(marketplace.updatePrivateApp(u"deploy-ap-palette-forge"_s, u"pause"_s, none));
    QCOMPARE(appOf(u"ap-palette-forge"_s).privateApp->status, Status::paused);
    awaitTask(marketplace.updatePrivateApp(u"deploy-ap-palette-forge"_s, u"resume"_s, none));
    QCOMPARE(appOf(u"ap-palette-forge"_s).privateApp->status, Status::ready);
    // Checked before the upgrade, so that the false after it shows a change.
    QVERIFY(appOf(u"ap-palette-forge"_s).privateApp->updateAvailable);
    awaitTask(marketplace.updatePrivateApp(u"deploy-ap-palette-forge"_s, u"upgrade"_s, none));
    QVERIFY(!appOf(u"ap-palette-forge"_s).privateApp->updateAvailable);
    const std::optional<bool> off = false;
    awaitTask(marketplace.updatePrivateApp(u"deploy-ap-palette-forge"_s, u"set_auto_pause"_s, off));
    QVERIFY(!appOf(u"ap-palette-forge"_s).privateApp->autoPauseEnabled);
    awaitTask(marketplace.uninstallPrivateApp(u"deploy-ap-palette-forge"_s));
    // An uninstalled app stays in the catalogue: it goes back to not started and is marked as free
    // to reinstall.
    const MarketplaceApp removed = appOf(u"ap-palette-forge"_s);
    QCOMPARE(removed.privateApp->status, Status::notStarted);
    QVERIFY(removed.privateApp->reinstallFree);

    // The models of the chat area's catalogue fill the slots: one vision slot, one allowed
    // list, one slot no model fits.
    const QList<MarketplaceRuntimeModel> models = awaitTask(marketplace.loadRuntimeModels());
    const MarketplaceApp comfy = appOf(u"comfy-studio"_s);
    // Refers into comfy, which therefore has to stay alive for the uses below.
    const QList<MarketplaceModelSlot> &slotList = comfy.modelConfig->slots;
    QCOMPARE(slotList.size(), 3);
    QCOMPARE(MarketplaceInstallDialog::optionsFor(slotList.at(0), models).size(), 2);
    const QList<MarketplaceRuntimeModel> vision =
        MarketplaceInstallDialog::optionsFor(slotList.at(1), models);
    // The two chat models that take images.
    QStringList visionNames;
    for (const MarketplaceRuntimeModel &model : vision)
        visionNames.append(model.name);
    // Sorted so that the comparison does not depend on the catalogue's order.
    visionNames.sort();
    QCOMPARE(visionNames, (QStringList{u"gpt-4o"_s, u"kestrin-auto-free"_s}));
    QVERIFY(MarketplaceInstallDialog::optionsFor(slotList.at(2), models).isEmpty());
    // A required slot left out is refused.
    QCOMPARE(apiFailureOf(marketplace.installPrivateApp(u"comfy-studio"_s, {})).statusCode(),
             std::optional<int>(400));
    // The slot no model fits has nothing to choose from, and the service still accepts these
    // selections, unlike the empty ones above.
    const MarketplaceModelSelections chosen =
        MarketplaceInstallDialog::defaultsFor(slotList, models);
    QCOMPARE(chosen.value(u"WRITER_MODEL"_s), u"deepseek-chat"_s);
    awaitTask(marketplace.installPrivateApp(u"comfy-studio"_s, chosen));
    // Each appOf is a load of its own: the first after the install shows provisioning, the second
    // ready. Another load between these two lines would use up the provisioning answer.
    QCOMPARE(appOf(u"comfy-studio"_s).privateApp->status, Status::provisioning);
    QCOMPARE(appOf(u"comfy-studio"_s).privateApp->status, Status::ready);
}

void TestMarketplaceDevService::organisationsApart()
{
    MarketplaceService &marketplace = *m_fixture->marketplace;
    awaitTask(marketplace.subscribe(u"blueprint-signal-scout"_s));
    QVERIFY(appOf(u"signal-scout"_s).isSubscribed());
    // Only the session's organisation changes here. The subscription belongs to the former one, so
    // the same slug now reads as not subscribed.
    m_fixture->session.currentOrg = u"org-other"_s;
    QVERIFY(!appOf(u"signal-scout"_s).isSubscribed());
}

// The test class is declared in a source file and not in a header, so the moc include after this
// line brings in its meta-object code.
QTEST_MAIN(TestMarketplaceDevService)
#include "tst_marketplace_dev_service.moc"
