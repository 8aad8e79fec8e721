/*
 * Plays the asset side of a studio project from memory, as HTTP answers to recorded requests.
 * answer() serves paths below a project id and globalAnswer() those outside one; both return no
 * value for a path that is not theirs. Asset rows live in the caller's story workspace, while
 * candidates, voices, style previews and the visual bible live in a Project entry that project()
 * seeds on first use. Generated pictures have no timers: each read of their list runs advance(),
 * which moves unfinished rows one poll on. Bible and asset edits naming an outdated revision get a
 * 409.
 */
#include "dev_service/studio_assets.h"

#include <QBuffer>
#include <QImage>
#include <QMutex>
#include <QPainter>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// An absent key, a value that is not a string and a map that is not an object all give an empty
// string, so callers can compare the result without checking the shape first.
QString textOf(const Json &map, const char *key)
{
    const auto found = map.is_object() ? map.find(key) : map.end();
    return map.is_object() && found != map.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// A missing key or a non-object gives null, so calls can be nested: the id of "currentRevision"
// comes out null when either level is absent.
Json valueOf(const Json &map, const char *key)
{
    return map.is_object() ? map.value(key, Json()) : Json();
}

FakeResponse missingRecord(const RecordedRequest &request)
{
    return FakeResponse::error(
        404, u"not_found"_s, u"No studio record for %1 %2"_s.arg(request.method, request.path));
}

FakeResponse stale()
{
    return FakeResponse::error(
        409, u"revision_conflict"_s, u"This changed elsewhere. Reload it first."_s);
}

// A picture of the caption on a gradient of its own, drawn once per address.
QByteArray drawn(const QString &caption)
{
    // The cache outlives the call and is shared by all callers. The lock is held until the return,
    // so two requests for one caption cannot both draw it or change the hash at the same time.
    static QMutex lock;
    static QHash<QString, QByteArray> pictures;
    const QMutexLocker locked(&lock);
    auto found = pictures.find(caption);
    if (found != pictures.end())
        return *found;
    QImage image(384, 256, QImage::Format_RGB32);
    QPainter painter(&image);
    // The caption's hash picks a hue from 0 to 359. The second stop lies 60 degrees further on,
    // wrapped back into range, so hue 330 is paired with 30.
    const int hue = int(qHash(caption) % 360);
    QLinearGradient gradient(0, 0, 384, 256);
    gradient.setColorAt(0, QColor::fromHsv(hue, 120, 200));
    gradient.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 160, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(26);
    painter.setFont(font);
    painter.drawText(
        image.rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, caption);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return *pictures.insert(caption, bytes);
}

// Builds a row with its first revision in place. The id doubles as the stable key and the revision
// id is derived from it: "asset-keeper" gets "asset-keeper-rev-1", which is what a first edit
// through globalAnswer() has to name.
Json asset(const char *id, const char *type, const char *name, const char *description)
{
    return Json(
        {{"id", id},
         {"name", name},
         {"assetType", type},
         {"stableKey", id},
         {"currentRevision",
          {{"id", std::string(id) + "-rev-1"}, {"definition", {{"description", description}}}}}});
}

const char *const kVoices = R"([
    {"catalogVoiceId": "voice-warm-alto", "displayName": "Warm alto"},
    {"catalogVoiceId": "voice-dry-baritone", "displayName": "Dry baritone"},
    {"catalogVoiceId": "voice-bright-tenor", "displayName": "Bright tenor"}])";

const char *const kPresets = R"([
    {"id": "preset-noir", "name": "Harbour noir",
     "description": "Hard shadows, wet streets and a cold palette.",
     "profile": {"source": {"directorBrief": "Harbour noir: hard shadows, wet streets."},
                 "medium": {"type": "live_action", "realismLevel": "cinematic"},
                 "color": {"palette": ["slate", "sodium orange"]}}},
    {"id": "preset-paper", "name": "Paper cut",
     "description": "Layered paper shapes in warm light.",
     "profile": {"source": {"directorBrief": "Layered paper cut-outs lit from the side."},
                 "medium": {"type": "2d", "realismLevel": "animated"}}}])";

} // namespace

// The result is a reference into m_projects, so it must not be held while another project is added
// to the hash. advance() looks the same project up again while callers hold it, but the key exists
// by then and that lookup inserts nothing.
StudioAssetsStore::Project &StudioAssetsStore::project(const QString &projectId,
                                                       Json &storyWorkspace)
{
    Project &project = m_projects[projectId];
    if (project.seeded)
        return project;
    // Later calls return before this point, so the seed does not overwrite an adopted bible
    // revision or bring back a restored missing asset.
    project.seeded = true;
    project.visual = Json::parse(R"({"currentRevision": {"id": "bible-rev-1",
        "content": {"source": {"directorBrief": "Salt-faded colour, lamplight against blue dusk."},
                    "medium": {"type": "live_action", "realismLevel": "cinematic"},
                    "lighting": {"keyStyle": "Practical lamps, low key"}},
        "referenceBindings": [{"artifactId": "artifact-harbour-dusk", "role": "mood",
                               "influence": 0.6, "rightsDeclaration": "owned"}]}})");
    project.missing = Json::parse(R"([{"name": "The harbour master", "assetType": "character",
        "stableKey": "harbour-master"}])");
    // Ids for the story's own assets, which the later requests name.
    if (storyWorkspace.is_object() && storyWorkspace.value("assets", Json()).is_array()) {
        for (Json &row : storyWorkspace["assets"]) {
            if (!row.is_object())
                continue;
            // operator[] adds a null "currentRevision" to a row without one. That null, or another
            // value that is not an object, is replaced here so that it can take an id.
            if (!row["currentRevision"].is_object())
                row["currentRevision"] = Json::object();
            // An id the row already carries is kept; otherwise a row "a1" gets "a1-rev-1".
            // globalAnswer() compares this id with the one an edit expects.
            if (!row["currentRevision"].contains("id"))
                row["currentRevision"]["id"] = textOf(row, "id").toStdString() + "-rev-1";
        }
    }
    return project;
}

// One call counts as one poll for each unfinished row. A queued row turns running on its first
// poll and succeeded on its second, when its picture address is also written under urlKey. Rows
// with another status, such as succeeded or adopted, are left alone.
void StudioAssetsStore::advance(Json &rows, const char *urlKey, const QString &projectId)
{
    for (Json &row : rows) {
        const QString id = textOf(row, "id");
        const QString status = textOf(row, "status");
        if (status != u"queued" && status != u"running")
            continue;
        const int polls = ++m_projects[projectId].polls[id];
        if (polls >= 2) {
            row["status"] = "succeeded";
            // The address is stored without a host and leads back to the media branch of answer(),
            // which draws the picture from the file name.
            row[urlKey] = "/api/studio/projects/" + projectId.toStdString() + "/media/visuals/" +
                          id.toStdString() + ".png";
        } else {
            row["status"] = "running";
        }
    }
}

// Appends to the asset's list and returns a copy of the new row. A queued candidate has no picture
// until advance() finishes it; one created as succeeded gets its address here, because advance()
// skips finished rows.
Json StudioAssetsStore::newCandidate(Project &project,
                                     const QString &projectId,
                                     const QString &assetId,
                                     const char *status)
{
    Json &rows = project.candidates[assetId];
    if (!rows.is_array())
        rows = Json::array();
    Json candidate = Json::object();
    candidate["id"] = nextId("candidate").toStdString();
    // Taken before the row is added, so an asset's first candidate is number 1.
    candidate["number"] = rows.size() + 1;
    candidate["status"] = status;
    candidate["previewUrl"] = nullptr;
    if (std::string(status) == "succeeded")
        candidate["previewUrl"] = "/api/studio/projects/" + projectId.toStdString() +
                                  "/media/visuals/" + candidate["id"].get<std::string>() + ".png";
    rows.push_back(candidate);
    return candidate;
}

FakeResponse StudioAssetsStore::candidatesOf(Project &project,
                                             const QString &projectId,
                                             const QString &assetId,
                                             const QByteArray &host)
{
    Json &rows = project.candidates[assetId];
    // An asset that has no candidates yet answers with an empty list instead of null.
    if (!rows.is_array())
        rows = Json::array();
    // The poll is counted before the answer is built, so the first read of a queued candidate
    // already shows it running and the second shows it succeeded.
    advance(rows, "previewUrl", projectId);
    return FakeResponse::json(absolute(Json({{"candidates", rows}}), host));
}

// Saves a revision without making it current. After a save on top of "bible-rev-1" the current
// revision is still "bible-rev-1", and the adopt request in answer() has to name that one as
// expected to switch over.
FakeResponse StudioAssetsStore::revise(Project &project, const Json &body)
{
    const Json current = valueOf(valueOf(project.visual, "currentRevision"), "id");
    // A body without the expected id yields null here, which differs from the current id and is
    // refused as stale too.
    if (body.value("expectedCurrentRevisionId", Json()) != current)
        return stale();
    Json revision = Json::object();
    revision["id"] = nextId("bible-rev").toStdString();
    revision["content"] = body.value("content", Json::object());
    revision["referenceBindings"] = body.value("referenceBindings", Json::array());
    // Filed by id so that the adopt request can find it.
    project.visual["revisions"][revision["id"].get<std::string>()] = revision;
    return FakeResponse::json(Json({{"revision", revision}}), 201);
}

std::optional<FakeResponse> StudioAssetsStore::answer(const RecordedRequest &request,
                                                      const QString &projectId,
                                                      const QStringList &segments,
                                                      Json &storyWorkspace)
{
    const QString part = segments.value(0);
    const QString method = request.method;
    const Json body = request.json();
    const QByteArray host = request.header("host");
    static const QStringList kParts = {u"visual-bible"_s,
                                       u"voice-profiles"_s,
                                       u"voice-catalog"_s,
                                       u"assets"_s,
                                       u"style-previews"_s,
                                       u"generation-policy"_s,
                                       u"media"_s};
    // Only these two commands are handled. Other commands, and media folders besides visuals and
    // voices, return no value before project() has created any state for the id.
    const bool command = part == u"commands" && (segments.value(1) == u"extract-story-assets" ||
                                                 segments.value(1) == u"generate-asset-candidates");
    if (!kParts.contains(part) && !command)
        return std::nullopt;
    if (part == u"media" && segments.value(1) != u"visuals" && segments.value(1) != u"voices")
        return std::nullopt;
    Project &state = project(projectId, storyWorkspace);
    // ordered_json keeps an object's members in a vector, so adding another key to storyWorkspace
    // while this reference is in use could leave it dangling.
    Json &assets = storyWorkspace["assets"];
    if (!assets.is_array())
        assets = Json::array();
    // The pointer leads into the array and may dangle after a push_back, so the callers below only
    // test it for null.
    const auto findAsset = [&assets](const QString &id) -> Json * {
        for (Json &row : assets) {
            if (textOf(row, "id") == id)
                return &row;
        }
        return nullptr;
    };

    if (part == u"media" && method == u"GET") {
        const QString file = segments.value(2);
        // The audition is plain text ending in the file name, sent under an audio type, so each
        // file name gives different bytes.
        if (segments.value(1) == u"voices")
            return FakeResponse::bytes("KESTRIN-AUDITION:" + file.toUtf8(), "audio/mpeg");
        // The caption is the file name up to its first dot with hyphens turned into spaces:
        // "candidate-3.png" is drawn as "candidate 3".
        return FakeResponse::bytes(drawn(file.section(u'.', 0, 0).replace(u'-', u' ')),
                                   "image/png");
    }
    if (command && segments.value(1) == u"extract-story-assets" && method == u"POST") {
        const Json extracted = Json::array(
            {asset("asset-keeper", "character", "The keeper", "Weathered hands, oilskin coat"),
             asset("asset-harbour", "scene", "The harbour", "Stone quay under a sodium lamp"),
             asset("asset-lantern", "prop", "Storm lantern", "Brass, salt-green glass"),
             asset("asset-style", "style", "House style", "Salt-faded colour")});
        // Only ids the story lacks are added, so repeating the command changes nothing and edited
        // assets keep their edits. The number returned is the size of the whole list: a story with
        // two other assets of its own gets 6 on the first call and on the second.
        for (const Json &row : extracted) {
            if (!findAsset(textOf(row, "id")))
                assets.push_back(row);
        }
        return FakeResponse::json(Json({{"extracted", assets.size()}}));
    }
    if (command && method == u"POST") {
        // Each entry adds a queued candidate beside those the asset already has, so an id listed
        // twice gets two.
        for (const Json &item : body.value("assets", Json::array()))
            newCandidate(state, projectId, textOf(item, "assetId"), "queued");
        return FakeResponse::json(Json({{"queued", body.value("assets", Json::array()).size()}}));
    }
    if (part == u"visual-bible") {
        if (segments.size() == 1 && method == u"GET") {
            // This is a copy, so dropping the saved revisions from the answer leaves them in the
            // store for adoption.
            Json workspace = project(projectId, storyWorkspace).visual;
            workspace.erase("revisions");
            return FakeResponse::json(Json({{"workspace", workspace}}));
        }
        if (segments.value(1) == u"revisions" && method == u"POST")
            return revise(state, body);
        if (segments.size() == 3 && segments[2] == u"adopt" && method == u"POST") {
            const Json current = valueOf(valueOf(state.visual, "currentRevision"), "id");
            const Json revision =
                valueOf(valueOf(state.visual, "revisions"), segments[1].toStdString().c_str());
            // Staleness is checked before existence, so an outdated request for an unknown
            // revision gets the 409 and not the 404.
            if (body.value("expectedCurrentRevisionId", Json()) != current)
                return stale();
            if (!revision.is_object())
                return missingRecord(request);
            // From here on this revision's id is the one the next save or adoption must expect.
            state.visual["currentRevision"] = revision;
            return FakeResponse::json(Json({{"adopted", true}}));
        }
        return missingRecord(request);
    }
    if (part == u"voice-catalog" && method == u"GET")
        return FakeResponse::json(Json({{"voices", Json::parse(kVoices)}}));
    if (part == u"voice-profiles") {
        if (segments.size() == 1 && method == u"GET")
            return FakeResponse::json(Json({{"voiceProfiles", state.voices}}));
        if (segments.size() == 1 && method == u"PUT") {
            const QString voice = textOf(body, "catalogVoiceId");
            // The voice id stands in as the name unless the catalogue lists it:
            // "voice-dry-baritone" becomes "Dry baritone", while an unlisted id is shown as it is.
            std::string name = voice.toStdString();
            for (const Json &option : Json::parse(kVoices)) {
                if (textOf(option, "catalogVoiceId") == voice)
                    name = option["displayName"].get<std::string>();
            }
            Json profile = Json({{"id", nextId("voice-profile").toStdString()},
                                 {"assetId", body.value("assetId", Json())},
                                 {"catalogVoiceId", voice.toStdString()},
                                 {"displayName", name},
                                 {"adopted", false}});
            // Each PUT appends a profile, even for an asset that already has one; PATCH then
            // chooses among them.
            state.voices.push_back(profile);
            return FakeResponse::json(Json({{"profile", profile}}), 201);
        }
        if (segments.size() == 1 && method == u"PATCH") {
            const Json assetId = body.value("assetId", Json());
            const Json profileId = body.value("voiceProfileId", Json());
            bool found = false;
            for (Json &profile : state.voices) {
                if (profile["assetId"] != assetId)
                    continue;
                // All profiles of the asset are rewritten, not just the chosen one, so a new
                // choice clears the earlier one. Profiles of other assets were skipped above.
                profile["adopted"] = profile["id"] == profileId;
                found = found || profile["id"] == profileId;
            }
            return found ? FakeResponse::json(Json({{"adopted", true}})) : missingRecord(request);
        }
        if (segments.size() == 3 && segments[2] == u"audition" && method == u"POST") {
            // The file name is the profile id from the path, and the media branch above serves the
            // address.
            const std::string url = "/api/studio/projects/" + projectId.toStdString() +
                                    "/media/voices/" + segments[1].toStdString() + ".mp3";
            return FakeResponse::json(absolute(Json({{"audition", {{"audioUrl", url}}}}), host));
        }
        return missingRecord(request);
    }
    if (part == u"style-previews") {
        if (method == u"GET") {
            // Looking up an unknown revision adds a null entry, which is not an object and so
            // leads to the null preview below.
            Json &preview = state.previews[request.queryValue(u"revisionId")];
            if (preview.is_object()) {
                advance(preview["images"], "previewUrl", projectId);
                return FakeResponse::json(absolute(Json({{"preview", preview}}), host));
            }
            return FakeResponse::json(Json({{"preview", nullptr}}));
        }
        // Any method other than GET starts a preview and replaces the one kept for the same
        // revision. Its two images get new ids, so their polls start from zero.
        const QString revision = textOf(body, "visualBibleRevisionId");
        Json preview = Json::object();
        preview["id"] = nextId("style-preview").toStdString();
        preview["images"] = Json::array();
        for (int i = 0; i < 2; ++i)
            preview["images"].push_back(Json({{"id", nextId("style-image").toStdString()},
                                              {"status", "queued"},
                                              {"previewUrl", nullptr}}));
        state.previews[revision] = preview;
        return FakeResponse::json(Json({{"preview", preview}}), 201);
    }
    if (part == u"generation-policy" && method == u"POST") {
        state.policy = body;
        // Set after the body is copied, so it replaces an id the body may have carried.
        state.policy["id"] = nextId("policy").toStdString();
        return FakeResponse::json(Json({{"policy", state.policy}}));
    }
    // assets/...
    if (segments.value(1) == u"missing") {
        if (method == u"GET")
            return FakeResponse::json(Json({{"missingAssets", state.missing}}));
        // Any method other than GET moves the row with the posted stable key from the missing list
        // to the story's assets. "harbour-master" becomes "asset-harbour-master" with an empty
        // description, and a repeated request finds nothing left to move.
        Json kept = Json::array();
        for (const Json &row : state.missing) {
            if (row.value("stableKey", Json()) != body.value("stableKey", Json())) {
                kept.push_back(row);
                continue;
            }
            const std::string id = "asset-" + textOf(row, "stableKey").toStdString();
            // asset() copies the characters into the row, so pointers to temporaries last long
            // enough for the call.
            assets.push_back(asset(id.c_str(),
                                   textOf(row, "assetType").toStdString().c_str(),
                                   textOf(row, "name").toStdString().c_str(),
                                   ""));
        }
        state.missing = kept;
        return FakeResponse::json(Json({{"restored", true}}));
    }
    const QString assetId = segments.value(1);
    Json *row = findAsset(assetId);
    if (!row || segments.value(2) != u"candidates")
        return missingRecord(request);
    if (segments.size() == 3 && method == u"GET")
        return candidatesOf(state, projectId, assetId, host);
    if (segments.size() == 3 && method == u"POST")
        return FakeResponse::json(
            Json({{"candidate", newCandidate(state, projectId, assetId, "queued")}}), 201);
    if (segments.size() == 4 && segments[3] == u"import" && method == u"POST") {
        if (textOf(body, "storageKey").isEmpty())
            return FakeResponse::error(400, u"invalid_body"_s, u"A storage key is required."_s);
        // An import skips the queue: its candidate is created as succeeded and can be adopted
        // without a poll.
        return FakeResponse::json(
            Json({{"candidate", newCandidate(state, projectId, assetId, "succeeded")}}), 201);
    }
    if (segments.size() == 5 && segments[4] == u"adopt" && method == u"POST") {
        bool found = false;
        for (Json &candidate : state.candidates[assetId]) {
            const bool chosen = textOf(candidate, "id") == segments[3];
            // A candidate that is still queued or running cannot be adopted; its list has to be
            // read until it has succeeded.
            if (chosen && textOf(candidate, "status") != u"succeeded")
                return FakeResponse::error(
                    409, u"candidate_not_ready"_s, u"Only a finished visual can be adopted."_s);
            // The earlier choice steps back to succeeded. This has to come before the chosen row
            // is marked, or that row would be reset at once.
            if (textOf(candidate, "status") == u"adopted")
                candidate["status"] = "succeeded";
            if (chosen)
                candidate["status"] = "adopted";
            found = found || chosen;
        }
        // An asset without candidates has a null entry, which the loop passes over, so it ends in
        // the 404 like an unknown candidate id.
        return found ? FakeResponse::json(Json({{"adopted", true}})) : missingRecord(request);
    }
    return missingRecord(request);
}

std::optional<FakeResponse> StudioAssetsStore::globalAnswer(const RecordedRequest &request,
                                                            const QStringList &segments,
                                                            QHash<QString, Json> &storyWorkspaces)
{
    if (segments.value(0) == u"style-presets" && request.method == u"GET")
        return FakeResponse::json(Json({{"presets", Json::parse(kPresets)}}));
    if (segments.value(0) != u"assets" || segments.size() != 2)
        return std::nullopt;
    const Json body = request.json();
    const QString projectId = textOf(body, "projectId");
    // Checked before the lookup below, since operator[] would otherwise add an empty workspace for
    // an unknown project.
    if (!storyWorkspaces.contains(projectId))
        return missingRecord(request);
    Json &assets = storyWorkspaces[projectId]["assets"];
    for (auto it = assets.begin(); it != assets.end(); ++it) {
        if (textOf(*it, "id") != segments[1])
            continue;
        // Applies to both deletion and edits. A row that has no revision id matches only a request
        // that sends none either.
        if (valueOf(valueOf(*it, "currentRevision"), "id") !=
            body.value("expectedRevisionId", Json()))
            return stale();
        if (request.method == u"DELETE") {
            // Erasing invalidates the iterator, so the function returns without going on with the
            // loop.
            assets.erase(it);
            return FakeResponse::json(Json({{"deleted", true}}));
        }
        if (request.method != u"PATCH")
            return missingRecord(request);
        (*it)["name"] = body.value("name", Json(""));
        (*it)["currentRevision"] = Json({{"id", nextId("asset-rev").toStdString()},
                                         {"definition", body.value("definition", Json::object())}});
        // The row now carries a new revision id, which the next edit or deletion of this asset has
        // to send.
        return FakeResponse::json(Json({{"asset", *it}}));
    }
    return missingRecord(request);
}

// Addresses of this service ("/api/...") made absolute for the host that asked.
Json StudioAssetsStore::absolute(Json value, const QByteArray &host)
{
    // Containers are walked to their leaves. The value was passed as a copy, so the store keeps
    // its addresses without a host and each answer gets that of its own request.
    if (value.is_object() || value.is_array()) {
        for (Json &item : value)
            item = absolute(item, host);
        return value;
    }
    // rfind() from position 0 tests only the start of the string, so text with "/api/" further in
    // stays unchanged, as do null addresses of unfinished pictures.
    if (value.is_string() && value.get<std::string>().rfind("/api/", 0) == 0)
        return "http://" + host.toStdString() + value.get<std::string>();
    return value;
}
