/*
 * Opens the help centre through the developer module, the router and the navigator, and follows it
 * to the documentation and to a video that really plays. ModuleFixture joins these to the
 * development service: the module supplies the areas, the router finds one by id, and its page
 * lands in the navigator inside the shown window. The tests then press buttons found by object
 * name and poll, since pages, downloads and playback arrive later.
 */
#include "features/developer/developer_docs_page.h"
#include "features/developer/developer_module.h"
#include "features/developer/support/help_center_page.h"
#include "features/developer/support/help_center_page_state.h"
#include "features/developer/support/help_video_page.h"
#include "features/developer/support/help_video_page_state.h"
#include "features/developer/support/help_video_player.h"

#include "core/app_services.h"
#include "core/consent/ai_sharing_controller.h"
#include "core/images/image_file_cache.h"
#include "core/media/media_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_area_registry.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_router.h"
#include "platform/navigation/app_router_scope.h"

#include "support/button_drive.h"
#include "support/dev_service/support.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The developer area as the application registers it, over the development service and a
// client with the media cache, as the application's.
struct ModuleFixture
{
    // The documentation list is routed as empty, so the documentation page gets an answer without
    // any documents. The window is shown after the scopes and the navigator are nested in it.
    ModuleFixture()
    {
        registerSupportDevService(session.service, DevServiceFixtures());
        session.service.route(
            "GET", "/api/docs/mobile", FakeResponse::json({{"docs", Json::array()}}));
        session.signIn();
        auto *theme = new ThemeScope;
        window.setChild(theme);
        auto *routerScope = new AppRouterScope(&router);
        theme->setChild(routerScope);
        routerScope->setChild(navigator);
        window.resize(1100, 1000);
        window.show();
    }

    // Looks among the descendants of the top route's widget, not at that widget itself, so it
    // suits a page wrapped in a scope. Gives null when there is no route or no such page, which
    // lets callers poll it.
    template <typename T> T *current() const
    {
        const std::optional<AppRoute> route = navigator->currentRoute();
        return route ? route->widget->findChild<T *>() : nullptr;
    }

    SessionFixture session;
    QTemporaryDir cacheFolder;
    ImageFileCache imageCache{cacheFolder.filePath(u"images"_s)};
    MediaFileCache mediaCache{cacheFolder.filePath(u"media"_s)};
    HttpClient transport;
    // The order of these members matters: the client refers to the session, transport and media
    // cache above it, and the services below refer to the client.
    ApiClient api{*session.controller, session.config, transport, &mediaCache};
    AiSharingController sharing{api, *session.controller};
    AppServices services{.config = session.config,
                         .messenger = session.appMessenger,
                         .preferences = *session.preferences,
                         .session = *session.controller,
                         .api = api,
                         .aiSharing = sharing,
                         .imageCache = imageCache,
                         .mediaCache = mediaCache,
                         .clock = AppClock::system(),
                         .versionInfo = {}};
    AppAreaRegistry areas;
    // Nothing else in the fixture fills the areas, so what the router can open comes from this
    // module.
    DeveloperModule module{services, areas};
    AppNavigator *navigator = new AppNavigator;
    // Whatever widget asks, the answer is the one navigator. It is read when the router calls, not
    // when the router is built.
    AppRouter router{areas, [this](const QWidget *) {
                         return navigator;
                     }};
    // Declared last and so destroyed first: the pages inside it go while the services, the module
    // and the router still exist.
    AppStringsScope window{AppStrings::english()};
};

} // namespace

class TestHelpModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpRowOpensTheCentreAndTheDocumentationWithoutASlug();
    void theClipPlaysWithItsCaptions();
};

void TestHelpModule::helpRowOpensTheCentreAndTheDocumentationWithoutASlug()
{
    ModuleFixture f;
    const AppArea *help = f.areas.findSettings(SettingsDestination::help);
    QVERIFY(help);
    QCOMPARE(help->id, u"help"_s);
    QVERIFY(f.router.open(u"help"_s));
    QTRY_VERIFY(f.window.findChild<HelpCenterPage *>());
    // The button may be pressed as soon as the help centre is found, as it is part of that page.
    auto *documentation = f.window.findChild<QAbstractButton *>(u"help-documentation"_s);
    QVERIFY(ButtonDrive::drive(documentation, u"press action"_s));
    DeveloperDocsPage *docs = nullptr;
    // The macro evaluates the assignment again on each try, so the pointer is fresh once the route
    // has changed. Here the page is the route's own widget, which current() would not find.
    QTRY_VERIFY(
        (docs = qobject_cast<DeveloperDocsPage *>(f.navigator->currentRoute()->widget.data())));
    // The row opens the documentation with no document chosen beforehand.
    QVERIFY(!docs->initialDocument());
}

void TestHelpModule::theClipPlaysWithItsCaptions()
{
    ModuleFixture f;
    QVERIFY(f.router.open(u"help"_s));
    QAbstractButton *card = nullptr;
    QTRY_VERIFY((card = f.window.findChild<QAbstractButton *>(u"help-video-sign-up"_s)));
    QVERIFY(ButtonDrive::drive(card, u"press action"_s));
    HelpVideoPage *page = nullptr;
    QTRY_VERIFY((page = f.current<HelpVideoPage>()));
    // The clip is really downloaded and opened here, hence the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(!page->state().isLoading(), 20'000);
    QVERIFY(!page->state().error());
    HelpVideoPlayer *player = page->state().player();
    QVERIFY(player);
    QTRY_VERIFY(player->hasCaptions());
    // Any length from 4900 to 5100 ms passes for the five-second clip.
    QTRY_VERIFY(qAbs(player->duration() - 5000) <= 100);

    // From the second chapter (2.5 s) the second caption shows.
    QAbstractButton *chapter = f.window.findChild<QAbstractButton *>(u"help-video-chapter-1"_s);
    // Chapter buttons count from 0, so this is the second. Clicking it also starts playback; the
    // play button is never pressed.
    QVERIFY(ButtonDrive::drive(chapter, u"click"_s));
    QTRY_VERIFY(player->isPlaying());
    QLabel *caption = nullptr;
    // The label is looked up again on each try and tested for null first, as it need not be there
    // yet.
    QTRY_VERIFY_WITH_TIMEOUT((caption = f.window.findChild<QLabel *>(u"help-video-caption"_s)) &&
                                 caption->isVisible() &&
                                 caption->text() == u"Choose Personal to sign up\nfor yourself."_s,
                             5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        f.window.findChild<QLabel *>(u"help-video-time"_s)->text().endsWith(u" / 0:05"_s), 5000);

    // The page pushed above pauses it.
    f.navigator->push(AppRoute::page(new QWidget, u"above"_s));
    // The video page stays in the navigator beneath the new one, so the player pointer still
    // holds.
    QTRY_VERIFY(!player->isPlaying());
}

QTEST_MAIN(TestHelpModule)
#include "tst_help_module.moc"
