/*
 * Plays the studio's project server, with projects, jobs and delivery manifests kept in memory.
 * One TavviStore is seeded from the fixtures' canned replies and from generated projects; a
 * wildcard route then sends requests to TavviStore::answer(), which picks a handler from the path
 * segments. Material import jobs arrive on a separate path but use the same store. Both entry
 * points take the store's mutex, and the private methods rely on it being held. The order of
 * registration matters, since a fixture route has to be added before it can be replaced.
 */
#include "dev_service/tavvi.h"

#include "dev_service/tavvi_assistant.h"
#include "dev_service/tavvi_delivery.h"
#include "dev_service/tavvi_extraction.h"
#include "dev_service/tavvi_import_jobs.h"
#include "dev_service/tavvi_jobs.h"
#include "dev_service/tavvi_library.h"
#include "dev_service/tavvi_projects.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <memory>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

const QString kRoot = u"/api/studio/tavvi"_s;
const QString kDevRoot = u"/api/studio/tavvi/dev/projects"_s;
// save() refuses episode styles for this one project, which lets a client's handling of that
// refusal be tried out.
const QString kStylesProject = u"dev-tavvi-styles"_s;
const QByteArray kReadOnlyOrg = "dev-readonly-org";
// The demo account is only a member here, so a read-only session can be seen by hand.
const QByteArray kMemberOrg = "org-harbor-studio";
const char kConflictDetail[] = "Project changed; reload before saving";
constexpr int kPageSize = 20;
// More than kPageSize on their own, 24 against 20, so the project list has a second page whatever
// the fixtures hold.
constexpr int kFillerProjects = 24;

// The reason goes under "detail", either as a plain string or, for a 422 from save(), as an array
// with one entry for each refused field.
FakeResponse detail(int status, const Json &value)
{
    Json body = Json::object();
    body["detail"] = value;
    return FakeResponse::json(body, status);
}

FakeResponse notFound(const RecordedRequest &request)
{
    return detail(404,
                  "No Tavvi record for " + request.method.toStdString() + " " +
                      request.path.toStdString());
}

// The decoded segments of the request's path below "/api/studio/tavvi/".
QStringList segmentsOf(const RecordedRequest &request)
{
    // Splitting comes before decoding, so an escaped slash in an id stays inside its segment.
    // "/api/studio/tavvi/web/projects/p1?offset=20" splits into "", "api", "studio", "tavvi",
    // "web", "projects" and "p1"; dropping the first four leaves "web", "projects" and "p1".
    const QByteArray path = request.target.split('?').constFirst();
    QStringList segments;
    for (const QByteArray &segment : path.split('/'))
        segments.append(QUrl::fromPercentEncoding(segment));
    return segments.mid(4);
}

Json model(const char *name, const char *display, const Json &pricing)
{
    return {{"name", name}, {"displayName", display}, {"pricing", pricing}};
}

// The organisation decides only the reported id and the role; models and credits are the same for
// all. Without an organisation the session is that of "dev-org" with the role "owner".
Json sessionOf(const QByteArray &org, const QString &origin)
{
    Json models = Json::object();
    const Json chatPricing = {{"input_per_1m_tokens_usd", 0.5}, {"output_per_1m_tokens_usd", 1.5}};
    // The material import's courses: one completes, one needs attention, one starts slowly.
    models["chat"] = {model("dev-chat", "Dev Chat", chatPricing),
                      model("dev-chat-attention", "Dev Chat (needs attention)", chatPricing),
                      model("dev-chat-slow", "Dev Chat (slow start)", chatPricing),
                      model("dev-chat-fail", "Dev Chat (fails)", chatPricing)};
    // Each kind's later models end their jobs failed or in need of reconciliation.
    const Json imagePricing = {{"per_image_usd", 0.02}};
    models["image"] = {model("dev-image", "Dev Image", imagePricing),
                       model("dev-image-fail", "Dev Image (fails)", imagePricing),
                       model("dev-image-uncertain", "Dev Image (uncertain)", imagePricing)};
    Json videos = Json::array();
    for (const auto &[name, display] :
         {std::pair{"dev-video", "Dev Video"},
          std::pair{"dev-video-fail", "Dev Video (fails)"},
          std::pair{"dev-video-uncertain", "Dev Video (uncertain)"}}) {
        Json video = model(name, display, {{"per_second_usd", 0.05}});
        // nlohmann::json turns a braced list into an object only if each element is a pair led by
        // a string. These two plain strings therefore become an array, while the price lists above
        // become objects.
        video["videoResolutions"] = {"720P", "1080P"};
        videos.push_back(std::move(video));
    }
    models["video"] = std::move(videos);
    Json voice = model("dev-voice", "Dev Voice", {{"per_second_usd", 0.001}});
    // Set only on the models that need a voice id; the narrator below leaves the key out instead
    // of setting it to false.
    voice["requiresVoice"] = true;
    Json failingVoice = model("dev-voice-fail", "Dev Voice (fails)", {{"per_second_usd", 0.001}});
    failingVoice["requiresVoice"] = true;
    // A narrator speaks without a voice id.
    Json narrator =
        model("dev-voice-narrator", "Dev Narrator (no voice id)", {{"per_second_usd", 0.001}});
    models["audio"] = {voice, failingVoice, narrator};
    Json session = Json::object();
    session["orgId"] = org.isEmpty() ? "dev-org" : org.toStdString();
    session["role"] = org == kReadOnlyOrg || org == kMemberOrg ? "readonly" : "owner";
    session["models"] = std::move(models);
    session["credits"] = {{"included", 500}, {"wallet", 1200}, {"perUsd", 100}};
    session["visualStyles"] = tavviDevVisualStyles(origin);
    return session;
}

// "dev-tavvi-hundred": a project at the episode limit, each episode with three shots whose
// durations are whole seconds except every tenth episode's last one.
Json tavviHundredEpisodes()
{
    Json episodes = Json::array();
    for (int number = 1; number <= 100; ++number) {
        Json shots = Json::array();
        for (int i = 1; i <= 3; ++i) {
            // Episode 9 lasts 4 + 4 + 4 = 12 seconds, episode 10 lasts 4 + 4 + 4.5 = 12.5. Each
            // branch below is wrapped in Json because a bare "4.5 : 4" would turn the whole number
            // into a floating-point one.
            const bool decimal = i == 3 && number % 10 == 0;
            shots.push_back(
                {{"id", i},
                 {"name", "Shot " + std::to_string(i)},
                 {"prompt", "Episode " + std::to_string(number) + ", shot " + std::to_string(i)},
                 {"framing", "medium"},
                 {"duration", decimal ? Json(4.5) : Json(4)}});
        }
        // Every third title is empty, so clients also meet untitled episodes: "Chapter 1",
        // "Chapter 2", then none for episode 3.
        episodes.push_back({{"number", number},
                            {"title", number % 3 == 0 ? "" : "Chapter " + std::to_string(number)},
                            {"script", "Episode " + std::to_string(number) + " of the long run."},
                            {"stage", 2},
                            {"shots", shots},
                            {"junctions", nullptr},
                            {"style", "xianxia-live-action"}});
    }
    // The project's own script and shots repeat those of the episode named by episodeNumber, here
    // 1. This has to be a copy, because episodes is moved away in the same expression that reads
    // it.
    const Json first = episodes.at(0);
    return {{"id", "dev-tavvi-hundred"},
            {"version", 1},
            {"title", "One hundred nights"},
            {"script", first.at("script")},
            {"style", "xianxia-live-action"},
            {"ratio", "9:16"},
            {"stage", 2},
            {"shots", first.at("shots")},
            {"characters", Json::array()},
            {"scenes", Json::array()},
            {"episodeNumber", 1},
            {"episodes", std::move(episodes)}};
}

// Holds the state behind the project paths. answer() and importJob() lock m_mutex for the whole
// request; the private methods must not lock it again, as a QMutex is not recursive and would
// deadlock. The two callbacks capture this, so the store has to stay at one address, which the
// shared pointer in registerTavviDevService() provides.
class TavviStore
{
public:
    void seed(const DevServiceFixtures &fixtures);
    FakeResponse answer(const RecordedRequest &request);
    FakeResponse importJob(const RecordedRequest &request);

private:
    FakeResponse projects(const RecordedRequest &request);
    FakeResponse webProject(const RecordedRequest &request, const QStringList &segments);
    FakeResponse save(Json &project, const Json &body);
    FakeResponse touch(const QString &projectId);
    Json *project(const QString &id);
    void addProject(Json project);

    QMutex m_mutex;
    // In the order of the project list, which places newly created projects at the front.
    QList<Json> m_projects;
    TavviDevListFailures m_listFailures;
    // Raised before use, so the first created project is "tavvi-project-1".
    int m_serial = 0;
    // Hands out a pointer into m_projects, or null for an unknown id. It takes no lock, because
    // requests reach m_jobs with m_mutex already held.
    TavviJobs m_jobs{[this](const QString &projectId) {
        return project(projectId);
    }};
    // An unknown project, or one without a version, counts as version 1.
    TavviImportJobs m_imports{[this](const QString &projectId) {
        const Json *entry = project(projectId);
        return entry ? entry->value("version", qint64(1)) : qint64(1);
    }};
    TavviDelivery m_delivery;
};

// The lock is needed although only m_imports is addressed, since its callback looks through
// m_projects.
FakeResponse TavviStore::importJob(const RecordedRequest &request)
{
    const QMutexLocker locker(&m_mutex);
    return m_imports.answer(request.json());
}

void TavviStore::addProject(Json project)
{
    m_projects.append(std::move(project));
}

// Takes no lock, so it must finish before a route can reach the store. Fixture projects go in
// first: project() returns the first match, so they win over a later project with the same id.
void TavviStore::seed(const DevServiceFixtures &fixtures)
{
    for (const DevServiceRoute &route : fixtures.routes()) {
        if (route.method != u"GET" || route.responses.isEmpty() ||
            !route.path.startsWith(kRoot + u"/web/projects/"_s))
            continue;
        const Json body =
            Json::parse(route.responses.constFirst().body.toStdString(), nullptr, false);
        // Replies under the same prefix that hold no project are passed over. contains() has to
        // come before the access, since [] on a const object requires the key to exist.
        if (body.is_object() && body.contains("project") && body["project"].is_object())
            addProject(body["project"]);
    }
    for (Json &entry : tavviDevListProjects())
        addProject(std::move(entry));
    addProject({{"id", kStylesProject.toStdString()},
                {"version", 1},
                {"title", "Older server (no episode styles)"},
                {"script", "A project whose saves refuse per-episode styles."},
                {"style", "noir"},
                {"ratio", "16:9"},
                {"stage", 0},
                {"shots", Json::array()},
                {"characters", Json::array()},
                {"scenes", Json::array()}});
    for (int i = 1; i <= kFillerProjects; ++i) {
        addProject({{"id", "dev-tavvi-filler-" + std::to_string(i)},
                    {"version", 1},
                    {"title", "Draft " + std::to_string(i)},
                    {"script", ""},
                    {"style", "xianxia-live-action"},
                    {"ratio", "9:16"},
                    {"stage", 0},
                    {"shots", Json::array()},
                    {"characters", Json::array()},
                    {"scenes", Json::array()}});
    }
    addProject(tavviHundredEpisodes());
    m_jobs.seed(fixtures);
    m_delivery.seed(fixtures);
    m_imports.seedAttention(u"dev-tavvi-lantern"_s, u"dev-import-lantern-1"_s);
}

// The pointer leads into m_projects and is good only until a project is added, which can move the
// entries. Null means that no project has this id.
Json *TavviStore::project(const QString &id)
{
    for (Json &entry : m_projects) {
        if (entry.value("id", std::string()) == id.toStdString())
            return &entry;
    }
    return nullptr;
}

FakeResponse TavviStore::answer(const RecordedRequest &request)
{
    const QMutexLocker locker(&m_mutex);
    const QStringList segments = segmentsOf(request);
    // value(0) gives an empty string if no segment is left, whereas the [] accesses below need the
    // size checks in front of them.
    const QString first = segments.value(0);
    // The origin comes from the Host header, so it names the host and port through which the
    // client reached the service.
    if (first == u"session" && request.method == u"GET")
        return FakeResponse::json(
            sessionOf(request.header("x-org-id"),
                      u"http://"_s + QString::fromLatin1(request.header("host"))));
    // Neither dev path looks at the method, so a plain GET from a browser is enough to touch a
    // project.
    if (first == u"dev" && segments.size() == 3 && segments[1] == u"covers")
        return tavviDevCover(segments[2]);
    if (first == u"dev" && segments.size() == 4 && segments[3] == u"touch")
        return touch(segments[2]);
    // failsFirst() stands last in the condition, so it is asked only when the list is read, not
    // when a project is created. It must also come before the general branch for "projects", which
    // would otherwise answer first.
    if (first == u"projects" && segments.size() == 1 && request.method == u"GET" &&
        m_listFailures.failsFirst(request.header("x-org-id")))
        return detail(500, "Projects are unavailable right now");
    if (first == u"projects" && segments.size() == 1)
        return projects(request);
    // Two segments are dropped, so webProject() finds the project id at index 0 and the resource
    // below it at index 1.
    if (first == u"web" && segments.value(1) == u"projects" && segments.size() >= 3)
        return webProject(request, segments.mid(2));
    // The segments are "projects", the project id, "jobs", the job id and the action.
    if (first == u"projects" && segments.size() >= 5 && segments[2] == u"jobs") {
        // Downloads and thumbnails require GET and the other actions refuse it, so fetching a link
        // cannot trigger an action. A mismatch ends as 404.
        const bool read = segments[4] == u"download" || segments[4] == u"thumbnail";
        if (read != (request.method == u"GET"))
            return notFound(request);
        // Only the presence of If-Range is passed on, not its value. Thumbnails take the act()
        // path below together with the other actions.
        if (segments[4] == u"download")
            return m_jobs.download(segments[1],
                                   segments[3],
                                   request.header("range"),
                                   !request.header("if-range").isEmpty());
        return m_jobs.act(segments[1], segments[3], segments[4], request.json());
    }
    return notFound(request);
}

FakeResponse TavviStore::projects(const RecordedRequest &request)
{
    if (request.method == u"POST") {
        // ordered_json keeps the order of insertion, so id and version lead the object and the
        // fields of the body follow.
        Json entry = Json::object();
        entry["id"] = "tavvi-project-" + std::to_string(++m_serial);
        entry["version"] = 1;
        const Json body = request.json();
        if (body.is_object()) {
            for (auto field = body.begin(); field != body.end(); ++field)
                entry[field.key()] = field.value();
        }
        m_projects.prepend(entry);
        return FakeResponse::json({{"project", entry}}, 201);
    }
    const qsizetype offset = request.queryValue(u"offset").toLongLong();
    Json page = Json::array();
    for (qsizetype i = offset; i < m_projects.size() && i < offset + kPageSize; ++i)
        page.push_back(m_projects.at(i));
    Json body = {{"projects", page}};
    // nextOffset appears only while more projects follow. With 45 projects, offset 0 names 20,
    // offset 20 names 40, and offset 40 returns the last five without it.
    if (offset + kPageSize < m_projects.size())
        body["nextOffset"] = offset + kPageSize;
    return FakeResponse::json(body);
}

FakeResponse TavviStore::webProject(const RecordedRequest &request, const QStringList &segments)
{
    const QString id = segments[0];
    // Looked up ahead of method and resource, so any request below an unknown project is a 404.
    Json *entry = project(id);
    if (!entry)
        return notFound(request);
    const Json body = request.json();
    if (segments.size() == 1) {
        if (request.method == u"GET")
            return FakeResponse::json({{"project", *entry}});
        if (request.method == u"PUT")
            return save(*entry, body);
        return notFound(request);
    }
    const QString what = segments[1];
    if (what == u"jobs" && request.method == u"GET")
        return m_jobs.page(id, request.queryValue(u"offset").toLongLong());
    // All three go to submit(), which gets the path word to tell them apart. A request without an
    // organisation counts as "dev-org", the same id that sessionOf() reports.
    if ((what == u"jobs" || what == u"adopt-look" || what == u"deliveries") &&
        request.method == u"POST") {
        const QByteArray org = request.header("x-org-id");
        return m_jobs.submit(id, org.isEmpty() ? QByteArray("dev-org") : org, what, body);
    }
    // Built from the project as stored now and its job records, so it follows earlier saves and
    // jobs.
    if (what == u"delivery-manifest")
        return m_delivery.manifest(
            *entry, request.queryValue(u"episodeNumber").toLongLong(), m_jobs.records(id));
    return notFound(request);
}

FakeResponse TavviStore::save(Json &project, const Json &body)
{
    // A save must name the stored version. If that is 3, a body with 3 is saved as version 4, and
    // a second editor still sending 3 gets a 409. A body without a version compares as null and is
    // refused too.
    if (!body.is_object() || body.value("version", Json()) != project["version"])
        return detail(409, kConflictDetail);
    // Each refused style is reported with its place in the body, counted from 0, so the third
    // episode has index 2. This returns before anything is written, leaving the project and its
    // version unchanged.
    if (project["id"] == kStylesProject.toStdString()) {
        Json refused = Json::array();
        const Json episodes = body.value("episodes", Json::array());
        for (size_t i = 0; i < episodes.size(); ++i) {
            if (episodes[i].is_object() && episodes[i].contains("style"))
                refused.push_back({{"type", "extra_forbidden"},
                                   {"loc", {"body", "episodes", i, "style"}},
                                   {"msg", "Extra inputs are not permitted"}});
        }
        if (!refused.empty())
            return detail(422, refused);
    }
    // The body replaces the project instead of being merged into it, so a field it leaves out is
    // gone afterwards. id and version come from the stored project, and the body's own are
    // skipped.
    Json saved = Json::object();
    saved["id"] = project["id"];
    saved["version"] = project["version"].get<qint64>() + 1;
    for (auto field = body.begin(); field != body.end(); ++field) {
        if (field.key() != "version" && field.key() != "id")
            saved[field.key()] = field.value();
    }
    project = std::move(saved);
    return FakeResponse::json({{"project", project}});
}

// Acts as another editor: it changes the project and raises its version, so a client that loaded
// it earlier gets a conflict on its next save.
FakeResponse TavviStore::touch(const QString &projectId)
{
    Json *entry = project(projectId);
    if (!entry)
        return detail(404, "No such project");
    Json &settings = (*entry)["settings"];
    if (!settings.is_object())
        settings = Json::object();
    // Switches between the two values so that each touch makes a visible change. A project without
    // a resolution counts as "720p" and moves to "1080p".
    settings["resolution"] = settings.value("resolution", "720p") == "720p" ? "1080p" : "720p";
    // ordered_json keeps its members in a vector, so this access can add "episodes" and move the
    // others. The settings reference must not be used from here on.
    Json &episodes = (*entry)["episodes"];
    if (episodes.is_array() && !episodes.empty() && episodes.back().is_object()) {
        Json &shots = episodes.back()["shots"];
        if (!shots.is_array())
            shots = Json::array();
        // The shot goes to the last episode and takes the next number: after three shots it gets
        // id 4.
        shots.push_back({{"id", int(shots.size()) + 1},
                         {"name", "Added on the server"},
                         {"prompt", "A shot another editor added"},
                         {"framing", "wide"},
                         {"duration", 5},
                         {"characterIds", Json::array()},
                         {"startState", ""},
                         {"endState", ""}});
    }
    (*entry)["version"] = (*entry)["version"].get<qint64>() + 1;
    return FakeResponse::json({{"project", *entry}});
}

} // namespace

void registerTavviDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    // The handlers below share ownership, so the store lives for as long as the service keeps its
    // routes.
    const auto store = std::make_shared<TavviStore>();
    store->seed(fixtures);
    addTavviLibraryImages(service, fixtures);
    addTavviTextExtraction(service, fixtures);
    // The store answers for the project paths; their fixture routes were only its seed.
    for (const DevServiceRoute &route : fixtures.routes()) {
        // The slash added to the root matters: without it the prefix would also match
        // "/api/studio/tavvi-web/" and remove fixture routes that the store does not replace.
        if (route.path.startsWith(kRoot + u'/'))
            service.removeRoute(route.method, route.path);
    }
    // Called after the removal loop, so the loop cannot take away a route added here.
    addTavviAssistant(service, fixtures);
    const FakeService::Handler handler = [store](const RecordedRequest &request) {
        return store->answer(request);
    };
    for (const char *method : {"GET", "POST", "PUT"})
        service.route(method, kRoot + u"/*"_s, handler);
    // This path lies outside kRoot, so the wildcard does not cover it and it needs a route of its
    // own.
    service.route("POST",
                  "/api/studio/tavvi-web/import-parse/jobs",
                  [store](const RecordedRequest &request) { return store->importJob(request); });
}
