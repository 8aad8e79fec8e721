#include "marketplace_service_fixture.h"

#include "support/dev_service_fixtures.h"

#include "core/http/http_client.h"
#include "core/http/http_exception.h"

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

private:
    std::unique_ptr<MarketplaceServiceFixture> m_fixture;
};

void TestMarketplaceDevService::init()
{
    m_fixture = std::make_unique<MarketplaceServiceFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(QStringLiteral(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

void TestMarketplaceDevService::catalogue()
{
    MarketplaceService &marketplace = *m_fixture->marketplace;
    const QList<MarketplaceApp> apps = awaitTask(marketplace.loadApps());
    // Two pages of cards covering every chip and primary label.
    QCOMPARE(apps.size(), 17);
    QVERIFY(apps.at(0).isRunning());
    QVERIFY(apps.at(0).localizedDisplayName(u"zh"_s, {}) != apps.at(0).displayName);
    QCOMPARE(apps.at(0).promotionRating()->stars, 3);
    QVERIFY(apps.at(0).cardImageUrl().has_value());
    QCOMPARE(apps.at(1).kind, MarketplaceAppKind::sharedApp);
    QVERIFY(apps.at(2).isSubscribed());
    QVERIFY(apps.at(3).publisherSelf);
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
        HttpRequestOptions request;
        request.path = m_fixture->service.url(path).toString();
        request.responseType = HttpResponseType::bytes;
        bool refused = false;
        try {
            awaitTask(plain.request(request));
        } catch (const HttpException &failure) {
            refused = failure.response() && failure.response()->statusCode == 401;
        }
        QVERIFY(refused);
        request.headers.set(u"authorization"_s, u"Bearer token"_s);
        const HttpResponse image = awaitTask(plain.request(request));
        QVERIFY(!QImage::fromData(image.bytes()).isNull());
    }
    QCOMPARE(awaitTask(marketplace.launchPrivateApp(u"draft-desk"_s)).host(),
             u"apps.example.invalid"_s);
    QCOMPARE(awaitTask(marketplace.subscribe(u"blueprint-signal-scout"_s)).apiKey,
             std::optional<QString>(u"sk-demo-shared-key"_s));
    QCOMPARE(awaitTask(marketplace.rotateSharedAppKey()), u"sk-demo-shared-key"_s);
    QCOMPARE(awaitTask(marketplace.loadSharedAppUsage(u"blueprint-signal-scout"_s)).freeQuota,
             100.0);
    awaitTask(marketplace.installPrivateApp(u"ap-palette-forge"_s, {{u"CHAT_MODEL"_s, u"m"_s}}));
    awaitTask(marketplace.updatePrivateApp(u"deploy-palette-forge"_s, u"pause"_s, std::nullopt));
    awaitTask(marketplace.uninstallPrivateApp(u"deploy-palette-forge"_s));
    awaitTask(marketplace.unsubscribe(u"blueprint-signal-scout"_s));
}

QTEST_MAIN(TestMarketplaceDevService)
#include "tst_marketplace_dev_service.moc"
