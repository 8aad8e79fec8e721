/*
 * Supplies the image tests with a scripted back end and a page state whose time they control.
 * FakeJobBoard answers the generation requests and keeps each job running until a test settles it;
 * ImageStateFixture adds the models, gallery and session, then builds states over them. A typical
 * test takes a loadedState, starts a generation, settles the job on the board and calls poll,
 * which advances the clock and waits for the answers. Board data is touched by the service's
 * threads and the test's thread, so access goes through one mutex.
 */
#pragma once

#include "features/image/image_service.h"
#include "features/image/page/image_creation_page_state.h"

#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_service.h"
#include "core/strings/app_strings.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

// Generation jobs on the fake service that stay "running" until the test settles them, one
// by one. Handlers run on the service's threads, hence the lock.
class FakeJobBoard
{
public:
    // The handlers capture this, so the board must stay in place while the service can still
    // receive requests.
    explicit FakeJobBoard(FakeService &service)
    {
        service.route("POST", "/api/media/generations", [this](const RecordedRequest &request) {
            QMutexLocker lock(&m_mutex);
            // Ids count from 1 in order of creation, so a test can name "job-1" in advance.
            const QString id = QStringLiteral("job-%1").arg(m_order.size() + 1);
            m_order.append(id);
            Job job;
            // With exceptions turned off, a malformed body is stored as a discarded value and does
            // not throw on a service thread.
            job.request = Json::parse(request.body.toStdString(), nullptr, false);
            m_jobs.insert(id, job);
            return FakeResponse::json({{"id", id}});
        });
        service.route("GET", "/api/media/generations/*", [this](const RecordedRequest &request) {
            QMutexLocker lock(&m_mutex);
            const QString id = request.path.section(u'/', -1);
            auto found = m_jobs.find(id);
            if (found == m_jobs.end())
                return FakeResponse::error(
                    404, QStringLiteral("not_found"), QStringLiteral("No job"));
            // Counted before the failure check, so polls that end in a 500 are included.
            ++found->polls;
            // Takes precedence over the answer, and nothing in the class clears the flag: once
            // set, later polls of this job fail too, even after succeed.
            if (found->pollFails)
                return FakeResponse::error(
                    500, QStringLiteral("poll_failed"), QStringLiteral("Poll broke"));
            return FakeResponse::json(found->answer);
        });
    }

    QStringList jobIds() const
    {
        QMutexLocker lock(&m_mutex);
        return m_order;
    }
    Json request(const QString &id) const
    {
        QMutexLocker lock(&m_mutex);
        // An unknown id gives a null request, and 0 in polls, without adding a job.
        return m_jobs.value(id).request;
    }
    int polls(const QString &id) const
    {
        QMutexLocker lock(&m_mutex);
        return m_jobs.value(id).polls;
    }
    int totalPolls() const
    {
        QMutexLocker lock(&m_mutex);
        int total = 0;
        for (const Job &job : m_jobs)
            total += job.polls;
        return total;
    }
    // Jobs created and not yet settled.
    QStringList running() const
    {
        QMutexLocker lock(&m_mutex);
        QStringList ids;
        for (const QString &id : m_order) {
            // Looks at the answer alone: a job whose polls fail is still listed here, and an
            // answer without a status counts as settled.
            if (m_jobs.value(id).answer.value("status", "") == "running")
                ids.append(id);
        }
        return ids;
    }
    // Succeeded with images urls "https://cdn.test/<id>-<n>.png", storage keys "gen/<id>-<n>".
    void succeed(const QString &id, int images = 1)
    {
        // Passing 0 images gives a job that succeeded with an empty list.
        Json data = Json::array();
        for (int n = 1; n <= images; ++n) {
            const std::string name = id.toStdString() + "-" + std::to_string(n);
            data.push_back(
                {{"url", "https://cdn.test/" + name + ".png"}, {"storageKey", "gen/" + name}});
        }
        // The lock is taken inside setAnswer. The mutex is not recursive, so holding it here as
        // well would deadlock.
        setAnswer(id, {{"status", "succeeded"}, {"data", data}});
    }
    void setAnswer(const QString &id, const Json &answer)
    {
        QMutexLocker lock(&m_mutex);
        // An unknown id gets a job that answers polls but is missing from m_order, so jobIds and
        // running do not show it. Creating a job with that id later replaces the entry and its
        // answer, so create first and settle afterwards.
        m_jobs[id].answer = answer;
    }
    void failPolls(const QString &id)
    {
        QMutexLocker lock(&m_mutex);
        m_jobs[id].pollFails = true;
    }

private:
    struct Job
    {
        Json request;
        Json answer = {{"status", "running"}};
        int polls = 0;
        bool pollFails = false;
    };

    // Mutable so that the const readers can lock it.
    mutable QMutex m_mutex;
    // Keeps the order of creation, which the hash does not.
    QStringList m_order;
    QHash<QString, Job> m_jobs;
};

// A signed-in image page state over the fake service with a manual clock: two models
// ("studio", the default, takes up to 3 references and transparent backgrounds; "lite" takes
// none and no styling), a gallery of two images, and jobs on a FakeJobBoard.
struct ImageStateFixture
{
    static constexpr std::chrono::milliseconds kInterval{3000};

    static Json catalogue()
    {
        // The two models share no quality value, so one carried over from the other model is easy
        // to spot. Only "studio" lists sizes and steps.
        return Json::parse(R"({"models": {"image": [
            {"id": "studio", "label": "Studio", "is_default": true,
             "supports_reference_image": true, "max_reference_images": 3,
             "supports_transparent_background": true,
             "parameters": [
                {"name": "prompt", "type": "string"},
                {"name": "size", "type": "string", "enum": ["1024x1024", "1536x1024", "1024x1536", "auto"], "default": "1024x1024"},
                {"name": "quality", "type": "string", "enum": ["standard", "hd"], "default": "standard"},
                {"name": "steps", "type": "integer", "default": 30}]},
            {"id": "lite", "label": "Lite", "supports_reference_image": false,
             "scenario_capabilities": {"virtual_styling": false},
             "parameters": [{"name": "quality", "type": "string", "enum": ["draft", "fine"], "default": "draft"}]}
        ]}})");
    }

    // The columns "dark" and "chinese" with a row for each theme and language.
    static void addThemeLanguageRows()
    {
        // Call this from a _data slot; a test that uses it has to fetch both columns by these
        // names.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("light en") << false << false;
        QTest::newRow("dark zh") << true << true;
        QTest::newRow("dark en") << true << false;
        QTest::newRow("light zh") << false << true;
    }

    static Json gallery()
    {
        // hasMore with a cursor makes this a first page that has another one after it.
        return Json::parse(R"({"data": [
            {"storage_key": "gallery/a.png", "name": "a.png", "mime_type": "image/png", "url": "https://cdn.test/a.png", "source_type": "generated"},
            {"storage_key": "gallery/b.png", "name": "b.png", "mime_type": "image/png", "url": "https://cdn.test/b.png", "source_type": "uploaded"}
        ], "hasMore": true, "nextCursor": "c2"})");
    }

    explicit ImageStateFixture(bool signIn = true, const QString &role = QStringLiteral("owner"))
    {
        FakeService &service = session.service;
        // Membership and routes are in place before the session starts, so requests set off by the
        // start already find their answers.
        session.setMemberships(Json::array({SessionFixture::membership(
            QStringLiteral("personal-1"), QStringLiteral("personal"), role)}));
        service.route("GET", "/api/media/models", FakeResponse::json(catalogue()));
        service.route("GET", "/api/media/artifacts", FakeResponse::json(gallery()));
        service.route("GET", "/api/content-reports", FakeResponse::json({{"keys", Json::array()}}));
        if (signIn)
            session.signIn();
        else
            session.initialize();
        cache = std::make_unique<ImageFileCache>(cacheFolder.path());
        // Needs the cache from the line above, as both arguments are dereferenced here.
        images = std::make_unique<ImageService>(*session.client, *cache);
        reports = std::make_unique<ContentReportService>(*session.client);
    }

    // The state, not yet started. bytes feeds the random source (cycled).
    std::unique_ptr<ImageCreationPageState>
    makeState(QByteArray bytes = {}, std::chrono::milliseconds interval = kInterval)
    {
        ContentReportService *reportService = reports.get();
        // The state works on the fixture's own clock and services, so it must be destroyed before
        // the fixture.
        ImageCreationPageState::Inputs inputs{
            .session = *session.controller,
            .images = *images,
            .preferences = *session.preferences,
            .loadHiddenKeys = [reportService] { return reportService->loadHiddenKeys(); },
            .pickReference = pickReference,
            .writeToPhotoLibrary = writeToPhotoLibrary,
            .pollInterval = interval,
            .clock = &clock,
            .randomBytes = {},
        };
        if (!bytes.isEmpty()) {
            // Each call starts again at the first byte: with "ab", a request for 5 bytes gives
            // "ababa", and so does the next one. Without bytes the source stays empty.
            inputs.randomBytes = [bytes](int count) {
                QByteArray out;
                while (out.size() < count)
                    out.append(bytes);
                return out.left(count);
            };
        }
        return std::make_unique<ImageCreationPageState>(std::move(inputs));
    }

    // Started, with its workspace loaded.
    std::unique_ptr<ImageCreationPageState>
    loadedState(QByteArray bytes = {}, std::chrono::milliseconds interval = kInterval)
    {
        std::unique_ptr<ImageCreationPageState> state = makeState(std::move(bytes), interval);
        state->start();
        ManualClock::settle();
        // Waits at most 200 rounds of 10 ms, about two seconds, and then returns the state even if
        // it has not loaded.
        for (int round = 0; round < 200 && (!state->modelsLoaded() || state->loading()); ++round)
            QTest::qWait(10);
        return state;
    }

    // Moves the clock on one poll interval and lets the answers arrive.
    void poll(int times = 1, std::chrono::milliseconds interval = kInterval)
    {
        // Advances one interval at a time, so each answer lands before the next poll is due; a
        // single jump of 9000 ms would not be the same as three polls. Pass the interval the state
        // was made with.
        for (int i = 0; i < times; ++i) {
            clock.advance(interval);
            settleRequests();
        }
    }

    qsizetype requestCount(const char *method, const char *path) const
    {
        return session.service.requests(method, path).size();
    }

    // Lets requests in flight finish: waits until the service saw no new request for
    // 150 ms, long enough for a late answer under the sanitizers to land first.
    void settleRequests()
    {
        // Starts at -1, which no count can equal, so the first round is never quiet. Ten quiet
        // rounds of 15 ms in a row make the 150 ms, and a new request in the ninth sets the count
        // back to 0. The loop ends only when requests stop.
        qsizetype seen = -1;
        int quiet = 0;
        while (quiet < 10) {
            QTest::qWait(15);
            ManualClock::settle();
            const qsizetype now = session.service.requestCount();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
    }

    // Given to the states made from now on.
    ImageCreationPageState::ReferencePicker pickReference;
    ImageCreationPageState::PhotoLibraryWriter writeToPhotoLibrary;
    // Members are built in this order: the board needs the session's service, and the folder comes
    // before the cache so that it is removed after it.
    SessionFixture session;
    FakeJobBoard jobs{session.service};
    ManualClock clock;
    QTemporaryDir cacheFolder;
    std::unique_ptr<ImageFileCache> cache;
    std::unique_ptr<ImageService> images;
    std::unique_ptr<ContentReportService> reports;
};
