/*
 * Builds a marketplace page, or just its state, over fake services. PageFixture holds the session,
 * the routed catalogue and the services; makeState() starts a page state on them without a widget.
 * PageHarness nests a theme scope and a navigator in a window, and its open() creates the page
 * from the fixture's parts, pushes it and waits until the window is exposed. Set clipboard and
 * clock before open(), which hands their current values to the page.
 */
#pragma once

#include "desktop_apps_fixture.h"

#include "features/marketplace/catalog/marketplace_service.h"
#include "features/marketplace/page/marketplace_page.h"
#include "features/marketplace/page/marketplace_page_state.h"

#include "core/app_lifecycle.h"
#include "core/auth/auth_session_controller.h"
#include "core/images/image_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include "support/fake_response.h"
#include "support/session_fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// A static catalogue entry "app-<slug>" with extra keys over it.
inline Json appJson(const QString &slug, Json extra = Json::object())
{
    // Slug "a0" gives the id "app-a0" and the display name "App a0", so catalogueOf(3) holds
    // app-a0, app-a1 and app-a2.
    Json app{{"id", (u"app-"_s + slug)},
             {"slug", slug},
             {"display_name", (u"App "_s + slug)},
             {"summary", "Summary."},
             {"category", "General"},
             {"pricing_mode", "free"},
             {"kind", "static"}};
    // A key in extra replaces the default of the same name; a new key is added.
    app.update(extra);
    return app;
}

inline Json catalogueOf(int count)
{
    Json apps = Json::array();
    for (int i = 0; i < count; ++i)
        apps.push_back(appJson(u"a%1"_s.arg(i)));
    return apps;
}

// A signed-in session, the marketplace over it, the desktop-apps service over the fake host.
struct PageFixture
{
    PageFixture()
    {
        session.setMemberships(
            Json::array({SessionFixture::membership(u"org-a"_s, u"organization"_s),
                         SessionFixture::membership(u"org-b"_s, u"personal"_s)}));
        setCatalogue(catalogueOf(3));
        session.service.route("GET", "/api/desktop-apps", FakeResponse::json(Json::array()));
        marketplace = std::make_unique<MarketplaceService>(*session.client);
    }

    void setCatalogue(const Json &apps, int delayMs = 0)
    {
        session.service.route(
            "GET", "/api/marketplace/apps", FakeResponse::json(apps).withDelay(delayMs));
    }

    qsizetype catalogueRequests() const
    {
        return session.service.requests("GET", "/api/marketplace/apps").size();
    }

    std::unique_ptr<MarketplacePageState> makeState()
    {
        // The state is built on the fixture's own controller, service and lifecycle, so it has to
        // be dropped before the fixture.
        auto state =
            std::make_unique<MarketplacePageState>(*session.controller, *marketplace, &lifecycle);
        state->start();
        return state;
    }

    SessionFixture session;
    // Declared after session so that it is destroyed first: it is built on the session's client.
    std::unique_ptr<MarketplaceService> marketplace;
    DesktopAppsFixture desktop;
    AppLifecycle lifecycle;
};

struct PageHarness
{
    explicit PageHarness(const AppStrings &texts = AppStrings::english(),
                         VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        window.resize(1280, 1400);
    }

    void open()
    {
        // As the composition root does: session headers only to the API's origin.
        imageCache.setApiOrigin(fixture.session.config.apiBaseUrl);
        page =
            new MarketplacePage(MarketplacePage::Services{.session = *fixture.session.controller,
                                                          .marketplace = *fixture.marketplace,
                                                          .desktopApps = *fixture.desktop.service,
                                                          .imageCache = &imageCache,
                                                          .lifecycle = &fixture.lifecycle,
                                                          .clipboard = clipboard,
                                                          .clock = clock},
                                fixture.session.config.apiBaseUrl,
                                [this](QWidget *) { ++logins; });
        navigator->push(AppRoute::page(page));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Comes before window because members are destroyed in reverse order: the services must
    // outlive the window that shows the page.
    PageFixture fixture;
    QTemporaryDir cacheFolder;
    // Needs cacheFolder declared above it, since this initialiser already asks it for a path.
    ImageFileCache imageCache{cacheFolder.filePath(QStringLiteral("images"))};
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    // Null until open() has run.
    MarketplacePage *page = nullptr;
    // The system's when none.
    MarketplaceClipboard *clipboard = nullptr;
    AppClock *clock = nullptr;
    int logins = 0;
};
