// The video page's wait for a job that stays "running" on a loopback service: CPU time per
// poll over 600 polls 5 ms apart (the 1800 s window's count at 3 s), whether it grows from the
// first hundred to the last, the descriptors and memory it holds on the way, and what is sent
// once the page closes.
#include "features/video/page/video_creation_page_state.h"
#include "features/video/shared_preferences_video_draft_store.h"
#include "features/video/video_service.h"

#include "core/app_clock.h"
#include "core/detached_task.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace VideoStudio;
using namespace std::chrono_literals;

namespace {

constexpr int kPolls = 600;
// Polls between two samples. kPolls must be a multiple of it, or the last sample would fall short
// of kPolls.
constexpr int kWindow = 100;

// User and system time of all threads in the process since it started, so only differences between
// two calls mean anything. For example, 1 s 900000 us of user and 0 s 200000 us of system time
// give 1 + 1.1 = 2.1 s.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// On Linux ru_maxrss is in KiB and is the highest resident size so far, so it never falls: equal
// values at two samples mean no new peak between them.
long residentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

qsizetype openDescriptors()
{
    return QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

// Waits in an event loop rather than sleeping, so timers and replies on this thread still run; a
// poll left over after the close would otherwise go unseen.
void runFor(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Sample
{
    double cpu = 0;
    qsizetype descriptors = 0;
    long memory = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    SessionFixture session;
    FakeService &service = session.service;
    service.route("GET", "/api/media/models", FakeResponse::json(Json::parse(R"({"models": {
        "video": [{"id": "motion", "is_default": true,
                   "studio_schema": {"mediaParams": [{"name": "image", "media": "image", "required": true}]},
                   "parameters": [{"name": "duration", "enum": [5, 10, 15], "default": 5}]}],
        "image": []}})")));
    service.route(
        "GET", "/api/media/video-generations", FakeResponse::json({{"jobs", Json::array()}}));
    service.route("GET", "/api/media/artifacts", FakeResponse::json({{"data", Json::array()}}));
    service.route("GET",
                  "/api/media/video-effect-templates",
                  FakeResponse::json({{"templates", Json::array()}}));
    // The route's handler and the loop below both use the count, so each takes the mutex,
    // whichever thread the handler runs on.
    QMutex mutex;
    int polls = 0;
    // The status never changes from "running", so the job never completes and the polling has no
    // natural end. The wildcard matches the job id remembered below.
    service.route(
        "GET", "/api/media/video-generations/*", [&mutex, &polls](const RecordedRequest &) {
            const QMutexLocker lock(&mutex);
            ++polls;
            return FakeResponse::json({{"status", "running"}});
        });
    const auto pollCount = [&mutex, &polls] {
        const QMutexLocker lock(&mutex);
        return polls;
    };
    session.signIn();
    VideoService videos(*session.client);
    SharedPreferencesVideoDraftStore drafts(*session.preferences, AppClock::system());
    // The state gets the service and the draft store from objects declared before it, so they
    // outlive it.
    auto state = std::make_unique<VideoCreationPageState>(
        VideoCreationPageState::Inputs{.session = *session.controller,
                                       .videos = videos,
                                       .onLoginRequested = {},
                                       .pickProductImage = {},
                                       .pollInterval = 5ms,
                                       .draftStore = drafts,
                                       .clock = nullptr});
    awaitTask(state->loadWorkspace());
    state->rememberGeneration(
        PendingVideoGeneration{.jobId = u"vj-bench"_s, .modelId = u"motion"_s});
    // Detached because the job never finishes: awaiting it here would keep the sampling loop from
    // starting.
    runDetached(state->resumePendingGeneration(), u"bench resume"_s);

    QList<Sample> samples;
    // Mark 0 is met at once and gives the baseline; the marks 0, 100 and so on to 600 make seven
    // samples.
    for (int mark = 0; mark <= kPolls; mark += kWindow) {
        while (pollCount() < mark)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        samples.append({cpuSeconds(), openDescriptors(), residentKiB()});
    }
    // Samples 0 and 1 enclose the first hundred polls, the last two the final hundred. CPU
    // readings of 0.50 s and 0.62 s give 0.0012 s, printed as 1.2 ms per poll.
    const double first = (samples[1].cpu - samples[0].cpu) / kWindow;
    const double last = (samples.last().cpu - samples[samples.size() - 2].cpu) / kWindow;
    std::printf("polls %d, CPU per poll: first 100 %.3f ms, last 100 %.3f ms, ratio %.2f "
                "(goal: at most 1.2)\n",
                pollCount(),
                first * 1000,
                last * 1000,
                last / first);
    std::printf("open descriptors at 100 / 600 polls: %lld / %lld; peak memory %ld / %ld KiB\n",
                qlonglong(samples[1].descriptors),
                qlonglong(samples.last().descriptors),
                samples[1].memory,
                samples.last().memory);

    // The state is disposed but kept alive until the count is done, so the figure shows that
    // dispose() itself ends the polling, not the destructor.
    state->dispose();
    // A request already on its way may still arrive; after one interval nothing may follow.
    runFor(5ms);
    // Taken after the grace interval, so a request already under way at the close is not counted.
    // Polling that went on at 5 ms would add up to about 200 in the second that follows.
    const int atClose = pollCount();
    runFor(1000ms);
    std::printf("after the close: %d requests in the next second (goal: 0)\n",
                pollCount() - atClose);
    state.reset();
    return 0;
}
