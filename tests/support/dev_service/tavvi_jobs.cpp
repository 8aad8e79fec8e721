/*
 * Plays generation jobs from canned data. Seeding reads named courses, each a list of JSON
 * patches, and preset jobs from the fixtures. A submission snapshots the project into new queued
 * records, and each poll of a project's first page merges the next course patch into its active
 * jobs, so progress depends on polls rather than time. The job list is shared by every path and is
 * searched from the front, where submissions are put, so a search meets the latest submitted match
 * first. Finished stories and adopted looks are also written back into the project.
 */
#include "dev_service/tavvi_jobs.h"

#include "dev_service_fixtures.h"
#include "test_paths.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <utility>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// What follows this prefix in a fixture route's path is the course's name, the key courseOf looks
// up.
const QString kCourses = u"/api/studio/tavvi/dev/courses/"_s;
const QString kPresets = u"/api/studio/tavvi/dev/projects/"_s;
constexpr qsizetype kPageSize = 20;
// Counted per organization over all its projects, and checked against the whole batch before a job
// is made.
constexpr qsizetype kActiveLimit = 3;
const char kLimitDetail[] = "Organization already has three active tasks";

// Images and videos are matched by comparing these fields alone, so an edit to another field of a
// shot leaves its image usable.
constexpr const char *kShotFields[] = {"id",
                                       "name",
                                       "prompt",
                                       "framing",
                                       "duration",
                                       "characterIds",
                                       "sceneId",
                                       "startState",
                                       "endState"};

// Gives a shared null for a missing key or a value that is no object, so lookups can be chained
// without checks. The reference points into the value passed in, which has to outlive it.
const Json &at(const Json &value, const char *key)
{
    static const Json none;
    if (!value.is_object())
        return none;
    const auto found = value.find(key);
    return found == value.end() ? none : *found;
}

// The fallback also stands in for an entry of another type, but an empty string that is present is
// returned as it is.
std::string textAt(const Json &value, const char *key, const std::string &fallback = {})
{
    const Json &entry = at(value, key);
    return entry.is_string() ? entry.get<std::string>() : fallback;
}

FakeResponse detail(int status, const Json &value)
{
    Json body = Json::object();
    body["detail"] = value;
    return FakeResponse::json(body, status);
}

// These states hold a slot of the organization's limit and let advance move the job; any other
// status, or none, counts as ended.
bool active(const Json &record)
{
    const std::string status = textAt(record, "status");
    return status == "queued" || status == "submitting" || status == "running";
}

// The fields a shot job records of its shot, those the shot has.
Json shotFields(const Json &shot)
{
    Json fields = Json::object();
    for (const char *field : kShotFields) {
        // A shot that is no object gives an empty object, and a field the shot lacks stays absent
        // rather than becoming null.
        if (shot.is_object() && shot.contains(field))
            fields[field] = shot[field];
    }
    return fields;
}

// The asset id as the client derives it: the "id" text, else from the name's JSON text.
std::string assetIdOf(const Json &asset)
{
    const Json &id = at(asset, "id");
    if (id.is_string())
        return id.get<std::string>();
    // The dump keeps the JSON quotes, so the name Mara is hashed with its quotation marks and a
    // missing name as the word null. The first 16 hex digits of the digest follow "asset-".
    // Changing either would break the match with ids the client derives.
    const QByteArray name = QByteArray::fromStdString(at(asset, "name").dump());
    return "asset-" + QCryptographicHash::hash(name, QCryptographicHash::Sha256)
                          .toHex()
                          .left(16)
                          .toStdString();
}

// The pointer leads into the project's own list, so it holds only until that list is changed.
const Json *assetIn(const Json &project, const char *list, const std::string &id)
{
    const Json &assets = at(project, list);
    if (!assets.is_array())
        return nullptr;
    for (const Json &asset : assets) {
        if (asset.is_object() && assetIdOf(asset) == id)
            return &asset;
    }
    return nullptr;
}

// The episode's entry in "episodes", or null.
const Json *episodeIn(const Json &project, qint64 number)
{
    const Json &episodes = at(project, "episodes");
    if (!episodes.is_array())
        return nullptr;
    for (const Json &episode : episodes) {
        // Compares as JSON numbers, so a signed 3 equals an unsigned 3, while the text "3" does
        // not match.
        if (episode.is_object() && at(episode, "number") == Json(number))
            return &episode;
    }
    return nullptr;
}

Json *episodeIn(Json &project, qint64 number)
{
    // The cast is sound because the project came in as mutable. as_const selects the const
    // overload; without it this function would call itself without end.
    return const_cast<Json *>(episodeIn(std::as_const(project), number));
}

// The episode's value of key, else the project's own.
const Json &episodeValue(const Json &project, qint64 number, const char *key)
{
    // Only a missing or null value falls back to the project. An empty list or text in the episode
    // counts as its own value.
    const Json *episode = episodeIn(project, number);
    return episode && !at(*episode, key).is_null() ? at(*episode, key) : at(project, key);
}

// The episode's saved shots.
Json shotsOf(const Json &project, qint64 number)
{
    const Json &shots = episodeValue(project, number, "shots");
    return shots.is_array() ? shots : Json::array();
}

qint64 episodeOf(const Json &body)
{
    const Json &number = at(body, "episodeNumber");
    // A body without a whole number here means episode 1.
    return number.is_number_integer() ? number.get<qint64>() : 1;
}

QSize pictureSize(const std::string &ratio)
{
    if (ratio == "16:9")
        return {480, 270};
    if (ratio == "1:1")
        return {360, 360};
    // Every other ratio, a missing one included, is drawn as a 9:16 portrait.
    return {270, 480};
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture of the job: its colour from the id, its subject and id written on it.
QByteArray drawn(const Json &record, QSize size)
{
    const std::string id = textAt(record, "id");
    // The same id gives the same colour within a run, so a job's picture and thumbnail match. The
    // remainder keeps the hue within 0 to 359, the range fromHsv takes.
    const uint hue = qHash(QByteArray::fromStdString(id)) % 360;
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(hue), 110, 90));
    QPainter painter(&image);
    painter.setPen(QColor(255, 255, 255, 70));
    for (int y = 0; y < size.height(); y += 24)
        painter.drawLine(0, y, size.width(), y + size.width() / 3);
    // The caption takes the shot's name, else the character's, then adds the costume's. The
    // scene's name is used only if all of these are empty.
    std::string subject = textAt(at(record, "inputShot"), "name");
    if (subject.empty())
        subject = textAt(at(record, "inputCharacter"), "name");
    if (const std::string costume = textAt(at(at(record, "webCostume"), "snapshot"), "name");
        !costume.empty())
        subject += " · " + costume;
    if (subject.empty())
        subject = textAt(at(record, "inputScene"), "name");
    painter.setPen(Qt::white);
    painter.drawText(image.rect().adjusted(12, 12, -12, -12),
                     Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(subject + "\n" + id));
    // Painting has to be finished before the image is encoded.
    painter.end();
    return png(image);
}

// Reads the file once and keeps its bytes in the caller's cache. A failed read leaves the cache
// empty, so the next request tries again, and media answers 500 in the meantime.
QByteArray clip(QByteArray &cache, const char *path)
{
    if (cache.isEmpty()) {
        QFile file(TestPaths::build(path));
        if (file.open(QIODevice::ReadOnly))
            cache = file.readAll();
    }
    return cache;
}

std::string nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

} // namespace

TavviJobs::TavviJobs(Projects projects) : m_projects(std::move(projects))
{}

// Takes two kinds of GET routes: a course, whose responses in order are its patches, and a
// project's preset jobs, read from the first response only.
void TavviJobs::seed(const DevServiceFixtures &fixtures)
{
    for (const DevServiceRoute &route : fixtures.routes()) {
        if (route.method != u"GET")
            continue;
        if (route.path.startsWith(kCourses)) {
            QList<Json> course;
            // Parsing does not throw: malformed JSON becomes a discarded value, which is no
            // object, so advance spends a step on it without changing the job.
            for (const FakeResponse &answer : route.responses)
                course.append(Json::parse(answer.body.toStdString(), nullptr, false));
            m_courses.insert(route.path.mid(kCourses.size()), course);
            continue;
        }
        // The rest of the path must have three parts with "jobs" in the middle: "p1/jobs/x" is
        // taken for project p1, while "p1/jobs" has only two and is passed over.
        const QStringList parts = route.path.mid(kPresets.size()).split(u'/');
        if (!route.path.startsWith(kPresets) || parts.size() != 3 || parts[1] != u"jobs" ||
            route.responses.isEmpty())
            continue;
        const Json body =
            Json::parse(route.responses.constFirst().body.toStdString(), nullptr, false);
        for (const Json &preset : at(body, "jobs")) {
            // The "devCourse" and "devMedia" entries steer the service only. They move from the
            // record to the job, because records are sent to the client whole.
            Job job{parts[0], "dev-org", preset, {}, 0};
            job.course = QString::fromStdString(textAt(preset, "devCourse"));
            job.record.erase("devCourse");
            job.media = QString::fromStdString(textAt(preset, "devMedia"));
            job.record.erase("devMedia");
            m_jobs.append(std::move(job));
        }
    }
}

// The model's name decides first, with "fail" ahead of "uncertain", then the kind. A course made
// for the kind is preferred if one was seeded: an image with the model "dev-fail" gets
// "fails-image", or "fails" when that does not exist.
QString TavviJobs::courseOf(const QString &kind, const QString &model) const
{
    QString course = u"succeeds"_s;
    if (model.contains(u"fail"_s))
        course = u"fails"_s;
    else if (model.contains(u"uncertain"_s))
        course = u"uncertain"_s;
    else if (kind == u"story"_s)
        course = u"story"_s;
    const QString ownKind = course + u'-' + kind;
    return m_courses.contains(ownKind) ? ownKind : course;
}

// Counts across projects, so jobs of a project that nobody polls keep their slots.
qsizetype TavviJobs::activeOf(const QByteArray &orgId) const
{
    return std::count_if(m_jobs.cbegin(), m_jobs.cend(), [&orgId](const Job &job) {
        return job.orgId == orgId && active(job.record);
    });
}

// A job id is found only under its own project. The pointer leads into m_jobs, so it must not be
// kept across an insertion there.
TavviJobs::Job *TavviJobs::find(const QString &projectId, const QString &jobId)
{
    for (Job &job : m_jobs) {
        if (job.projectId == projectId && textAt(job.record, "id") == jobId.toStdString())
            return &job;
    }
    return nullptr;
}

// Finds the first succeeded job made from exactly this asset in the same style and ratio. The
// asset is compared whole, so editing any part of a character or scene makes its earlier pictures
// stop counting as references.
std::optional<std::string> TavviJobs::currentReference(const QString &projectId,
                                                       const char *idKey,
                                                       const char *inputKey,
                                                       const Json &asset,
                                                       const Json &context) const
{
    const std::string id = assetIdOf(asset);
    for (const Job &job : m_jobs) {
        const Json &record = job.record;
        // A picture of a costume is no reference for the character itself unless it was adopted as
        // the look. A missing costume is null, which counts as empty.
        const bool ownLook =
            at(record, "webCostume").empty() || at(record, "adoptedFrom").is_string();
        if (job.projectId == projectId && textAt(record, "status") == "succeeded" && ownLook &&
            textAt(record, idKey) == id && at(record, inputKey) == asset &&
            at(at(record, "inputContext"), "style") == at(context, "style") &&
            at(at(record, "inputContext"), "ratio") == at(context, "ratio"))
            return textAt(record, "id");
    }
    return std::nullopt;
}

std::optional<std::string>
TavviJobs::shownImage(const QString &projectId, const Json &record, const Json &body) const
{
    // The client's choice is keyed by the shot id's JSON text, so shot 7 is looked up as
    // "image:7".
    const Json &chosen =
        at(at(body, "mediaSelections"), ("image:" + at(record, "shotId").dump()).c_str());
    for (const Job &job : m_jobs) {
        const Json &image = job.record;
        if (job.projectId != projectId || textAt(image, "kind") != "image" ||
            textAt(image, "status") != "succeeded" ||
            at(image, "episodeNumber") != at(record, "episodeNumber") ||
            at(image, "episodeVersionId") != at(record, "episodeVersionId") ||
            at(image, "inputShot") != at(record, "inputShot"))
            continue;
        // A chosen image must still pass the other checks. If it fails them the result is nothing,
        // not some other image of the shot.
        if (chosen.is_string() && at(image, "id") != chosen)
            continue;
        // What the image recorded of its context must still hold, as the client checks it.
        bool fits = true;
        // The check runs over the image's entries only: one that just the new record has is
        // ignored, and an image without a recorded context fits.
        const Json &made = at(image, "inputContext");
        for (auto entry = made.begin(); made.is_object() && entry != made.end(); ++entry)
            fits = fits && at(at(record, "inputContext"), entry.key().c_str()) == entry.value();
        if (fits)
            return textAt(image, "id");
    }
    return std::nullopt;
}

// Fills in what depends on the shot's place in the episode and on current pictures. The record
// must already carry its context from makeRecord, since references are matched by its style and
// ratio. An unknown shot id leaves the record as it was.
void TavviJobs::recordShot(const QString &projectId,
                           const Json &project,
                           Json &record,
                           qint64 shotId,
                           const Json &body) const
{
    const Json shots = shotsOf(project, episodeOf(body));
    for (size_t i = 0; i < shots.size(); ++i) {
        if (at(shots[i], "id") != Json(shotId))
            continue;
        const Json &shot = shots[i];
        record["inputShot"] = shotFields(shot);
        // Taken after "inputShot" is set: ordered_json keeps members in a vector, so adding one
        // can move the others and invalidate a reference held to them.
        Json &context = record["inputContext"];
        // With shots 4, 5 and 6, shot 5 records the end state of 4 and the start state of 6. The
        // first shot has a null before it and the last a null after it.
        context["previousEndState"] = i > 0 ? at(shots[i - 1], "endState") : Json();
        context["nextStartState"] = i + 1 < shots.size() ? at(shots[i + 1], "startState") : Json();
        Json references = Json::array();
        const Json &cast = at(shot, "characterIds");
        // References follow the cast's order, with the scene last. A member without a current
        // picture is left out, so positions in the list need not match the cast.
        for (const Json &member : cast.is_array() ? cast : Json::array()) {
            const Json *asset = member.is_string()
                                    ? assetIn(project, "characters", member.get<std::string>())
                                    : nullptr;
            if (const auto id =
                    asset ? currentReference(
                                projectId, "characterId", "inputCharacter", *asset, context)
                          : std::nullopt)
                references.push_back(*id);
        }
        if (const Json *scene = at(shot, "sceneId").is_string()
                                    ? assetIn(project, "scenes", shot["sceneId"].get<std::string>())
                                    : nullptr) {
            if (const auto id =
                    currentReference(projectId, "sceneId", "inputScene", *scene, context))
                references.push_back(*id);
        }
        record["referenceJobIds"] = std::move(references);
        // Has to come last, because shownImage compares the shot and context written above.
        // Without a fitting image the field is not set here.
        if (textAt(record, "kind") == "video") {
            if (const auto image = shownImage(projectId, record, body))
                record["sourceImageJobId"] = *image;
        }
        return;
    }
}

void TavviJobs::approveLook(Json &project, const Json &record, const Json &lookId)
{
    const std::string character = textAt(record, "characterId");
    if (character.empty())
        return;
    // The character's details name the adopted look, as a new version of the project.
    Json &details = project["webDetails"];
    // Indexing a missing key inserts null, so each level is turned into an object before the next
    // one is written into it.
    if (!details.is_object())
        details = Json::object();
    Json &assets = details["assets"];
    if (!assets.is_object())
        assets = Json::object();
    Json &asset = assets[character];
    if (!asset.is_object())
        asset = Json::object();
    asset["approvedLookJobId"] = lookId;
    // Relies on the project having a numeric version, as get throws on any other type.
    project["version"] = at(project, "version").get<qint64>() + 1;
}

// Copies the character and scene as they are now. currentReference later compares these copies
// with the project to tell whether a picture is still up to date.
void TavviJobs::recordAsset(Json &record, const Json &project)
{
    if (const std::string id = textAt(record, "characterId"); !id.empty()) {
        if (const Json *asset = assetIn(project, "characters", id))
            record["inputCharacter"] = *asset;
    }
    if (const std::string id = textAt(record, "sceneId"); !id.empty()) {
        if (const Json *asset = assetIn(project, "scenes", id))
            record["inputScene"] = *asset;
    }
    // Indexing adds a null entry when there is no costume, so it is erased again to keep the key
    // out of ordinary records.
    Json &costume = record["webCostume"];
    if (!costume.is_object()) {
        record.erase("webCostume");
        return;
    }
    const Json &costumes =
        at(at(at(at(project, "webDetails"), "assets"), textAt(record, "characterId").c_str()),
           "costumes");
    for (const Json &entry : costumes.is_array() ? costumes : Json::array()) {
        if (at(entry, "id") != at(costume, "id"))
            continue;
        // The snapshot keeps the costume's wording even if the project changes later; a field that
        // is missing or no text becomes an empty string.
        Json snapshot = Json::object();
        for (const char *field : {"id", "name", "scene", "description", "prompt"})
            snapshot[field] = textAt(entry, field);
        costume["snapshot"] = std::move(snapshot);
    }
    if (at(costume, "referenceJobIds").is_array())
        record["referenceJobIds"] = costume["referenceJobIds"];
}

Json TavviJobs::makeRecord(const Json &project,
                           const QString &kind,
                           std::optional<qint64> shotId,
                           const Json &body)
{
    const std::string id = "dev-job-" + std::to_string(++m_serial);
    Json record = Json::object();
    record["id"] = id;
    record["kind"] = kind.toStdString();
    record["status"] = "queued";
    record["created"] = nowText();
    record["model"] = textAt(body, "model");
    record["episodeNumber"] = episodeOf(body);
    record["episodeVersionId"] = textAt(body, "episodeVersionId", "original");
    if (shotId)
        record["shotId"] = *shotId;
    // Copied only when sent, so a key absent from the request stays absent from the record.
    for (const char *field :
         {"characterId", "sceneId", "webVoice", "webCostume", "audioText", "sourceJobId"}) {
        if (body.contains(field))
            record[field] = body[field];
    }
    const qint64 episode = episodeOf(body);
    // The style may be the episode's own, but the ratio is taken from the project alone.
    record["inputContext"] = {{"style", episodeValue(project, episode, "style")},
                              {"ratio", at(project, "ratio")}};
    Json shots = Json::array();
    for (const Json &shot : shotsOf(project, episode))
        shots.push_back(shotFields(shot));
    record["inputShots"] = std::move(shots);
    const Json &script = episodeValue(project, episode, "script");
    record["inputScript"] = script.is_string() ? script : Json("");
    record["referenceJobIds"] = Json::array();
    record["gatewayRequestId"] = "dev-gateway-" + id;
    return record;
}

FakeResponse TavviJobs::submit(const QString &projectId,
                               const QByteArray &orgId,
                               const QString &operation,
                               const Json &body)
{
    const std::string key = textAt(body, "key");
    if (key.empty())
        return detail(422, "key is required");
    // The key counts per project and operation, so the same key under another operation makes new
    // jobs.
    const QString replay = projectId + u' ' + operation + u' ' + QString::fromStdString(key);
    Json answer = Json::object();
    // Looked up before the limit, so a repeated request gets its jobs even when all slots are
    // taken. Only ids are stored, so the answer shows the records as they stand now, not as first
    // sent.
    if (const auto known = m_keyed.constFind(replay); known != m_keyed.cend()) {
        Json jobs = Json::array();
        for (const QString &id : *known) {
            if (const Job *job = find(projectId, id))
                jobs.push_back(job->record);
        }
        answer["job"] = jobs.empty() ? Json() : jobs.front();
        answer["jobs"] = std::move(jobs);
        return FakeResponse::json(answer);
    }
    Json *project = m_projects(projectId);
    if (!project)
        return detail(404, "Project not found");

    QString kind = QString::fromStdString(textAt(body, "kind", "image"));
    if (operation == u"deliveries"_s)
        kind = QString::fromStdString(textAt(body, "kind", "export"));
    else if (operation == u"adopt-look"_s)
        kind = u"image"_s;
    // An entry without a value stands for a job with no shot. An export ignores the shot list and
    // makes a single job.
    QList<std::optional<qint64>> shots;
    const Json &shotIds = at(body, "shotIds");
    if (kind != u"export"_s && shotIds.is_array() && !shotIds.empty()) {
        for (const Json &id : shotIds)
            shots.append(id.is_number_integer() ? std::optional(id.get<qint64>()) : std::nullopt);
    } else {
        const Json &shot = at(body, "shotId");
        shots.append(shot.is_number_integer() ? std::optional(shot.get<qint64>()) : std::nullopt);
    }
    // The batch is taken or refused whole: with two active jobs one more passes, but a batch of
    // two would make four and gets 409. A refusal stores no replay, so the same key can be sent
    // again.
    if (activeOf(orgId) + shots.size() > kActiveLimit)
        return detail(409, kLimitDetail);

    const std::string batch = shots.size() > 1 ? "dev-batch-" + std::to_string(++m_batches) : "";
    const QString course = courseOf(kind, QString::fromStdString(textAt(body, "model")));
    // Gathered apart from m_jobs, so the list stays unchanged while jobs are looked up in it, and
    // the batch can be put in front in its shot order.
    QList<Job> made;
    for (const std::optional<qint64> &shot : shots) {
        Job job{projectId, orgId, makeRecord(*project, kind, shot, body), course, 0};
        if (!batch.empty())
            job.record["batchId"] = batch;
        if (operation == u"adopt-look"_s) {
            job.record["adoptedFrom"] = at(body, "jobId");
            if (const Job *look = find(projectId, QString::fromStdString(textAt(body, "jobId")))) {
                for (const char *field :
                     {"characterId", "inputCharacter", "inputContext", "result"})
                    job.record[field] = at(look->record, field);
                // Adoption calls no model: the adopted look is finished at once.
                job.record["status"] = "succeeded";
            }
            // The project names the look that was adopted, not the new job that records the
            // adoption.
            approveLook(*project, job.record, at(body, "jobId"));
        }
        // Follows the adoption on purpose: it replaces the copied character with the project's
        // present one, which is what lets currentReference accept the adopted look. It must also
        // precede the look step below, which reads the character and costume set here.
        recordAsset(job.record, *project);
        // A look is made from the character's current reference and the chosen costume
        // references, in that order, as the service records it.
        if (textAt(at(job.record, "webCostume"), "stage") == "look") {
            Json references = Json::array();
            if (const auto reference = currentReference(projectId,
                                                        "characterId",
                                                        "inputCharacter",
                                                        at(job.record, "inputCharacter"),
                                                        at(job.record, "inputContext")))
                references.push_back(*reference);
            for (const Json &id : at(at(job.record, "webCostume"), "referenceJobIds"))
                references.push_back(id);
            job.record["referenceJobIds"] = std::move(references);
        }
        if (shot)
            recordShot(projectId, *project, job.record, *shot, body);
        if (kind == u"story"_s)
            startProduction(job, body);
        made.append(std::move(job));
    }
    Json jobs = Json::array();
    QStringList ids;
    for (const Job &job : made) {
        jobs.push_back(job.record);
        ids.append(QString::fromStdString(textAt(job.record, "id")));
    }
    // Newest first, the batch in its shot order.
    for (qsizetype i = made.size() - 1; i >= 0; --i)
        m_jobs.prepend(made.at(i));
    m_keyed.insert(replay, ids);
    if (operation == u"deliveries"_s)
        noteDeliveries(ids, body);
    answer["job"] = jobs.front();
    answer["jobs"] = std::move(jobs);
    return FakeResponse::json(answer);
}

// Moves an active job one patch along its course. A job whose course is unknown stays as it is.
void TavviJobs::advance(Job &job)
{
    if (!active(job.record) || productionHolds(job))
        return;
    const QList<Json> course = m_courses.value(job.course);
    if (course.isEmpty())
        return;
    // The last patch repeats once the course runs out: with three patches the steps use 0, 1, 2,
    // then 2 again.
    const Json &patch = course.at(std::min<qsizetype>(job.step, course.size() - 1));
    ++job.step;
    if (!patch.is_object())
        return;
    // A patch only overwrites: fields it does not name keep their value, and a null in it is
    // stored as null.
    for (auto field = patch.begin(); field != patch.end(); ++field)
        job.record[field.key()] = field.value();
    if (textAt(job.record, "status") != "succeeded")
        return;
    if (textAt(job.record, "kind") == "story")
        writeStory(job, at(patch, "result"));
    if (!at(job.record, "result").is_object())
        job.record["result"] = {{"url", "dev://" + textAt(job.record, "id")}};
}

void TavviJobs::writeStory(const Job &job, const Json &result)
{
    Json *project = m_projects(job.projectId);
    if (!project || !result.is_object())
        return;
    const qint64 number = at(job.record, "episodeNumber").get<qint64>();
    const Json &shots = at(result, "shots");
    if (Json *episode = episodeIn(*project, number)) {
        (*episode)["shots"] = shots;
        (*episode)["stage"] = 1;
    }
    // The project's own shots change only if it has no episode list or this episode is the current
    // one. With episode 2 current, a story for episode 3 touches just that episode's entry.
    if (!project->contains("episodes") || at(*project, "episodeNumber") == Json(number))
        (*project)["shots"] = shots;
    // Assets of a name the project already has keep their identity.
    for (const char *list : {"characters", "scenes"}) {
        Json &assets = (*project)[list];
        if (!assets.is_array())
            assets = Json::array();
        for (const Json &canned : at(result, list)) {
            // Compared by name against the growing list, so a name that occurs twice in the result
            // is also added once.
            const bool known = std::any_of(assets.begin(), assets.end(), [&canned](const Json &a) {
                return at(a, "name") == at(canned, "name");
            });
            if (!known)
                assets.push_back(canned);
        }
    }
    (*project)["stage"] = 1;
    (*project)["version"] = at(*project, "version").get<qint64>() + 1;
}

// Only a request from offset 0 moves jobs on, so reading further pages does not advance them a
// second time.
FakeResponse TavviJobs::page(const QString &projectId, qsizetype offset)
{
    Json records = Json::array();
    // Holds copies, because continuing a production can add to m_jobs, which must not happen while
    // it is being walked or referred to.
    QList<Job> finished;
    for (Job &job : m_jobs) {
        if (job.projectId != projectId || offset != 0 || !active(job.record))
            continue;
        advance(job);
        if (textAt(job.record, "status") == "succeeded" && job.record.contains("workflowId"))
            finished.append(job);
    }
    // The next steps of a production join the list before it is read.
    for (const Job &job : std::as_const(finished))
        continueProduction(job);
    if (offset == 0)
        repairTakes(projectId);
    for (const Job &job : std::as_const(m_jobs)) {
        if (job.projectId == projectId)
            records.push_back(job.record);
    }
    Json page = Json::array();
    // With 45 records, offset 0 gives 20 and a next offset of 20, and offset 40 gives the last 5
    // and none. The offset must not be negative.
    for (qsizetype i = offset; i < qsizetype(records.size()) && i < offset + kPageSize; ++i)
        page.push_back(records.at(size_t(i)));
    Json body = {{"jobs", page}};
    if (offset + kPageSize < qsizetype(records.size()))
        body["nextOffset"] = offset + kPageSize;
    return FakeResponse::json(body);
}

FakeResponse TavviJobs::media(const Job &job) const
{
    const Json &record = job.record;
    if (textAt(record, "status") != "succeeded")
        return detail(409, "Task has no result yet");
    const std::string kind = textAt(record, "kind");
    if (kind == "image") {
        const Json *project = m_projects(job.projectId);
        // The ratio recorded with the job wins, so a later change to the project does not reshape
        // old pictures.
        const std::string ratio = textAt(at(record, "inputContext"),
                                         "ratio",
                                         project ? textAt(*project, "ratio") : std::string());
        return FakeResponse::bytes(drawn(record, pictureSize(ratio)), "image/png").withByteRanges();
    }
    if (kind == "subtitles") {
        return FakeResponse::bytes("1\n00:00:00,500 --> 00:00:02,500\nThe last ferry.\n",
                                   "application/x-subrip");
    }
    if (kind == "story")
        return detail(404, "Job not found");
    // Every kind not handled above, such as video or export, gets the video clip unless it is
    // audio.
    const bool audio = kind == "audio";
    const QByteArray bytes = audio ? clip(m_audioClip, KESTRIN_TAVVI_AUDIO_CLIP)
                                   : clip(m_videoClip, KESTRIN_TAVVI_VIDEO_CLIP);
    if (bytes.isEmpty())
        return detail(500, "The development clips were not built");
    return FakeResponse::bytes(bytes, audio ? "audio/mpeg" : "video/mp4").withByteRanges();
}

FakeResponse TavviJobs::act(const QString &projectId,
                            const QString &jobId,
                            const QString &action,
                            const Json &body)
{
    Job *job = find(projectId, jobId);
    if (!job)
        return detail(404, "Job not found");
    Json &record = job->record;
    if (action == u"download")
        return media(*job);
    // Drawn from the record alone, so it is available in any status, unlike the download.
    if (action == u"thumbnail")
        return FakeResponse::bytes(drawn(record, {320, 180}), "image/png").withByteRanges();
    if (action == u"cancel-queued") {
        if (textAt(record, "status") != "queued")
            return detail(409, "Task already started; queued cancellation is unavailable");
        // Ending as failed frees the organization's slot; the error text tells a cancellation from
        // a real failure.
        record["status"] = "failed";
        record["error"] = "cancelled";
    } else if (action == u"close-uncertain") {
        record["status"] = "failed";
        record["error"] = "uncertain_request_closed";
    } else if (action == u"retry-subtitles") {
        // Queues the same job again under its id, and the next first-page poll applies the first
        // patch. The old error is erased here because a patch only overwrites the fields it names.
        record["status"] = "queued";
        record.erase("error");
        job->step = 0;
        // A preset may come without a course. With no model name to steer it, it gets the
        // succeeding one.
        if (job->course.isEmpty())
            job->course = courseOf(u"subtitles"_s, {});
    } else if (action == u"workflow") {
        return controlProduction(*job, body);
    } else if (action == u"recover-story") {
        return recoverStory(*job, body);
    } else {
        return detail(404, "Job not found");
    }
    return FakeResponse::json({{"job", record}});
}
