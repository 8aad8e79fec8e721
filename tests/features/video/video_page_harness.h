/*
 * Builds the whole video page for a test and gives it handles to steer and inspect it. The
 * constructor sets the service's routes and the sign-in state first, then nests the theme,
 * reporting, image cache and navigator inside the strings window, and pushes the page last. A test
 * usually calls waitLoaded() next, sets nextPick before triggering a pick, and reads picks and
 * loginOpened to see what the page asked for.
 */
#pragma once

#include "video_state_fixture.h"

#include "features/video/page/video_creation_page.h"

#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

// The video page in a window with every scope it reads, over the fixture's service: the
// analysis answers with a brief of three colour palettes and no ad concepts, uploads answer
// with "u/<name>".
struct VideoPageHarness : VideoStateFixture
{
    static QByteArray png(QSize size = {64, 48}, QColor color = Qt::darkCyan)
    {
        // A plain one-colour picture, encoded in memory; the buffer owns its bytes, so no file is
        // needed.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return buffer.data();
    }

    static Json brief()
    {
        // The Slate palette's description is only spaces, so the three palettes cover both filled
        // and blank descriptions.
        return Json::parse(
            R"({"brief": {"productName": "Aurora lamp", "summary": "A warm desk lamp.",
            "productNameSuggestions": [{"title": "Short", "text": "Aurora"}],
            "sellingPointSuggestions": [{"title": "Warm", "text": "Warm light for late hours"},
                                        {"title": "Dimmable", "text": "Dims smoothly"}],
            "brandStyleSuggestions": [{"title": "Calm", "text": "Calm and modern"}],
            "videoDirectionSuggestions": [{"title": "Desk", "text": "A desk at night"}],
            "colorPalettes": [{"title": "Amber", "description": "warm amber"},
                              {"title": "Slate", "description": "  "},
                              {"title": "Ivory", "description": "soft"}],
            "targetAudiences": [{"title": "Students", "description": "late study"}],
            "environments": [{"title": "Desk", "description": "home office"}],
            "adConcepts": []}, "fallback": false})");
    }

    explicit VideoPageHarness(const QString &role = QStringLiteral("owner"),
                              const AppStrings &texts = AppStrings::english(),
                              VantleBrightness brightness = VantleBrightness::Light,
                              bool signIn = true)
        : VideoStateFixture(role), window(texts)
    {
        FakeService &service = session.service;
        service.route("POST", "/api/media/uploads", [](const RecordedRequest &request) {
            // The key follows the first form part: "lamp.png" gives "u/lamp.png", and a request
            // without parts gives "u/file". Type and size are fixed, whatever was sent.
            const QString name = request.formParts.isEmpty() ? QStringLiteral("file")
                                                             : request.formParts.first().fileName;
            return FakeResponse::json({{"key", (QStringLiteral("u/") + name).toStdString()},
                                       {"mimeType", "image/png"},
                                       {"name", name.toStdString()},
                                       {"size", 2048}});
        });
        service.route("POST", "/api/media/product-video-brief", FakeResponse::json(brief()));
        service.route("GET", "/api/content-reports", FakeResponse::json({{"keys", Json::array()}}));
        // Signing out comes before the page is built, so the page starts without a user.
        if (!signIn)
            awaitTask(session.controller->signOut());
        cache = std::make_unique<ImageFileCache>(cacheFolder.path());
        auto *theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        auto *reportScope = new ContentReportScope();
        theme->setChild(reportScope);
        auto *cacheScope = new ImageCacheScope(cache.get());
        reportScope->setChild(cacheScope);
        navigator = new AppNavigator;
        cacheScope->setChild(navigator);
        // The callbacks capture this, so the page must not outlive the harness. Polling uses the
        // fixture's clock, so a test advances it by 3000 ms instead of waiting.
        VideoCreationPageState::Inputs inputs{.session = *session.controller,
                                              .videos = *videos,
                                              .onLoginRequested = [this] { ++loginOpened; },
                                              .pickProductImage = [this] { return pick(); },
                                              .pollInterval = std::chrono::milliseconds(3000),
                                              .draftStore = drafts,
                                              .clock = &clock};
        page = new VideoCreationPage(std::move(inputs));
        navigator->push(AppRoute::page(page, QStringLiteral("video")));
        window.resize(1280, 900);
        window.show();
        // Lets queued events run once; the workspace may still be loading afterwards.
        QTest::qWait(0);
    }

    QCoro::Task<std::optional<VideoStudio::PickedProductImage>> pick()
    {
        // Counts the call and returns a copy of nextPick, which stays set for later picks. Left
        // unset, it yields an empty optional.
        ++picks;
        co_return nextPick;
    }

    // Null when the page has no descendant of that type and name; widgets outside the page are not
    // searched.
    template <typename T> T *find(const QString &name) const { return page->findChild<T *>(name); }

    void waitLoaded()
    {
        // A finished load with no models does not count as loaded. On a time-out the macro records
        // the failure and returns from this method.
        QTRY_VERIFY(!page->state().loadingWorkspace() && !page->state().videoModels().isEmpty());
        QTRY_VERIFY(!page->state().loadingEffectTemplates());
        QTest::qWait(0);
    }

    void shoot(const QString &name)
    {
        QDir().mkpath(QStringLiteral("/tmp/shots/video"));
        // Leaves time for pending repaints to reach the picture.
        QTest::qWait(20);
        window.grab().save(QStringLiteral("/tmp/shots/video/%1.png").arg(name));
    }

    // The order matters on destruction: the window goes first, then the cache its scope points to,
    // then the folder holding the files.
    QTemporaryDir cacheFolder;
    std::unique_ptr<ImageFileCache> cache;
    AppStringsScope window;
    AppNavigator *navigator = nullptr;
    VideoCreationPage *page = nullptr;
    std::optional<VideoStudio::PickedProductImage> nextPick;
    int picks = 0;
    int loginOpened = 0;
};
