/*
 * Plays a video generation service whose jobs move on only when they are polled. Registration
 * serves the fixtures, fills the service's address into those that need it, seeds a history and
 * then adds handlers that share one State. A POST adds a running job, GETs on its id count polls
 * until it succeeds or fails, and a success also puts its clip into the shared media library. The
 * handlers take the State's mutex before touching the job list.
 */
#include "dev_service/video.h"

#include "dev_service/image.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QHash>
#include <QMutex>
#include <QUrl>

#include <algorithm>
#include <memory>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// A job still runs on its first and second poll and ends on the third.
constexpr int kRunningPolls = 2;
constexpr int kSeededJobs = 14;
const QString kJobsPath = u"/api/media/video-generations"_s;
const QString kFilesPrefix = u"/files/video/"_s;
// Fixture bodies name the service's own address so; it is known only once the service runs.
const QByteArray kBasePlaceholder = "{{base}}";

// One generation as the service remembers it. An empty duration means that none is known, and
// error is set only on failed jobs.
struct Job
{
    QString id;
    QString prompt;
    QString model;
    QString status;
    std::optional<int> durationSeconds;
    QString createdAt;
    std::optional<QString> error;
    int polls = 0;
};

// The mutex guards jobs and nextId. baseUrl is set before the handlers are registered and only
// read afterwards, so it needs no lock.
struct State
{
    QMutex mutex;
    QString baseUrl;
    // Newest first, as the history lists them.
    QList<Job> jobs;
    // Gives "video-job-1" and so on, which cannot clash with the seeded "video-demo-" ids.
    int nextId = 1;

    // The caller holds the mutex and drops the pointer before releasing it, since a new or deleted
    // job can move the elements.
    Job *find(const QString &id)
    {
        const auto found =
            std::ranges::find_if(jobs, [&id](const Job &job) { return job.id == id; });
        return found == jobs.end() ? nullptr : &*found;
    }
    QString fileUrl(const QString &name) const { return baseUrl + kFilesPrefix + name; }
};

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Empty for a missing key, a non-string value or a body that is no object.
QString text(const Json &object, const char *key)
{
    const auto found = object.is_object() ? object.find(key) : object.end();
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

QString modelLabel(const QString &model)
{
    return model == u"kestrin-motion-sound" ? u"Kestrin Motion Sound"_s : u"Kestrin Motion"_s;
}

// Fills the history with a fixed mix of states, durations and models. It takes no lock because it
// runs before any handler can reach the state.
void seed(State &state)
{
    static const QStringList kPrompts = {
        u"Aurora desk lamp lights a tidy desk at night"_s,
        u"Steam mop glides across a bright kitchen floor"_s,
        u"Ceramic mug turns slowly on a linen cloth"_s,
        u"Running shoe splashes through a city puddle"_s,
        u"Fieldstone lamp glows in a rustic living room"_s,
        u"Leather bag swings in warm afternoon light"_s,
        u"Coffee beans pour into a glass grinder"_s,
    };
    // Counts down so that appending leaves the newest first: job 14 gets day 15 and heads the
    // list, job 1 gets day 2 and ends it.
    for (int i = kSeededJobs; i >= 1; --i) {
        Job job;
        job.id = u"video-demo-%1"_s.arg(i, 2, 10, QChar(u'0'));
        // Seven prompts for fourteen jobs, so each is used twice: jobs 14 and 7 both take the last
        // one.
        job.prompt = kPrompts.at((i - 1) % kPrompts.size());
        job.model = i % 4 == 0 ? u"kestrin-motion-sound"_s : u"kestrin-motion"_s;
        job.createdAt = u"2026-12-%1T08:30:00Z"_s.arg(1 + i, 2, 10, QChar(u'0'));
        // Jobs 5 and 10 have no duration. The others get 5, 10 or 15 seconds: 12 gives 5, 13 gives
        // 10 and 14 gives 15.
        if (i % 5 != 0)
            job.durationSeconds = (i % 3 + 1) * 5;
        // Job 14 runs with no polls counted, so it finishes on its third poll like a submitted
        // one. Jobs 12 and 6 failed, the rest succeeded.
        if (i == kSeededJobs) {
            job.status = u"running"_s;
        } else if (i % 6 == 0) {
            job.status = u"failed"_s;
            job.error = u"The video provider timed out. Please try again."_s;
        } else {
            job.status = u"succeeded"_s;
            job.polls = kRunningPolls;
        }
        state.jobs.append(job);
    }
}

Json historyEntry(const Job &job)
{
    Json entry = {{"id", utf8(job.id)},
                  {"prompt", utf8(job.prompt)},
                  {"model", utf8(job.model)},
                  {"status", utf8(job.status)}};
    // An unknown duration is left out altogether, while a missing error or completion time is sent
    // as null.
    if (job.durationSeconds)
        entry["durationSeconds"] = *job.durationSeconds;
    entry["createdAt"] = utf8(job.createdAt);
    entry["resultCount"] = job.status == u"succeeded" ? 1 : 0;
    entry["error"] = job.error ? Json(utf8(*job.error)) : Json();
    // No finishing time is kept, so the creation time stands for it.
    entry["completedAt"] = job.status == u"running" ? Json() : Json(utf8(job.createdAt));
    return entry;
}

// The cursor is simply the offset of the next entry, as text. With 14 jobs and a limit of 10, the
// first page names "10" as the next cursor; the second holds the last four and names none.
FakeResponse historyPage(State &state, const RecordedRequest &request)
{
    const QMutexLocker lock(&state.mutex);
    // Text that is no number parses as 0, which becomes a limit of 1 here and the start of the
    // list below.
    const int limit = std::clamp(request.queryValue(u"limit").toInt(), 1, 50);
    const int offset = std::max(0, request.queryValue(u"cursor").toInt());
    Json jobs = Json::array();
    for (int i = offset; i < std::min<qsizetype>(state.jobs.size(), offset + limit); ++i)
        jobs.push_back(historyEntry(state.jobs.at(i)));
    const bool more = offset + limit < state.jobs.size();
    Json page = {{"jobs", jobs}, {"hasMore", more}};
    if (more)
        page["nextCursor"] = utf8(QString::number(offset + limit));
    return FakeResponse::json(page);
}

FakeResponse startJob(State &state, const RecordedRequest &request)
{
    const Json body = request.json();
    const QString model = text(body, "model");
    if (model != u"kestrin-motion" && model != u"kestrin-motion-sound")
        return FakeResponse::error(400, u"unknown_model"_s, u"Unknown video model"_s);
    // At least one image slot is required; a body that is no object fails here as well, so the
    // code below may treat it as an object.
    const auto slots = body.is_object() ? body.find("image_slots") : body.end();
    if (slots == body.end() || !slots->is_object() || slots->empty())
        return FakeResponse::error(400, u"image_required"_s, u"Send the product image"_s);
    Job job;
    // The user's own prompt wins; the template's serves when it is missing or empty.
    job.model = model;
    job.prompt =
        text(body, "prompt").isEmpty() ? text(body, "templatePrompt") : text(body, "prompt");
    job.status = u"running"_s;
    job.createdAt = u"2026-12-28T10:00:00Z"_s;
    // Present but of another type, "params" is returned as it is, hence the check that follows.
    const Json params = body.value("params", Json::object());
    if (params.is_object() && params.contains("duration")) {
        const Json &duration = params["duration"];
        // Accepts 10 as well as "10"; a string that is no number gives 0, and any other type
        // leaves the duration unknown.
        if (duration.is_number_integer())
            job.durationSeconds = duration.get<int>();
        else if (duration.is_string())
            job.durationSeconds = QString::fromStdString(duration.get<std::string>()).toInt();
    }
    // The checks above touch nothing shared. The lock covers the new id and the insertion
    // together.
    const QMutexLocker lock(&state.mutex);
    job.id = u"video-job-%1"_s.arg(state.nextId++);
    state.jobs.prepend(job);
    // Answers "queued" although the job is stored as running, so its first poll already reports
    // "running".
    return FakeResponse::json({{"id", utf8(job.id)}, {"status", "queued"}});
}

// The result of a finished job: the sample clip under a key of its own.
Json resultOf(const State &state, const Job &job)
{
    const QString url = state.fileUrl(u"job-result.mp4"_s);
    // The storage key has to equal the one pollJob() gives the library item, since both name the
    // same clip.
    return Json::array({{{"url", utf8(url)},
                         {"downloadUrl", utf8(url)},
                         {"storageKey", utf8(u"video/generated/%1.mp4"_s.arg(job.id))}}});
}

// Each request is one step of the job's life: there is no timer, so a job nobody asks about stays
// running.
FakeResponse pollJob(FakeService &service, State &state, const RecordedRequest &request)
{
    const QString id = request.path.mid(kJobsPath.size() + 1);
    // Carries the new library item out of the locked block, so that the library is called without
    // holding the mutex.
    std::optional<SharedMediaItem> finished;
    Json answer;
    {
        const QMutexLocker lock(&state.mutex);
        Job *job = state.find(id);
        if (job == nullptr)
            return FakeResponse::error(404, u"job_not_found"_s, u"No such video job"_s);
        ++job->polls;
        // Only a running job can change, so an ended one keeps its result however often it is
        // polled, and its clip enters the library once.
        if (job->status == u"running" && job->polls > kRunningPolls) {
            // A prompt with "fail" anywhere, in any case, makes the job fail, as in "Failing
            // lamp".
            const bool fails = job->prompt.contains(u"fail", Qt::CaseInsensitive);
            job->status = fails ? u"failed"_s : u"succeeded"_s;
            if (fails) {
                job->error = u"The demo service refused this prompt."_s;
            } else {
                finished = SharedMediaItem{.storageKey = u"video/generated/%1.mp4"_s.arg(id),
                                           .name = id + u".mp4"_s,
                                           .mimeType = u"video/mp4"_s,
                                           .sourceType = u"generated"_s,
                                           .createdAt = job->createdAt,
                                           .url = state.fileUrl(u"job-result.mp4"_s),
                                           .modelLabel = modelLabel(job->model)};
            }
        }
        answer = {{"id", utf8(id)}, {"status", utf8(job->status)}};
        if (job->status == u"succeeded")
            answer["data"] = resultOf(state, *job);
        if (job->error)
            answer["error"] = utf8(*job->error);
    }
    if (finished)
        addSharedMediaItems(service, {*finished});
    return FakeResponse::json(answer);
}

// The area's fixture routes whose answers name the service's address, with it filled in.
void serveWithBaseUrl(FakeService &service, const DevServiceFixtures &fixtures, const QString &base)
{
    for (const DevServiceRoute &route : fixtures.routes()) {
        // Only routes with a single response are filled in; one with several is passed over even
        // if it holds the placeholder.
        if (route.responses.size() != 1 || !route.responses.first().body.contains(kBasePlaceholder))
            continue;
        // Works on a copy, as the fixtures themselves stay unchanged.
        FakeResponse response = route.responses.first();
        response.body.replace(kBasePlaceholder, base.toUtf8());
        service.route(route.method, route.path, route.match, response);
    }
}

// Needs baseUrl to be set, because the items carry complete addresses. The uploaded clip has no
// model label, as no model made it.
QList<SharedMediaItem> libraryVideos(const State &state)
{
    return {
        {.storageKey = u"video/library/vp9-upload.webm"_s,
         .name = u"vp9-upload.webm"_s,
         .mimeType = u"video/webm"_s,
         .sourceType = u"uploaded"_s,
         .createdAt = u"2026-12-26T09:00:00Z"_s,
         .url = state.fileUrl(u"library-vp9.webm"_s),
         .modelLabel = std::nullopt},
        {.storageKey = u"video/library/hevc-lamp.mp4"_s,
         .name = u"hevc-lamp.mp4"_s,
         .mimeType = u"video/mp4"_s,
         .sourceType = u"generated"_s,
         .createdAt = u"2026-12-27T09:00:00Z"_s,
         .url = state.fileUrl(u"library-hevc.mp4"_s),
         .modelLabel = u"Kestrin Motion"_s},
        {.storageKey = u"video/library/demo-result.mp4"_s,
         .name = u"demo-result.mp4"_s,
         .mimeType = u"video/mp4"_s,
         .sourceType = u"generated"_s,
         .createdAt = u"2026-12-27T10:00:00Z"_s,
         .url = state.fileUrl(u"job-result.mp4"_s),
         .modelLabel = u"Kestrin Motion"_s},
    };
}

} // namespace

// The order matters: the address must be known before the fixtures and library items that contain
// it are built, and the history must be seeded before the handlers can serve it.
void registerVideoDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    const auto state = std::make_shared<State>();
    state->baseUrl = service.baseUrl().toString();
    // The paths appended later begin with a slash, so a trailing one here would double it.
    if (state->baseUrl.endsWith(u'/'))
        state->baseUrl.chop(1);
    serveWithBaseUrl(service, fixtures, state->baseUrl);
    seed(*state);
    addSharedMediaItems(service, libraryVideos(*state));

    // Each handler holds a share of the state, which keeps it alive after this function returns.
    service.route("GET", kJobsPath, [state](const RecordedRequest &request) {
        return historyPage(*state, request);
    });
    service.route("POST", kJobsPath, [state](const RecordedRequest &request) {
        return startJob(*state, request);
    });
    // The routes live as long as the service, so the handler may hold it.
    FakeService *owner = &service;
    service.route("GET", kJobsPath + u"/*"_s, [owner, state](const RecordedRequest &request) {
        return pollJob(*owner, *state, request);
    });
    service.route("DELETE", kJobsPath + u"/*"_s, [state](const RecordedRequest &request) {
        const QString id = request.path.mid(kJobsPath.size() + 1);
        const QMutexLocker lock(&state->mutex);
        // Removes the job from the history only; a clip that pollJob() put into the library stays
        // there. A second delete of the same id answers 404.
        if (state->jobs.removeIf([&id](const Job &job) { return job.id == id; }) == 0)
            return FakeResponse::error(404, u"job_not_found"_s, u"No such video job"_s);
        return FakeResponse::json({{"deleted", true}});
    });
}
