/*
 * Builds an image creation page inside a shown window, on top of the services that
 * ImageStateFixture has already set up. The window holds the theme, report and image cache scopes,
 * one inside the other, then the navigator, which gets the page as a route. A test calls
 * waitLoaded before looking at the page, then reaches its widgets with find.
 */
#pragma once

#include "image_state_fixture.h"

#include "features/image/page/image_creation_page.h"

#include "core/images/image_cache_scope.h"
#include "core/reporting/content_report_scope.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include <QDir>

using namespace Qt::StringLiterals;

// The studio page in a window with every scope it reads, over the fixture's service.
struct PageHarness : ImageStateFixture
{
    explicit PageHarness(bool signIn = true,
                         const QString &role = u"owner"_s,
                         const AppStrings &texts = AppStrings::english(),
                         VantleBrightness brightness = VantleBrightness::Light)
        : ImageStateFixture(signIn, role), window(texts)
    {
        // The scopes are nested before the page is pushed, so that it finds them above it.
        auto *theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        auto *reportScope = new ContentReportScope(reports.get());
        theme->setChild(reportScope);
        auto *cacheScope = new ImageCacheScope(cache.get());
        reportScope->setChild(cacheScope);
        navigator = new AppNavigator;
        cacheScope->setChild(navigator);
        ContentReportService *reportService = reports.get();
        // The page gets the manual clock, so time for polling moves when the test advances it.
        ImageCreationPageState::Inputs inputs{
            .session = *session.controller,
            .images = *images,
            .preferences = *session.preferences,
            .loadHiddenKeys = [reportService] { return reportService->loadHiddenKeys(); },
            .pickReference = {},
            .writeToPhotoLibrary = {},
            .pollInterval = kInterval,
            .clock = &clock,
            .randomBytes = {},
        };
        // Opening the login is only counted, which lets a test check the request without a login
        // page.
        page = new ImageCreationPage(std::move(inputs), [this] { ++loginOpened; });
        navigator->push(AppRoute::page(page, u"image"_s));
        window.resize(1200, 900);
        window.show();
        ManualClock::settle();
        QTest::qWait(0);
    }

    template <typename T> T *find(const QString &name) const { return page->findChild<T *>(name); }

    void waitLoaded()
    {
        // On a timeout this macro leaves only the helper; the calling test carries on with its
        // failure recorded.
        QTRY_VERIFY(page->state().modelsLoaded() && !page->state().loading());
        QTest::qWait(0);
    }

    void shoot(const QString &name)
    {
        // Saving an image does not create missing folders.
        QDir().mkpath(u"/tmp/shots/image"_s);
        window.grab().save(u"/tmp/shots/image/%1.png"_s.arg(name));
    }

    // Destroyed before the members of the base, so the window goes before the services.
    AppStringsScope window;
    AppNavigator *navigator = nullptr;
    ImageCreationPage *page = nullptr;
    int loginOpened = 0;
};
