// The image studio's job engine against a loopback job server: CPU time and requests per job
// for one job, a six-product batch and ten pages with one job each, and what is left running
// once the jobs end or the pages close mid-run.
#include "features/image/image_service.h"
#include "features/image/page/image_creation_page_state.h"

#include "core/detached_task.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_service.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace ImageStudio;
using namespace std::chrono_literals;

namespace {

// With 50 polls to a job, this interval makes a job last about half a second, long enough for
// closedMidRun() to close its pages while the jobs still run.
constexpr std::chrono::milliseconds kInterval = 10ms;
constexpr int kPollsPerJob = 50;

// User plus system time of the whole process, all threads together. The loopback service runs in
// this process, so its share is in the figure too. 1 s and 500,000 µs of user time with 250,000 µs
// of system time give 1.75.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Jobs that answer "succeeded" on their fiftieth poll.
class JobServer
{
public:
    // The handlers keep this pointer, so the JobServer must stay in place for as long as the
    // service may answer requests.
    explicit JobServer(FakeService &service)
    {
        service.route("POST", "/api/media/generations", [this](const RecordedRequest &) {
            // The lock covers the counters and the poll table together, as handlers may run on
            // another thread than the one reading created() and totalPolls().
            QMutexLocker lock(&m_mutex);
            const QString id = u"job-%1"_s.arg(++m_created);
            m_polls.insert(id, 0);
            return FakeResponse::json({{"id", id}});
        });
        service.route("GET", "/api/media/generations/*", [this](const RecordedRequest &request) {
            QMutexLocker lock(&m_mutex);
            // The last part of the path is the job's id: /api/media/generations/job-3 gives job-3.
            const QString id = request.path.section(u'/', -1);
            // Looking up an id that is not in the table adds it with zero, so its first poll
            // counts as one, just as for a created job.
            const int polls = ++m_polls[id];
            ++m_totalPolls;
            // Polls 1 to 49 answer running; the fiftieth and any later one answer succeeded with
            // an image address built from the id.
            if (polls < kPollsPerJob)
                return FakeResponse::json({{"status", "running"}});
            return FakeResponse::json(
                {{"status", "succeeded"},
                 {"data",
                  Json::array({{{"url", "https://cdn.test/" + id.toStdString() + ".png"}}})}});
        });
    }

    int created() const
    {
        QMutexLocker lock(&m_mutex);
        return m_created;
    }
    int totalPolls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_totalPolls;
    }

private:
    // Mutable, so the const getters can lock it.
    mutable QMutex m_mutex;
    int m_created = 0;
    int m_totalPolls = 0;
    QHash<QString, int> m_polls;
};

struct Bench
{
    // The job routes are already set by now, since jobs is a member and is built before this body
    // runs. The remaining routes are set before signIn(), so a request sent from then on finds its
    // answer.
    Bench()
    {
        FakeService &service = session.service;
        service.route(
            "GET", "/api/media/models", FakeResponse::json(Json::parse(R"({"models": {"image": [
            {"id": "studio", "is_default": true, "supports_reference_image": true,
             "max_reference_images": 4, "parameters": [{"name": "quality", "type": "string"}]}]}})")));
        service.route("GET", "/api/media/artifacts", FakeResponse::json({{"data", Json::array()}}));
        service.route("GET", "/api/content-reports", FakeResponse::json({{"keys", Json::array()}}));
        session.signIn();
        images = std::make_unique<ImageService>(*session.client, cache);
        reports = std::make_unique<ContentReportService>(*session.client);
    }

    // Returns only once the models are in and nothing is loading, so a state's start-up requests
    // fall before the baselines that runStates() takes. The state refers to the Bench's session,
    // images and reports and must be destroyed before the Bench.
    std::unique_ptr<ImageCreationPageState> loadedState()
    {
        ContentReportService *reportService = reports.get();
        auto state = std::make_unique<ImageCreationPageState>(ImageCreationPageState::Inputs{
            .session = *session.controller,
            .images = *images,
            .preferences = *session.preferences,
            .loadHiddenKeys = [reportService] { return reportService->loadHiddenKeys(); },
            .pickReference = {},
            .writeToPhotoLibrary = {},
            .pollInterval = kInterval,
            .clock = nullptr,
            .randomBytes = {},
        });
        state->start();
        while (!state->modelsLoaded() || state->loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return state;
    }

    // The order is needed: jobs takes the service from session, and cache takes the path from
    // folder. Being last, images and reports are destroyed before the session and cache they were
    // built on.
    SessionFixture session;
    JobServer jobs{session.service};
    QTemporaryDir folder;
    ImageFileCache cache{folder.path()};
    std::unique_ptr<ImageService> images;
    std::unique_ptr<ContentReportService> reports;
};

// QCoro tasks start when they are called, so the runs are already under way side by side; awaiting
// them one after another only waits for the slowest. The vector is taken by value so that it lives
// in the coroutine until the last one ends.
QCoro::Task<> all(std::vector<QCoro::Task<>> tasks)
{
    for (QCoro::Task<> &task : tasks)
        co_await std::move(task);
}

struct Quiet
{
    qsizetype requests = 0;
    int wakeups = 0;
};

// The second after: requests the service received and times the event loop woke up.
Quiet nextSecond(const FakeService &service)
{
    const qsizetype before = service.requestCount();
    int wakeups = 0;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QEventLoop loop;
    // The dispatcher signals awake each time it returns from waiting, so timers left running show
    // up here even when they send no request.
    const QMetaObject::Connection counting = QObject::connect(
        dispatcher, &QAbstractEventDispatcher::awake, &loop, [&wakeups] { ++wakeups; });
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    // The timer that ends the second wakes the loop once itself.
    return {service.requestCount() - before, std::max(0, wakeups - 1)};
}

// These are differences over one measured run, not totals since the start; cpu is in seconds.
struct Run
{
    double cpu = 0;
    int jobs = 0;
    int polls = 0;
    qsizetype requests = 0;
    Quiet after;
};

// Every state is loaded and set up before the baselines are read, so the figures cover generate()
// alone. The products count is used only for brandMerch.
Run runStates(Bench &bench, int stateCount, ImageScenario scenario, int products)
{
    std::vector<std::unique_ptr<ImageCreationPageState>> states;
    for (int i = 0; i < stateCount; ++i) {
        states.push_back(bench.loadedState());
        ImageCreationPageState &state = *states.back();
        state.selectScenario(scenario);
        state.setPrompt(u"A red kite over the dunes"_s);
        if (scenario == ImageScenario::brandMerch) {
            state.setReferences({UploadedReferenceImage{.storageKey = u"brand/logo.png"_s}});
            ImageScenarioSettings settings = state.settings();
            // mid(0, products) keeps the first entries of the list: 6 takes all of them, 2 would
            // take t_shirt and ceramic_mug.
            settings.merchProducts = QStringList{u"t_shirt"_s,
                                                 u"ceramic_mug"_s,
                                                 u"poster"_s,
                                                 u"sticker"_s,
                                                 u"notebook"_s,
                                                 u"keychain"_s}
                                         .mid(0, products);
            state.setSettings(settings);
        }
    }
    const int jobsBefore = bench.jobs.created();
    const int pollsBefore = bench.jobs.totalPolls();
    const qsizetype requestsBefore = bench.session.service.requestCount();
    const double cpuBefore = cpuSeconds();
    std::vector<QCoro::Task<>> runs;
    // Each call already runs up to its first wait, so this loop must stay after cpuBefore is read.
    for (const auto &state : states)
        runs.push_back(state->generate());
    awaitTask(all(std::move(runs)), 120000);
    Run run;
    // Read before nextSecond(), so the idle second is not added to the jobs' CPU time.
    run.cpu = cpuSeconds() - cpuBefore;
    run.jobs = bench.jobs.created() - jobsBefore;
    run.polls = bench.jobs.totalPolls() - pollsBefore;
    run.requests = bench.session.service.requestCount() - requestsBefore;
    // The states are still alive here, so this second shows what open pages keep doing once their
    // jobs have ended.
    run.after = nextSecond(bench.session.service);
    return run;
}

// The divisors are at least 1, so a run without jobs prints plain totals instead of dividing by
// zero. A job polled 50 times makes 51 requests with its POST; anything above that is other
// traffic.
void print(const char *name, const Run &run)
{
    std::printf("%-26s CPU %7.1f ms  jobs %2d  requests/job %5.1f (polls/job %4.1f)  "
                "next second: %lld requests, %d wake-ups\n",
                name,
                run.cpu * 1000,
                run.jobs,
                double(run.requests) / std::max(1, run.jobs),
                double(run.polls) / std::max(1, run.jobs),
                qlonglong(run.after.requests),
                run.after.wakeups);
}

void closedMidRun(Bench &bench)
{
    std::vector<std::unique_ptr<ImageCreationPageState>> states;
    for (int i = 0; i < 10; ++i) {
        states.push_back(bench.loadedState());
        states.back()->setPrompt(u"A red kite"_s);
    }
    // Nobody awaits these runs: the pages are to close before they can finish.
    for (const auto &state : states)
        runDetached(state->generate());
    QEventLoop loop;
    // At one poll every 10 ms, 150 ms allows about 15 of the 50 polls, so the jobs are still
    // running at the close.
    QTimer::singleShot(150, &loop, &QEventLoop::quit);
    loop.exec();
    // The states are closed but not destroyed until the function ends, so the quiet second tests
    // close() itself and not the destructors.
    for (const auto &state : states)
        state->close();
    // What was in flight at the close may still arrive; then nothing may follow.
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    const Quiet after = nextSecond(bench.session.service);
    std::printf("%-26s next second: %lld requests, %d wake-ups\n",
                "10 pages closed mid-run",
                qlonglong(after.requests),
                after.wakeups);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Bench bench;
    // One warm-up job, so connections and caches are in place for the measured runs.
    runStates(bench, 1, ImageScenario::textToImage, 0);
    const Run one = runStates(bench, 1, ImageScenario::textToImage, 0);
    print("1 job", one);
    print("6-product batch", runStates(bench, 1, ImageScenario::brandMerch, 6));
    const Run ten = runStates(bench, 10, ImageScenario::textToImage, 0);
    print("10 pages, one job each", ten);
    // Ten times the work at the same cost per job gives 10: 20 ms for one job and 220 ms for ten
    // print 11.0, within the goal.
    std::printf("CPU(10 jobs) / CPU(1 job) = %.1f (goal: at most 12)\n", ten.cpu / one.cpu);
    closedMidRun(bench);
    return 0;
}
