/*
 * Answers delivery manifests either from bodies canned in the fixtures or from a list built out of
 * the caller's jobs. seed has to run first: it files each canned body under "<project>/<episode>",
 * the key that manifest builds again to look it up. Both kinds of answer use itemOf to turn a job
 * record into an item. Requests for canned manifests are counted per key in m_asked, and that
 * count changes one of the answers.
 */
#include "dev_service/tavvi_delivery.h"

#include "dev_service_fixtures.h"

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

const QString kManifests = u"/api/studio/tavvi/dev/manifests/"_s;
// The manifest that answers in place of the third one.
constexpr int kOtherVersionAt = 3;

// Gives an empty string when value isn't an object, the key is missing or its value isn't a
// string.
std::string textAt(const Json &value, const char *key)
{
    const auto found = value.is_object() ? value.find(key) : value.end();
    return value.is_object() && found != value.end() && found->is_string()
               ? found->get<std::string>()
               : std::string();
}

// The episode's current production version, as the client reads it.
std::string versionOf(const Json &project, qint64 episode)
{
    const Json versions = project.value("webDetails", Json::object())
                              .value("episodeVersions", Json::object())
                              .value(std::to_string(episode), Json::object());
    const std::string current = textAt(versions, "currentId");
    // An episode with no recorded current version counts as "original", so jobs have to carry that
    // same id to be listed for it.
    return current.empty() ? "original" : current;
}

std::string mimeOf(const std::string &kind)
{
    if (kind == "image")
        return "image/png";
    if (kind == "audio")
        return "audio/mpeg";
    if (kind == "bundle" || kind == "jianying")
        return "application/zip";
    // Reached by "video" and "export" as well as any kind not named above.
    return "video/mp4";
}

Json itemOf(const Json &job, const std::string &name)
{
    const std::string kind = textAt(job, "kind");
    // Fields the job lacks appear as null here, while shotId and repairedFrom below are left out
    // altogether when absent.
    Json item = {{"id", job.value("id", Json())},
                 {"name", name},
                 {"kind", kind},
                 {"status", job.value("status", Json())},
                 {"episodeNumber", job.value("episodeNumber", Json())},
                 {"episodeVersionId", job.value("episodeVersionId", Json())},
                 {"model", job.value("model", Json())},
                 {"bytes", -1},
                 {"available", true},
                 {"adopted", false},
                 {"final", false},
                 {"mime", mimeOf(kind)},
                 {"created", job.value("created", Json())}};
    if (job.contains("shotId"))
        item["shotId"] = job["shotId"];
    if (job.contains("repairedFrom"))
        item["repairedFrom"] = job["repairedFrom"];
    return item;
}

} // namespace

void TavviDelivery::seed(const DevServiceFixtures &fixtures)
{
    for (const DevServiceRoute &route : fixtures.routes()) {
        if (route.method != u"GET" || !route.path.startsWith(kManifests) ||
            route.responses.isEmpty())
            continue;
        const Json body =
            Json::parse(route.responses.constFirst().body.toStdString(), nullptr, false);
        // What follows the prefix is kept as the key unchanged. A body that isn't an object is
        // skipped, and that episode then gets the list built from jobs.
        if (body.is_object())
            m_manifests.insert(route.path.mid(kManifests.size()), body);
    }
}

FakeResponse TavviDelivery::manifest(const Json &project, qint64 episode, const QList<Json> &jobs)
{
    const std::string projectId = textAt(project, "id");
    const std::string version = versionOf(project, episode);
    const QString key = QString::fromStdString(projectId) + u'/' + QString::number(episode);
    const auto canned = m_manifests.constFind(key);
    if (canned == m_manifests.cend()) {
        Json items = Json::array();
        for (const Json &job : jobs) {
            const std::string kind = textAt(job, "kind");
            const bool media =
                kind == "video" || kind == "image" || kind == "audio" || kind == "export";
            // A job has to match both the episode and its current version, so switching versions
            // empties the list of takes made for the old one. The order stays the caller's, newest
            // first.
            if (media && textAt(job, "status") == "succeeded" &&
                job.value("episodeNumber", Json()) == Json(episode) &&
                textAt(job, "episodeVersionId") == version)
                items.push_back(itemOf(job, kind + " " + textAt(job, "id")));
        }
        return FakeResponse::json({{"projectId", projectId},
                                   {"episodeNumber", episode},
                                   {"episodeVersionId", version},
                                   {"items", items}});
    }
    // A copy, so the repairs and the changed version below affect this answer only and never build
    // up in the stored manifest.
    Json answer = *canned;
    // The takes of this episode's audio repairs join the canned items.
    Json &items = answer["items"];
    for (const Json &job : jobs) {
        if (job.contains("repairedFrom") && job.contains("devRepairOf") &&
            job.value("episodeNumber", Json()) == Json(episode))
            items.push_back(itemOf(job, textAt(job, "devRepairOf") + " (repaired)"));
    }
    // The count rises before the comparison: requests 1 and 2 get the canned version, 3 the other
    // one, and 4 onwards the canned one again. Each project and episode has its own count.
    if (++m_asked[key] == kOtherVersionAt)
        answer["episodeVersionId"] = "dev-other-version";
    return FakeResponse::json(answer);
}
