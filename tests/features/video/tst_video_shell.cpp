/*
 * Starts the whole application on a fake service and follows a signed-out user from the video page
 * to the login page. The shell appears only some time after the window is shown, so the test waits
 * for it before using the content navigator. Each step is then judged by the navigator's current
 * route: its widget's class and the rail destination in its argument.
 */
#include "features/video/page/video_creation_page.h"

#include "core/auth/in_memory_secure_store.h"
#include "core/binary_messenger.h"
#include "core/preferences.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/desktop_rail_destination.h"
#include "shell/chat_shell_page.h"
#include "shell/chat_shell_state.h"
#include "shell/vantle_app.h"

#include "support/fake_auth_service.h"
#include "support/fake_service.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// The video studio inside the whole application, over one fake service.
class TestVideoShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void railOpensThePageAndItsSignInPushesTheLogin();
};

void TestVideoShell::railOpensThePageAndItsSignInPushesTheLogin()
{
    FakeService service;
    FakeAuthService auth{service, u"anon-key"_s};
    // Service, auth and messenger are declared before app, so they are destroyed after it.
    BinaryMessenger messenger;
    AppConfig config = envDevConfig();
    config.apiBaseUrl = service.baseUrl();
    config.supabaseUrl = service.baseUrl().toString();
    config.supabaseAnonKey = u"anon-key"_s;
    VantleApp::Platform platform;
    // Both stores live in memory, so each run starts signed out with no saved preferences.
    platform.preferences = Preferences::inMemory();
    platform.secureStore = std::make_unique<InMemorySecureStore>();
    // Platform owns the secure store through a unique_ptr, so it has to be moved in.
    VantleApp app(config, messenger, std::move(platform));
    app.resize(1100, 760);
    app.show();
    QTRY_VERIFY_WITH_TIMEOUT(app.chatShell() != nullptr, 9000);
    AppNavigator *content = app.contentNavigator();
    QVERIFY(content);

    app.openVideoCreation(nullptr);
    QCOMPARE(content->currentRoute()->widget->metaObject()->className(), "VideoCreationPage");
    QCOMPARE(DesktopRail::fromRouteArgument(content->currentRoute()->argument),
             std::optional(DesktopRailDestination::video));
    QTRY_COMPARE(app.chatShell()->state().currentRailDestination(),
                 std::optional(DesktopRailDestination::video));

    // Signed out: its sign-in opens the login page, untagged, on the same navigator.
    auto *page = qobject_cast<VideoCreationPage *>(content->currentRoute()->widget);
    QVERIFY(page);
    auto *login = page->findChild<QPushButton *>(u"video-creation-login"_s);
    QTRY_VERIFY(login && login->isVisible());
    QTest::mouseClick(login, Qt::LeftButton);
    QTRY_COMPARE(content->currentRoute()->widget->metaObject()->className(), "LoginPage");
    // The login route carries no rail destination, unlike the video route beneath it.
    QCOMPARE(DesktopRail::fromRouteArgument(content->currentRoute()->argument), std::nullopt);
}

QTEST_MAIN(TestVideoShell)
#include "tst_video_shell.moc"
