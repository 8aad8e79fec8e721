/*
 * Builds a signed-in session with canned HTTP answers, on which tests drive the video creation
 * page state without a network. The constructor sets the routes, signs in and then builds the
 * video service on the session's client. Each state from makeState() works on the fixture's
 * session, service, draft store and clock, so it must be destroyed before the fixture.
 */
#pragma once

#include "in_memory_video_draft_store.h"

#include "features/video/page/video_creation_page_state.h"
#include "features/video/video_service.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// A signed-in video page state over the fake service: two promo models ("motion", the
// default, and "sound"), two keyframe models ("studio" reshoots, the default; "plain" does not
// say), a history page, a library page and effect templates.
struct VideoStateFixture
{
    // The defaults differ on purpose: durations 5 and 10 make a switch of model visible, and
    // "plain" comes before the default "studio", so taking the first keyframe model instead of the
    // marked one shows.
    static Json catalogue()
    {
        return Json::parse(R"({"models": {"video": [
            {"id": "motion", "is_default": true,
             "studio_schema": {"mediaParams": [{"name": "first_frame", "media": "image", "required": true}]},
             "parameters": [{"name": "duration", "enum": [5, 10, 15], "default": 5},
                            {"name": "aspect_ratio", "enum": ["16:9", "9:16"]}]},
            {"id": "sound",
             "studio_schema": {"mediaParams": [{"name": "image", "media": "image", "required": true}]},
             "parameters": [{"name": "duration", "enum": [5, 10, 15], "default": 10}]}],
            "image": [{"id": "plain"}, {"id": "studio", "is_default": true}]}})");
    }

    // One video and one image, so that a filter by media type has something to drop.
    static Json library()
    {
        return Json::parse(R"({"data": [
            {"storage_key": "v/1.mp4", "mime_type": "video/mp4", "url": "https://cdn.test/1.mp4"},
            {"storage_key": "i/2.png", "mime_type": "image/png", "url": "https://cdn.test/2.png"}],
            "hasMore": true})");
    }

    explicit VideoStateFixture(const QString &role = QStringLiteral("owner"))
    {
        FakeService &service = session.service;
        session.setMemberships(Json::array({SessionFixture::membership(
            QStringLiteral("personal-1"), QStringLiteral("personal"), role)}));
        // The routes stand before signIn(), so that a request sent during or after it finds its
        // answer.
        service.route("GET", "/api/media/models", FakeResponse::json(catalogue()));
        service.route(
            "GET",
            "/api/media/video-generations",
            FakeResponse::json(Json::parse(R"({"jobs": [{"id": "j1", "status": "succeeded"},
                          {"id": "j2", "status": "failed"}], "hasMore": true, "nextCursor": "2"})")));
        service.route("GET", "/api/media/artifacts", FakeResponse::json(library()));
        service.route("GET",
                      "/api/media/video-effect-templates",
                      FakeResponse::json(Json::parse(R"({"templates": [
                          {"id": "t1", "name": "Glow", "text_line_limit": 0},
                          {"id": "t2", "name": "Drop", "text_line_limit": 3}]})")));
        session.signIn();
        videos = std::make_unique<VideoService>(*session.client);
    }

    std::unique_ptr<VideoCreationPageState> makeState()
    {
        // The draft store is picked at the moment of this call, so a test that sets store must do
        // so first.
        VideoCreationPageState::Inputs inputs{.session = *session.controller,
                                              .videos = *videos,
                                              .onLoginRequested = {},
                                              .pickProductImage = {},
                                              .pollInterval = std::chrono::milliseconds(3000),
                                              .draftStore = store ? *store : drafts,
                                              .clock = &clock};
        return std::make_unique<VideoCreationPageState>(std::move(inputs));
    }

    // A started state whose first load has ended.
    std::unique_ptr<VideoCreationPageState> loadedState()
    {
        std::unique_ptr<VideoCreationPageState> state = makeState();
        awaitTask(state->loadWorkspace());
        // The templates may still be loading when the workspace task ends. A time-out only warns,
        // and the state is returned all the same.
        if (!QTest::qWaitFor([&state] { return !state->loadingEffectTemplates(); }))
            qWarning("the effect templates did not load");
        return state;
    }

    SessionFixture session;
    ManualClock clock;
    InMemoryVideoDraftStore drafts;
    // When set, the states use it instead of drafts.
    VideoDraftStore *store = nullptr;
    // Declared last and so destroyed first, while the session whose client it was built on still
    // exists.
    std::unique_ptr<VideoService> videos;
};
