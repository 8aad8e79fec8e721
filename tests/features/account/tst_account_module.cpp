/*
 * Starts the whole application signed out against one fake service and checks that its settings
 * builders return the expected organisation and account pages. ComposedApp wires the application
 * up; each test waits for the content navigator, calls the builder for a destination, compares the
 * class name of the widget it gets and pushes that widget as a route. Only then are its buttons
 * looked at, because their visibility depends on the page being on screen.
 */
#include "features/account/member_quotas_page.h"
#include "features/account/org_audit_log_page.h"

#include "core/auth/in_memory_secure_store.h"
#include "core/binary_messenger.h"
#include "core/preferences.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"
#include "shell/vantle_app.h"

#include "support/fake_auth_service.h"
#include "support/fake_service.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The composed application, signed out, over one fake service.
struct ComposedApp
{
    // Both base URLs point at the same fake service, and preferences and the secure store live in
    // memory, so no sign-in carries over from an earlier run.
    ComposedApp()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        config.supabaseUrl = service.baseUrl().toString();
        config.supabaseAnonKey = u"anon-key"_s;
        VantleApp::Platform platform;
        platform.preferences = Preferences::inMemory();
        platform.secureStore = std::make_unique<InMemorySecureStore>();
        app = std::make_unique<VantleApp>(config, messenger, std::move(platform));
        app->resize(1000, 700);
        app->show();
    }

    // Members are destroyed in reverse order: the application goes first, while the messenger and
    // the services it was set up with still exist.
    FakeService service;
    FakeAuthService auth{service, u"anon-key"_s};
    BinaryMessenger messenger;
    std::unique_ptr<VantleApp> app;
};

} // namespace

// The organisation pages as the settings panel builds them in the composed application.
class TestAccountModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls the slot ending in _data first, then runs the slot of the same name once for
    // each row.
    void settingsBuildTheRealPagesAndTheirSignInOpens_data();
    void settingsBuildTheRealPagesAndTheirSignInOpens();
    void accountDeletionBuildsItsPage();
};

void TestAccountModule::settingsBuildTheRealPagesAndTheirSignInOpens_data()
{
    QTest::addColumn<int>("destination");
    QTest::addColumn<QByteArray>("className");

    QTest::newRow("member quotas")
        << int(SettingsDestination::memberQuotas) << QByteArray("MemberQuotasPage");
    QTest::newRow("audit log") << int(SettingsDestination::auditLog)
                               << QByteArray("OrgAuditLogPage");
}

void TestAccountModule::settingsBuildTheRealPagesAndTheirSignInOpens()
{
    QFETCH(int, destination);
    QFETCH(QByteArray, className);
    ComposedApp composed;
    VantleApp &app = *composed.app;
    // The navigator is null until start-up has got far enough, so nothing may be pushed before
    // this wait succeeds.
    QTRY_VERIFY_WITH_TIMEOUT(app.contentNavigator() != nullptr, 9000);

    QWidget *page = app.settingsPageBuilders().builder(SettingsDestination(destination))();
    QCOMPARE(QByteArray(page->metaObject()->className()), className);
    AppNavigator *content = app.contentNavigator();
    content->push(AppRoute::page(page, u"settings-page"_s));
    // Signed out, the page offers only the sign-in, which opens the sign-in page.
    auto *login = page->findChild<QPushButton *>(u"org-login-required-button"_s);
    QVERIFY(login);
    QTRY_VERIFY(login->isVisible());
    QTest::mouseClick(login, Qt::LeftButton);
    QTRY_COMPARE(QByteArray(content->currentRoute()->widget->metaObject()->className()),
                 QByteArray("LoginPage"));
}

void TestAccountModule::accountDeletionBuildsItsPage()
{
    ComposedApp composed;
    VantleApp &app = *composed.app;
    QTRY_VERIFY_WITH_TIMEOUT(app.contentNavigator() != nullptr, 9000);

    const SettingsPageBuilders::Builder builder =
        app.settingsPageBuilders().builder(SettingsDestination::accountDeletion);
    // An empty std::function throws when called, so the builder is checked first.
    QVERIFY(builder);
    QWidget *page = builder();
    QCOMPARE(QByteArray(page->metaObject()->className()), QByteArray("AccountDeletionPage"));
    app.contentNavigator()->push(AppRoute::page(page, u"settings-page"_s));
    // Signed out, the eligibility cannot load: the failure view offers a retry.
    auto *retry = page->findChild<QPushButton *>(u"account-deletion-retry"_s);
    QVERIFY(retry);
    QTRY_VERIFY(retry->isVisible());
}

QTEST_MAIN(TestAccountModule)
#include "tst_account_module.moc"
