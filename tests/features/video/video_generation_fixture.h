#pragma once

#include "video_state_fixture.h"

#include "features/video/page/video_text_model.h"

#include <QStringList>

#include <atomic>
#include <functional>

// A video page state ready to generate against the fake service: a model with an end frame
// ("motion", the default), one without ("single"), one with native audio ("voiced"), a keyframe
// model; keyframe jobs that succeed at the first poll, comparisons that pass, a video job
// "vj-1" that runs for one poll, the gate and the merge. Time moves only through drive().
struct VideoGenerationFixture : VideoStateFixture
{
    static Json generationCatalogue()
    {
        return Json::parse(R"({"models": {"video": [
            {"id": "motion", "is_default": true,
             "studio_schema": {"mediaParams": [{"name": "first_frame", "media": "image", "required": true},
                                               {"name": "last_frame", "media": "image"}]},
             "parameters": [{"name": "duration", "enum": [5, 10, 15], "default": 5},
                            {"name": "aspect_ratio", "enum": ["16:9", "9:16"]}]},
            {"id": "single",
             "studio_schema": {"mediaParams": [{"name": "image", "media": "image", "required": true}]},
             "parameters": [{"name": "duration", "enum": [5, 10, 15], "default": 5}]},
            {"id": "voiced",
             "studio_schema": {"mediaParams": [{"name": "image", "media": "image", "required": true}]},
             "parameters": [{"name": "duration", "enum": [5, 10, 15], "default": 5},
                            {"name": "generate_audio", "type": "boolean", "default": false}]}],
            "image": [{"id": "studio", "is_default": true}, {"id": "other"}]}})");
    }

    static FakeResponse job(const char *status, const Json &data = Json())
    {
        Json body{{"status", status}};
        if (!data.is_null())
            body["data"] = data;
        return FakeResponse::json(body);
    }

    static Json videoResult()
    {
        return Json::array({Json{{"url", "https://cdn.test/vj-1.mp4"},
                                 {"downloadUrl", "https://cdn.test/vj-1.mp4?download=1"},
                                 {"storageKey", "video/vj-1.mp4"}}});
    }

    explicit VideoGenerationFixture(const QString &role = QStringLiteral("owner"))
        : VideoStateFixture(role)
    {
        FakeService &service = session.service;
        service.removeRoute("GET", "/api/media/models");
        service.route("GET", "/api/media/models", FakeResponse::json(generationCatalogue()));
        const std::shared_ptr<std::atomic_int> frames = std::make_shared<std::atomic_int>(0);
        service.route("POST", "/api/media/generations", [frames](const RecordedRequest &) {
            return FakeResponse::json({{"id", "kf-" + std::to_string(++*frames)}});
        });
        service.route("GET", "/api/media/generations/*", [](const RecordedRequest &request) {
            const std::string id = request.path.section(u'/', -1).toStdString();
            return job("succeeded",
                       Json::array({Json{{"url", "https://cdn.test/" + id + ".png"},
                                         {"storageKey", "frames/" + id + ".png"}}}));
        });
        service.route(
            "POST", "/api/media/keyframes/compare", FakeResponse::json({{"tooSimilar", false}}));
        service.route("POST", "/api/media/video-generations", FakeResponse::json({{"id", "vj-1"}}));
        service.routeSequence("GET",
                              "/api/media/video-generations/vj-1",
                              {job("running"), job("succeeded", videoResult())});
        service.route("POST",
                      "/api/media/product-video-quality",
                      FakeResponse::json({{"status", "passed"}, {"score", 90}}));
        service.route("POST",
                      "/api/media/video-merge",
                      FakeResponse::json({{"data",
                                           Json::array({Json{{"url", "https://cdn.test/merged.mp4"},
                                                             {"storageKey", "video/merged.mp4"}}})},
                                          {"audioReport", {{"status", "mixed"}}}}));
        service.route(
            "POST",
            "/api/media/storage-urls",
            FakeResponse::json({{"urls", {{"u/lamp.png", "https://cdn.test/fresh.png"}}}}));
    }

    static VideoStudio::UploadedProductImage lamp()
    {
        return VideoStudio::UploadedProductImage{.key = QStringLiteral("u/lamp.png"),
                                                 .mimeType = QStringLiteral("image/png"),
                                                 .name = QStringLiteral("lamp.png"),
                                                 .size = 2048};
    }

    // Loaded, with the lamp, a brief, two creative texts and one subtitle line.
    std::unique_ptr<VideoCreationPageState> readyState()
    {
        std::unique_ptr<VideoCreationPageState> state = loadedState();
        state->setProductImage(lamp(), VideoStudio::ProductVideoBriefResult());
        state->productName().setText(QStringLiteral("Aurora lamp"));
        state->sellingPoints().setText(QStringLiteral("Warm light"));
        state->addSubtitleLine();
        state->subtitleLine(0).setText(QStringLiteral("Light the late hours"));
        // The edits' debounced save goes before the test's own time starts.
        clock.advance(std::chrono::milliseconds(450));
        return state;
    }

    // Moves the clock a poll at a time (step) until done holds, letting each answer arrive;
    // false when it still does not after polls steps.
    bool drive(const std::function<bool()> &done,
               int polls = 40,
               std::chrono::milliseconds step = std::chrono::milliseconds(3000))
    {
        for (int i = 0; i < polls; ++i) {
            QTest::qWaitFor([&] { return done() || clock.pendingTimers() > 0; }, 5000);
            if (done())
                return true;
            clock.advance(step);
        }
        QTest::qWaitFor(done, 2000);
        return done();
    }

    // The requests of the run: everything but the workspace's and the history's reads.
    QStringList runRequests() const
    {
        QStringList seen;
        for (const RecordedRequest &request : session.service.requests()) {
            const QString path = request.path;
            if (!path.startsWith(u"/api/media/") || path == u"/api/media/models" ||
                path == u"/api/media/artifacts" || path == u"/api/media/video-effect-templates" ||
                (request.method == u"GET" && path == u"/api/media/video-generations"))
                continue;
            seen.append(request.method + u' ' + path);
        }
        return seen;
    }

    QString scope() const { return session.controller->user()->id + QStringLiteral(":personal-1"); }
};
