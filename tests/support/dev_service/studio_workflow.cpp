/*
 * Keeps an in-memory film per project and answers its timeline, interchange and render requests.
 * seed() fills the films from fixture GET routes, and answer() then picks the project's film,
 * changes it and replies with the new state. Timeline changes end in newRevision(), whose fresh id
 * is what makes a later save against the old one stale. Render jobs have no clock or thread behind
 * them: reading the render list moves them on through pollRenders(). otio() and edl() convert the
 * stored timeline without changing it.
 */
#include "dev_service/studio_workflow.h"

#include "dev_service_fixtures.h"

#include <QString>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Frames per second for the OTIO times and the EDL timecodes alike, so both exports round a clip
// to the same frames.
constexpr double kRate = 24.0;

FakeResponse missing(const RecordedRequest &request)
{
    return FakeResponse::error(
        404, u"not_found"_s, u"No studio record for %1 %2"_s.arg(request.method, request.path));
}

// Rounds to the nearest whole frame, as value counts frames at the given rate: 1500 ms is 1500 *
// 24 / 1000 = 36.
Json rationalTime(double milliseconds)
{
    return Json({{"OTIO_SCHEMA", "RationalTime.1"},
                 {"rate", kRate},
                 {"value", double(qRound64(milliseconds * kRate / 1000.0))}});
}

Json timeRange(double startMs, double durationMs)
{
    return Json({{"OTIO_SCHEMA", "TimeRange.1"},
                 {"duration", rationalTime(durationMs)},
                 {"start_time", rationalTime(startMs)}});
}

// Gives 0.0 for a missing or non-numeric value, so a clip without a time is exported from zero
// instead of throwing.
double number(const Json &map, const char *key)
{
    const auto found = map.find(key);
    return found != map.end() && found->is_number() ? found->get<double>() : 0.0;
}

std::string text(const Json &map, const char *key)
{
    const auto found = map.is_object() ? map.find(key) : map.end();
    return map.is_object() && found != map.end() && found->is_string() ? found->get<std::string>()
                                                                       : std::string();
}

// The fields every OTIO item carries.
Json item(const char *schema, const std::string &name)
{
    return Json({{"OTIO_SCHEMA", schema},
                 {"metadata", Json::object()},
                 {"name", name},
                 {"source_range", nullptr},
                 {"effects", Json::array()},
                 {"markers", Json::array()},
                 {"enabled", true}});
}

// Writes HH:MM:SS:FF by whole-number division of the frame count. For 3723500 ms that is 89364
// frames: 1 hour of 86400, then minute 62 % 60 = 2, second 3723 % 60 = 3 and 89364 % 24 = 12
// frames left, so "01:02:03:12".
QString timecode(double milliseconds)
{
    const qint64 frames = qRound64(milliseconds * kRate / 1000.0);
    const qint64 fps = qint64(kRate);
    return u"%1:%2:%3:%4"_s.arg(frames / (fps * 3600), 2, 10, QChar(u'0'))
        .arg(frames / (fps * 60) % 60, 2, 10, QChar(u'0'))
        .arg(frames / fps % 60, 2, 10, QChar(u'0'))
        .arg(frames % fps, 2, 10, QChar(u'0'));
}

} // namespace

void StudioWorkflowStore::seed(const DevServiceFixtures &fixtures)
{
    for (const DevServiceRoute &route : fixtures.routes()) {
        if (route.method != u"GET" || route.responses.isEmpty())
            continue;
        // The path starts with a slash, so the split begins with an empty text.
        // "/api/studio/projects/p1/timeline" without its first three pieces is "projects", "p1",
        // "timeline", and deeper or shorter paths are passed over.
        const QStringList segments = route.path.split(u'/').mid(3);
        if (segments.size() != 3 || segments[0] != u"projects")
            continue;
        // With exceptions turned off, a body that is not JSON parses to a discarded value, which
        // the object check below skips.
        const Json body =
            Json::parse(route.responses.constFirst().body.toStdString(), nullptr, false);
        if (!body.is_object())
            continue;
        // The storyboard stage gets the first look and returns true for its own parts, so that no
        // film entry is made for those.
        if (seedStoryboard(segments[1], segments[2], body))
            continue;
        Film &film = m_films[segments[1]];
        if (segments[2] == u"timeline")
            film.timeline = body.value("timeline", Json());
        else if (segments[2] == u"renders")
            film.renders = body.value("renders", film.renders);
    }
}

std::optional<FakeResponse> StudioWorkflowStore::answer(const RecordedRequest &request,
                                                        const QString &projectId,
                                                        const QStringList &segments)
{
    const QString part = segments.value(0);
    static const QStringList kFilmParts = {
        u"timeline"_s, u"renders"_s, u"render-outputs"_s, u"commands"_s};
    // These two checks come before the film lookup, as m_films[projectId] would create an entry
    // for a project that was asked about something else entirely.
    if (!kFilmParts.contains(part))
        return std::nullopt;
    const QString command = part == u"commands" ? segments.value(1) : QString();
    static const QStringList kFilmCommands = {u"build-rough-cut"_s,
                                              u"sync-timeline-takes"_s,
                                              u"sync-native-subtitles"_s,
                                              u"render-final"_s};
    if (part == u"commands" && !kFilmCommands.contains(command))
        return std::nullopt;
    Film &film = m_films[projectId];
    const Json body = request.json();
    const QString method = request.method;
    if (part == u"timeline" && segments.size() == 1) {
        if (method == u"GET")
            return FakeResponse::json(Json({{"timeline", film.timeline}}));
        if (method != u"PUT")
            return missing(request);
        // A project without a timeline is refused with the same conflict as a stale save, since
        // there is no revision to build on. A body that leaves out "expectedRevisionId" counts as
        // null and so fails against a text id.
        if (!film.timeline.is_object() ||
            body.value("expectedRevisionId", Json()) != film.timeline["revisionId"]) {
            return FakeResponse::error(409,
                                       u"timeline_revision_conflict"_s,
                                       u"The timeline changed elsewhere. Reload it first."_s);
        }
        film.timeline["document"] = body.value("document", Json::object());
        return newRevision(film);
    }
    if (part == u"timeline" && segments.value(1) == u"interchange") {
        if (!film.timeline.is_object())
            return FakeResponse::error(404, u"not_found"_s, u"No timeline yet"_s);
        if (method == u"GET") {
            const QString format = request.queryValue(u"format");
            if (format == u"otio")
                return FakeResponse::bytes(QByteArray::fromStdString(otio(film.timeline).dump(2)),
                                           "application/json");
            if (format == u"edl")
                return FakeResponse::bytes(edl(film.timeline), "text/plain");
            return FakeResponse::error(400, u"unsupported_format"_s, u"Unknown format"_s);
        }
        // Any method other than GET is an import here. It names its starting point as
        // "baseRevisionId", unlike the save above, but is held to the same rule.
        if (body.value("baseRevisionId", Json()) != film.timeline["revisionId"])
            return FakeResponse::error(409,
                                       u"timeline_revision_conflict"_s,
                                       u"The timeline changed elsewhere. Reload it first."_s);
        // The imported document is kept whole under the metadata. The tracks stay as they were, so
        // a later export still shows the clips from before the import.
        film.timeline["document"]["metadata"]["importedOtio"] = body.value("document", Json());
        return newRevision(film);
    }
    if (part == u"renders" && segments.size() == 1 && method == u"GET") {
        // The jobs move on before the reply is built, so the list shows the state that this very
        // read brought about.
        pollRenders(film);
        return FakeResponse::json(Json({{"renders", film.renders}}));
    }
    if (part == u"renders" && segments.size() == 3 && method == u"POST") {
        for (Json &job : film.renders["jobs"]) {
            if (QString::fromStdString(text(job, "id")) != segments[1])
                continue;
            // "cancel" stops the job, and another action word queues it again. The counter goes
            // back to 0 because a count left at 3 would finish a requeued job on the next read,
            // without the queued and running steps.
            job["status"] = segments[2] == u"cancel" ? "cancelled" : "queued";
            film.polls[segments[1]] = 0;
            return FakeResponse::json(Json({{"job", job}}));
        }
        return missing(request);
    }
    if (part == u"render-outputs" && segments.value(2) == u"download") {
        // The bytes end with the output's id, so a download can be told apart from that of another
        // output.
        for (const Json &output : film.renders["outputs"]) {
            if (QString::fromStdString(text(output, "id")) == segments[1])
                return FakeResponse::bytes(QByteArray("KESTRIN-FILM:") + segments[1].toUtf8(),
                                           "video/mp4");
        }
        return missing(request);
    }
    if (command == u"build-rough-cut") {
        if (!film.timeline.is_object()) {
            // The first rough cut starts with no tracks. The null revision is not seen by callers,
            // as newRevision() replaces it before the reply is made.
            film.timeline = Json({{"timelineId", "timeline-" + projectId.toStdString()},
                                  {"revisionId", nullptr},
                                  {"storyboardRevisionId", "storyboard-rev-1"},
                                  {"takeSelectionCurrent", true},
                                  {"document", Json({{"tracks", Json::array()}})}});
        }
        film.timeline["takeSelectionCurrent"] = true;
        return newRevision(film);
    }
    // The build command above is what makes a missing timeline, so it has to be handled before
    // this check.
    if (!film.timeline.is_object())
        return FakeResponse::error(409, u"timeline_missing"_s, u"Build a rough cut first."_s);
    if (command == u"sync-timeline-takes") {
        film.timeline["takeSelectionCurrent"] = true;
        return newRevision(film);
    }
    if (command == u"sync-native-subtitles")
        return newRevision(film);
    // The job notes the timeline revision current at this moment, so later edits do not change
    // what it says it rendered. It goes to the front of the list, which keeps the newest job
    // first.
    Json job = Json({{"id", "render-" + std::to_string(++m_serial)},
                     {"status", "queued"},
                     {"timelineRevisionId", film.timeline["revisionId"]}});
    film.renders["jobs"].insert(film.renders["jobs"].begin(), job);
    return FakeResponse::json(Json({{"job", job}}), 202);
}

// Gives the film's timeline a new id and returns it whole. Callers make their change first, so
// that the reply holds both the change and its revision. The counter also numbers renders and
// storyboard records, so ids do not repeat but can skip numbers: "timeline-rev-w1" may be followed
// by "render-2".
FakeResponse StudioWorkflowStore::newRevision(Film &film)
{
    film.timeline["revisionId"] = "timeline-rev-w" + std::to_string(++m_serial);
    return FakeResponse::json(Json({{"timeline", film.timeline}}));
}

// Runs one step for each unfinished job: the first read shows "queued", the second "running", and
// the third "succeeded" with an output added. Finished and cancelled jobs are skipped, so further
// reads add no second output for them.
void StudioWorkflowStore::pollRenders(Film &film)
{
    for (Json &job : film.renders["jobs"]) {
        const std::string status = text(job, "status");
        if (status != "queued" && status != "running")
            continue;
        const QString id = QString::fromStdString(text(job, "id"));
        const int polls = ++film.polls[id];
        if (polls < 3) {
            job["status"] = polls == 1 ? "queued" : "running";
            continue;
        }
        job["status"] = "succeeded";
        film.renders["outputs"].push_back(
            Json({{"id", "output-" + id.toStdString()},
                  {"filename", "renders/" + id.toStdString() + ".mp4"},
                  {"width", 1920},
                  {"height", 1080}}));
    }
}

Json StudioWorkflowStore::otio(const Json &timeline)
{
    Json stack = item("Stack.1", "tracks");
    stack["children"] = Json::array();
    const Json document = timeline.value("document", Json::object());
    // A timeline without a document, or a document without tracks, goes through the empty defaults
    // and gives a valid stack with no children.
    for (const Json &track : document.value("tracks", Json::array())) {
        Json otioTrack = item("Track.1", text(track, "name"));
        // Each track type other than audio is exported as Video, captions included.
        otioTrack["kind"] = text(track, "trackType") == "audio" ? "Audio" : "Video";
        otioTrack["metadata"]["trackKey"] = track.value("trackKey", Json());
        otioTrack["children"] = Json::array();
        double cursor = 0;
        for (const Json &clip : track.value("clips", Json::array())) {
            const double start = number(clip, "timelineStartMs");
            // OTIO children follow one another without a start time of their own, so an empty
            // stretch needs a gap to keep later clips in place. With a clip ending at 4000 ms and
            // the next starting at 6000, the gap lasts 2000 ms, or 48 frames. This relies on the
            // clips being in time order.
            if (start > cursor) {
                Json gap = item("Gap.1", "");
                gap["source_range"] = timeRange(0, start - cursor);
                otioTrack["children"].push_back(gap);
            }
            Json otioClip = item("Clip.2", text(clip, "clipKey"));
            const double in = number(clip, "sourceInMs");
            const double duration = number(clip, "durationMs");
            otioClip["source_range"] = timeRange(in, duration);
            const Json content = clip.value("content", Json::object());
            Json reference = Json({{"OTIO_SCHEMA", "ExternalReference.1"},
                                   {"metadata", Json::object()},
                                   {"name", text(clip, "clipKey")},
                                   {"available_range", nullptr},
                                   {"available_image_bounds", nullptr},
                                   {"target_url", text(content, "mediaUrl")}});
            // Clip.2 holds its media in a map, and the active key picks one entry, so the two key
            // texts have to match.
            otioClip["media_references"] = Json({{"DEFAULT_MEDIA", reference}});
            otioClip["active_media_reference_key"] = "DEFAULT_MEDIA";
            otioTrack["children"].push_back(otioClip);
            cursor = start + duration;
        }
        stack["children"].push_back(otioTrack);
    }
    Json root = Json::object();
    root["OTIO_SCHEMA"] = "Timeline.1";
    root["metadata"] = Json({{"timelineId", timeline.value("timelineId", Json())},
                             {"revisionId", timeline.value("revisionId", Json())}});
    root["name"] = text(timeline, "timelineId");
    root["global_start_time"] = rationalTime(0);
    root["tracks"] = stack;
    return root;
}

QByteArray StudioWorkflowStore::edl(const Json &timeline)
{
    QString out = u"TITLE: %1\nFCM: NON-DROP FRAME\n\n"_s.arg(
        QString::fromStdString(text(timeline, "timelineId")));
    // Counted outside the track loop, so event numbers run on from one track to the next instead
    // of starting again.
    int event = 0;
    const Json document = timeline.value("document", Json::object());
    for (const Json &track : document.value("tracks", Json::array())) {
        const std::string type = text(track, "trackType");
        // Skipped before counting, so caption tracks leave no hole in the event numbers.
        if (type == "caption")
            continue;
        const QString channel = type == "audio" ? u"A"_s : u"V"_s;
        for (const Json &clip : track.value("clips", Json::array())) {
            // The times come in pairs, source in and out, then record in and out. A clip with in
            // 500, start 2000 and duration 1500 gives 00:00:00:12 to 00:00:02:00 and 00:00:02:00
            // to 00:00:03:12.
            const double in = number(clip, "sourceInMs");
            const double start = number(clip, "timelineStartMs");
            const double duration = number(clip, "durationMs");
            // CMX 3600 columns: event, reel (8), channel (5), transition and duration, times.
            out += u"%1  %2 %3 C        %4 %5 %6 %7\n"_s.arg(++event, 3, 10, QChar(u'0'))
                       .arg(u"AX"_s.leftJustified(8), channel.leftJustified(5))
                       .arg(timecode(in),
                            timecode(in + duration),
                            timecode(start),
                            timecode(start + duration));
            out += u"* FROM CLIP NAME: %1\n"_s.arg(QString::fromStdString(text(clip, "clipKey")));
        }
    }
    return out.toUtf8();
}
