// The story workflow panel's quiet reloads against a loopback service on a manual clock: a
// film stage of 20 tracks of 50 clips and an assets stage of 45 assets, 600 polls each, first
// with unchanged answers, then with one item changed per poll. Prints the time per quiet
// reload, the widgets created and the timers left pending, per hundred polls, and what a full
// build of the film stage creates.
#include "features/studio/shared/studio_workflow_service.h"
#include "features/studio/studio_story_workflow_panel.h"

#include "core/api/api_client.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int kDefaultPolls = 600;
// Polls are reported in six groups, so a cost that climbs as the panel stays open shows up from
// one group to the next.
constexpr int kWindows = 6;
constexpr int kTracks = 20;
constexpr int kClips = 50;
constexpr int kAssets = 45;

// Counts the widgets made anywhere in the application.
class WidgetCounter : public QObject
{
public:
    // A running total that is never reset; callers take the difference between two readings.
    int created = 0;

protected:
    // Installed on the application, so it sees the events of its objects before they do. A widget
    // is counted when it is added to a parent, so moving it to another parent counts again.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            auto *child = static_cast<QChildEvent *>(event)->child();
            created += child && child->isWidgetType() ? 1 : 0;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Lengthens one clip to 2000 ms, picked by changed modulo the 1000 clips: 1234 picks index 234,
// which is clip 34 of track 4. With -1 the remainder is -1, which matches no index, so all clips
// stay at 1000 ms and the answer is the same each time.
Json timeline(int changed)
{
    Json tracks = Json::array();
    for (int t = 0; t < kTracks; ++t) {
        Json clips = Json::array();
        for (int c = 0; c < kClips; ++c) {
            const int index = t * kClips + c;
            clips.push_back(
                Json{{"clipKey", "clip-" + std::to_string(index)},
                     {"timelineStartMs", c * 1000},
                     {"durationMs", index == changed % (kTracks * kClips) ? 2000 : 1000},
                     {"sourceInMs", 0},
                     {"sourceOutMs", 1000},
                     {"gain", 1.0}});
        }
        tracks.push_back(Json{{"trackKey", "track-" + std::to_string(t)},
                              {"name", "Track " + std::to_string(t + 1)},
                              {"trackType", t == kTracks - 1 ? "caption" : "video"},
                              {"muted", false},
                              {"locked", false},
                              {"clips", clips}});
    }
    return Json{{"timeline",
                 {{"timelineId", "t"},
                  {"revisionId", "r1"},
                  {"storyboardRevisionId", "s1"},
                  {"document", {{"tracks", tracks}}}}}};
}

// User plus system time of the whole process, all threads included. Set against the elapsed time,
// it shows how much of a reload was waiting.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// One slot per group of polls: the times are means, the widgets a total, and the timers the count
// after the group's last poll.
struct Run
{
    double msPerReload[kWindows] = {};
    double cpuPerReload[kWindows] = {};
    int widgetsPerWindow[kWindows] = {};
    int timers[kWindows] = {};
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // A smaller count for a quick look: bench_studio_panel_poll 60.
    const int polls = argc > 1 ? std::max(kWindows, QByteArray(argv[1]).toInt()) : kDefaultPolls;
    // Whole division drops the remainder: 65 polls make groups of 10 and run 60. The minimum of
    // kWindows above keeps this at 1 or more, even for an argument that is not a number, as
    // toInt() then gives 0.
    const int perWindow = polls / kWindows;
    SessionFixture session;
    session.signIn();
    FakeService &service = session.service;
    // Written by the poll loop and read by the route handlers below, so it is atomic in case they
    // run on different threads. -1 stands for unchanged answers.
    std::atomic<int> changed{-1};
    service.route("GET", "/api/studio/projects/p1/timeline", [&changed](const RecordedRequest &) {
        return FakeResponse::json(timeline(changed.load()));
    });
    service.route("GET",
                  "/api/studio/projects/p1/renders",
                  FakeResponse::json(Json::parse(R"({"renders": {"jobs": [{"id": "j",
                      "status": "running", "timelineRevisionId": "r1"}], "outputs": []}})")));
    Json assets = Json::array();
    for (int a = 0; a < kAssets; ++a)
        assets.push_back(Json{{"id", "asset-" + std::to_string(a)}, {"assetType", "character"}});
    service.route("GET",
                  "/api/studio/projects/p1/story-workspace",
                  FakeResponse::json(Json{{"workspace", {{"assets", assets}}}}));
    service.route("GET",
                  "/api/studio/projects/p1/visual-bible",
                  FakeResponse::json(Json{{"workspace", Json::object()}}));
    service.route("GET",
                  "/api/studio/projects/p1/voice-profiles",
                  FakeResponse::json(Json{{"voiceProfiles", Json::array()}}));
    service.route("GET",
                  "/api/studio/projects/p1/assets/missing",
                  FakeResponse::json(Json{{"missingAssets", Json::array()}}));
    // Carries changed in n, so these answers differ from poll to poll only while the loop below is
    // writing it.
    service.route("GET", "/api/studio/projects/p1/assets/*", [&changed](const RecordedRequest &) {
        return FakeResponse::json(
            Json{{"candidates", {{{"id", "c"}, {"status", "running"}, {"n", changed.load()}}}}});
    });

    StudioWorkflowService workflow(*session.client);
    WidgetCounter counter;
    // Must be in place before the first panel is built, or the full build would count too few
    // widgets.
    application.installEventFilter(&counter);

    for (const QString stage : {u"film"_s, u"assets"_s}) {
        // A new clock for each stage, so pendingTimers() does not include timers of the stage
        // before. It is declared ahead of the window and so outlives it.
        ManualClock clock;
        AppStringsScope window;
        auto *theme = new ThemeScope;
        window.setChild(theme);
        StudioStoryWorkflowPanelInputs inputs;
        inputs.project.id = u"p1"_s;
        inputs.stage = stage;
        inputs.service = &workflow;
        inputs.clock = &clock;
        // The stage before left its last poll number here; the first load and the unchanged polls
        // need -1 again.
        changed = -1;
        const int before = counter.created;
        auto *panel = new StudioStoryWorkflowPanel(inputs);
        theme->setChild(panel);
        window.resize(1000, 800);
        window.show();
        // Waits in real time for the first load and for the next poll to be armed. Advancing the
        // manual clock any earlier would find no poll timer to fire.
        while (panel->state().loading() || !panel->state().pollArmed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const int fullBuild = counter.created - before;
        std::printf("%s stage: first build created %d widgets\n", qPrintable(stage), fullBuild);
        std::fflush(stdout);
        // Both rounds use the same panel, so the changing answers meet one that has already been
        // through all the unchanged polls.
        for (const bool changing : {false, true}) {
            Run run;
            for (int poll = 0; poll < perWindow * kWindows; ++poll) {
                if (changing)
                    changed = poll;
                const int widgets = counter.created;
                QElapsedTimer timer;
                timer.start();
                const double cpu = cpuMilliseconds();
                // Moves the manual clock by exactly one poll delay, so the poll is due at once and
                // the delay itself is not waited for.
                clock.advance(StudioStoryWorkflowPanelState::kPollDelay);
                // The poll's load starts inside advance(); it re-arms once applied.
                while (!panel->state().pollArmed())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                // Destroys the objects that deleteLater() left waiting, as no event loop is
                // running here to do it. Their cost then falls into the poll that discarded them,
                // and they do not pile up.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // Adds this poll's share of the group's mean. With 100 polls per group, polls 0 to
                // 99 go to slot 0 and poll 599 to slot 5; the loop's bound keeps the index inside
                // the arrays.
                run.msPerReload[poll / perWindow] += double(timer.nsecsElapsed()) / 1e6 / perWindow;
                run.cpuPerReload[poll / perWindow] += (cpuMilliseconds() - cpu) / perWindow;
                run.widgetsPerWindow[poll / perWindow] += counter.created - widgets;
                // Overwritten on each poll, so the last one of the group stays. A number that
                // rises between groups means timers are being left behind.
                run.timers[poll / perWindow] = clock.pendingTimers();
            }
            std::fflush(stdout);
            std::printf("  %s answers:\n", changing ? "one item changed per poll" : "unchanged");
            for (int w = 0; w < kWindows; ++w) {
                // The widgets are shown against the first build: 250 in a group of 100 polls is
                // 2.5 per poll, or 0.005 of a build that created 500.
                std::printf("    polls %3d-%3d: %6.2f ms per quiet reload (%6.2f ms CPU), %5d "
                            "widgets created (%.1f per poll, %.3f of a full build), %d timer(s) "
                            "pending\n",
                            w * perWindow + 1,
                            (w + 1) * perWindow,
                            run.msPerReload[w],
                            run.cpuPerReload[w],
                            run.widgetsPerWindow[w],
                            double(run.widgetsPerWindow[w]) / perWindow,
                            fullBuild ? double(run.widgetsPerWindow[w]) / perWindow / fullBuild
                                      : 0.0,
                            run.timers[w]);
            }
            std::fflush(stdout);
        }
        // Deleted while the clock and the service its inputs point to still exist, and before the
        // next stage builds its own panel.
        delete panel;
    }
    return 0;
}
