/*
 * Runs the film stage's operations on top of the shared panel state, which holds the workspace,
 * the timeline and the local document. Server operations build a JSON body or query and go through
 * the state's write or readBytes; clip and mute edits change only the local document until
 * saveTimeline sends it. Methods that touch the state after a co_await take a guard first and test
 * it on resuming, because the state may no longer be usable by then. Parameters of the coroutines
 * are taken by value so that they outlive the suspension.
 */
#include "features/studio/studio_film_stage.h"

#include "features/studio/shared/studio_workflow_values.h"
#include "features/studio/studio_story_workflow_panel_state.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"
#include "core/atomic_file.h"
#include "core/json.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The keys are the entry names in the clip's JSON. editClip also uses them as the names of the
// manual edit flags, so renaming one changes both.
constexpr StudioEditField kClipFields[] = {
    {.key = "timelineStartMs", .label = &StudioWorkflowTexts::filmClipStart, .numeric = true},
    {.key = "durationMs", .label = &StudioWorkflowTexts::filmClipDuration, .numeric = true},
    {.key = "sourceInMs", .label = &StudioWorkflowTexts::filmClipSourceIn, .numeric = true},
    {.key = "sourceOutMs", .label = &StudioWorkflowTexts::filmClipSourceOut, .numeric = true},
    {.key = "gain", .label = &StudioWorkflowTexts::filmClipGain, .numeric = true},
    {.key = "fadeInMs", .label = &StudioWorkflowTexts::filmClipFadeIn, .numeric = true},
    {.key = "fadeOutMs", .label = &StudioWorkflowTexts::filmClipFadeOut, .numeric = true},
};

constexpr StudioEditField kCaptionFields[] = {
    {.key = "text", .label = &StudioWorkflowTexts::filmCaptionField, .lines = 3},
};

// The distinct entries of the clip's former flags in order, or none without a list.
std::optional<Json> formerFlags(const Json &clip)
{
    const Json &flags = JsonRead::entry(clip, "manualEditFlags");
    if (!flags.is_array())
        return std::nullopt;
    Json distinct = Json::array();
    for (const Json &flag : flags) {
        if (std::find(distinct.begin(), distinct.end(), flag) == distinct.end())
            distinct.push_back(flag);
    }
    return distinct;
}

// Appends key only when it is absent, which keeps the list distinct if it was distinct before.
void addFlag(Json &flags, const char *key)
{
    if (std::find(flags.begin(), flags.end(), Json(key)) == flags.end())
        flags.push_back(key);
}

// Replaces, in the track's clips, the clip whose "clipKey" is clip's.
void replaceClip(Json &track, const Json &clip)
{
    // The list is rebuilt in its old order. Without a matching key the rows stay as they were;
    // with duplicate keys each match is replaced.
    Json clips = Json::array();
    for (Json row : studioRows(JsonRead::entry(track, "clips"))) {
        clips.push_back(JsonRead::entry(row, "clipKey") == JsonRead::entry(clip, "clipKey")
                            ? clip
                            : std::move(row));
    }
    track["clips"] = std::move(clips);
}

} // namespace

const std::span<const StudioEditField> StudioFilmStage::clipFields()
{
    return kClipFields;
}

const std::span<const StudioEditField> StudioFilmStage::captionFields()
{
    return kCaptionFields;
}

bool StudioFilmStage::takesChanged() const
{
    return m_state.timeline() &&
           JsonRead::entry(*m_state.timeline(), "takeSelectionCurrent") == Json(false);
}

QList<Json> StudioFilmStage::renderJobs() const
{
    QList<Json> jobs = studioRows(JsonRead::entry(m_state.workspace(), "jobs"));
    if (!m_state.timeline())
        return jobs;
    const Json &revision = JsonRead::entry(*m_state.timeline(), "revisionId");
    // Jobs rendered from an earlier revision drop out as soon as the timeline's revisionId
    // changes.
    jobs.removeIf([&revision](const Json &job) {
        return JsonRead::entry(job, "timelineRevisionId") != revision;
    });
    return jobs;
}

// Looks only at the jobs renderJobs() keeps, so an active job of another revision does not count.
bool StudioFilmStage::renderActive() const
{
    const QList<Json> jobs = renderJobs();
    return std::any_of(jobs.cbegin(), jobs.cend(), [](const Json &job) {
        return studioJobActive(JsonRead::entry(job, "status"));
    });
}

QList<Json> StudioFilmStage::outputs() const
{
    return studioRows(JsonRead::entry(m_state.workspace(), "outputs"));
}

QCoro::Task<> StudioFilmStage::buildRoughCut()
{
    const auto guard = m_state.guard();
    co_await m_state.write(studioSegments(u"commands"_s, u"build-rough-cut"_s));
    // Reached only when the write did not throw, so a failed build leaves the dirty mark as it
    // was.
    if (guard)
        m_state.setTimelineClean();
}

QCoro::Task<> StudioFilmStage::syncTakes()
{
    co_await m_state.write(studioSegments(u"commands"_s, u"sync-timeline-takes"_s));
}

QCoro::Task<> StudioFilmStage::syncSubtitles()
{
    co_await m_state.write(studioSegments(u"commands"_s, u"sync-native-subtitles"_s));
}

// Sends the whole local document together with the revision it is based on, all read before the
// request suspends. The document is null in the body when there is none. The dirty mark is cleared
// only after the write returns without throwing.
QCoro::Task<> StudioFilmStage::saveTimeline()
{
    const auto guard = m_state.guard();
    const Json timeline = m_state.timeline().value_or(Json::object());
    Json body = Json::object();
    body["timelineId"] = JsonRead::entry(timeline, "timelineId");
    body["expectedRevisionId"] = JsonRead::entry(timeline, "revisionId");
    body["storyboardRevisionId"] = JsonRead::entry(timeline, "storyboardRevisionId");
    body["document"] = m_state.document().value_or(Json());
    co_await m_state.write(studioSegments(u"timeline"_s), std::move(body), StudioWriteMethod::put);
    if (guard)
        m_state.setTimelineClean();
}

QCoro::Task<> StudioFilmStage::render()
{
    Json body = Json::object();
    // Only the revision id is sent, not the document, so local edits have to be saved first to be
    // part of the render.
    body["timelineRevisionId"] =
        JsonRead::entry(m_state.timeline().value_or(Json::object()), "revisionId");
    co_await m_state.write(studioSegments(u"commands"_s, u"render-final"_s), std::move(body));
}

QCoro::Task<> StudioFilmStage::cancelRender(QString jobId)
{
    co_await m_state.write(studioSegments(u"renders"_s, jobId, u"cancel"_s));
}

QCoro::Task<> StudioFilmStage::retryRender(QString jobId)
{
    co_await m_state.write(studioSegments(u"renders"_s, jobId, u"retry"_s));
}

// Fetches the bytes of one output, then lets exportBytes ask for the target. The dialog therefore
// opens only after the whole file is in memory.
QCoro::Task<> StudioFilmStage::download(Json output)
{
    const auto guard = m_state.guard();
    const QByteArray bytes = co_await m_state.readBytes(studioSegments(
        u"render-outputs"_s, JsonRead::toString(JsonRead::entry(output, "id")), u"download"_s));
    if (!guard)
        co_return;
    const QString name = JsonRead::toString(JsonRead::entry(output, "filename"));
    // An output without a filename is offered as "film.mp4".
    co_await exportBytes(bytes, name.isEmpty() ? u"film.mp4"_s : name);
}

QCoro::Task<> StudioFilmStage::exportInterchange(QString format)
{
    const auto guard = m_state.guard();
    Json query = Json::object();
    query["format"] = format.toStdString();
    query["download"] = "1";
    const QByteArray bytes =
        co_await m_state.readBytes(studioSegments(u"timeline"_s, u"interchange"_s), query);
    if (!guard)
        co_return;
    // The format doubles as the file extension: "edl" gives "timeline.edl".
    co_await exportBytes(bytes, u"timeline."_s + format);
}

QCoro::Task<> StudioFilmStage::exportBytes(QByteArray bytes, QString name)
{
    const auto guard = m_state.guard();
    // lastIndexOf gives -1 when nothing is found. For "a/b\c.mp4" the positions are 1 and 3, so
    // cut is 3 and "c.mp4" remains; without a separator cut is -1 and mid(0) keeps the whole name.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    FileDialogOptions options;
    options.suggestedName = name.mid(cut + 1);
    options.objectName = u"studio-workflow-save-dialog"_s;
    const std::optional<QString> picked =
        co_await m_state.inputs().saveFile(m_state.context(), options);
    // No picked path means the dialog was left without a choice, which is not an error.
    if (!guard || !picked)
        co_return;
    QString error;
    if (!writeFileAtomically(*picked, bytes, &error))
        throw ApiRequestException(error);
}

// Reads a chosen file, checks it step by step and sends it as a change based on the current
// revision. Each failed check throws before anything is written.
QCoro::Task<> StudioFilmStage::importOtio()
{
    const auto guard = m_state.guard();
    FileDialogOptions options;
    options.nameFilters = QStringList(StudioWorkflowTexts::of(m_state.context()).filmOtioFilter());
    options.objectName = u"studio-workflow-import-dialog"_s;
    const std::optional<QString> picked =
        co_await m_state.inputs().openFile(m_state.context(), options);
    if (!guard || !picked)
        co_return;
    // Tested before reading, so that a huge file is not loaded. Exactly 10485760 bytes still pass;
    // one more is refused.
    if (QFileInfo(*picked).size() > kMaxImportBytes)
        throw ApiRequestException(u"studio_interchange_file_too_large"_s);
    QFile file(*picked);
    if (!file.open(QIODevice::ReadOnly))
        throw ApiRequestException(file.errorString());
    // The text is decoded as UTF-8 first, so a byte-order mark or malformed bytes fail as JSON.
    const QString text = utf8Text(file.read(kMaxImportBytes + 1));
    const std::optional<Json> decoded = parseJson(text.toUtf8());
    if (!decoded)
        throw AppException(u"studio_interchange_invalid_json"_s);
    // Valid JSON is not enough: a list or a bare number at the top level is refused here.
    if (!decoded->is_object())
        throw ApiRequestException(u"studio_interchange_invalid_body"_s);
    Json body = Json::object();
    body["format"] = "otio_json";
    body["baseRevisionId"] =
        JsonRead::entry(m_state.timeline().value_or(Json::object()), "revisionId");
    body["document"] = *decoded;
    co_await m_state.write(studioSegments(u"timeline"_s, u"interchange"_s), std::move(body));
}

void StudioFilmStage::setMuted(const Json &trackKey, bool muted)
{
    m_state.updateTrack(trackKey, [muted](Json &track) { track["muted"] = muted; });
}

// Edits only the clip's "content" map, then marks the clip as manually edited in both its flags
// and its metadata. The result replaces the clip in the local document, found by its clipKey.
QCoro::Task<> StudioFilmStage::editCaption(Json trackKey, Json clip)
{
    const auto guard = m_state.guard();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(m_state.context());
    const std::optional<Json> edited = co_await m_state.edit(
        texts.filmEditCaption(), studioMap(JsonRead::entry(clip, "content")), captionFields());
    if (!guard || !edited)
        co_return;
    Json changed = clip;
    changed["content"] = *edited;
    // Former flags are kept and made distinct: "gain", "gain" becomes "gain", "text".
    Json flags = formerFlags(clip).value_or(Json::array());
    addFlag(flags, "text");
    changed["manualEditFlags"] = std::move(flags);
    Json metadata = studioMap(JsonRead::entry(clip, "metadata"));
    metadata["manuallyEdited"] = true;
    changed["metadata"] = std::move(metadata);
    m_state.updateTrack(trackKey, [&changed](Json &track) { replaceClip(track, changed); });
}

// Passes the whole clip to the editor, unlike editCaption, and checks the numbers against each
// other before accepting them. Invalid input sets an error on the state and leaves the document
// alone.
QCoro::Task<> StudioFilmStage::editClip(Json trackKey, Json clip)
{
    const auto guard = m_state.guard();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(m_state.context());
    std::optional<Json> edited =
        co_await m_state.edit(texts.filmEditClipTitle(), clip, clipFields());
    if (!guard || !edited)
        co_return;
    const Json &duration = JsonRead::entry(*edited, "durationMs");
    const Json &sourceIn = JsonRead::entry(*edited, "sourceInMs");
    const Json &sourceOut = JsonRead::entry(*edited, "sourceOutMs");
    // A missing or zero duration is refused.
    const bool durationValid = duration.is_number() && duration.get<double>() > 0;
    // The source range is checked only when both ends are numbers. 1000 to 1500 passes, 1000 to
    // 1000 does not, and a missing end is accepted.
    const bool sourceValid = !sourceIn.is_number() || !sourceOut.is_number() ||
                             sourceOut.get<double>() > sourceIn.get<double>();
    if (!durationValid || !sourceValid) {
        m_state.setError(texts.filmClipInvalid());
        co_return;
    }
    Json flags = formerFlags(clip).value_or(Json::array());
    // Flags every field of the form, whether or not its value changed.
    for (const StudioEditField &field : kClipFields)
        addFlag(flags, std::string(field.key).c_str());
    (*edited)["manualEditFlags"] = std::move(flags);
    const Json changed = *edited;
    m_state.updateTrack(trackKey, [&changed](Json &track) { replaceClip(track, changed); });
}
