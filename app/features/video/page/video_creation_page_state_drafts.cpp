/*
 * Stores the video creation page's working state as a JSON draft and rebuilds the page from it
 * later. draftPayload and restoreDraft are the two halves of one format, so a key written by the
 * first has to be read with the same spelling and shape by the second. Field edits reach saveDraft
 * through a short timer, while a newly created job is saved at once. Timed saves stay off until a
 * restore has been attempted. A restore finishes by resuming the job that the draft still names.
 */
#include "features/video/page/video_creation_page_state.h"

#include "features/video/page/video_text_model.h"
#include "features/video/video_draft_store.h"
#include "features/video/video_json.h"
#include "features/video/video_service.h"

#include "core/api/api_request_exception.h"
#include "core/detached_task.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Wait between a field edit and the draft write it causes; callers that await saveDraft directly
// skip it.
constexpr std::chrono::milliseconds kDraftSaveDelay{450};

// A present value's text; none for an absent or null one.
std::optional<QString> textFormOf(const Json &json, std::string_view key)
{
    const Json *value = VideoJson::find(json, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    return VideoJson::textForm(value);
}

Json listOf(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text);
    return list;
}

} // namespace

// Missing optional values are written as explicit nulls, which restoreDraft treats like absent
// keys. A pending job is handled differently: its key is left out altogether when there is none.
Json VideoCreationPageState::draftPayload() const
{
    Json overlays = Json::array();
    for (const VideoTextOverlayDraft &draft : m_textOverlayDrafts)
        overlays.push_back(draft.toJson());
    // The lines are stored twice, joined under "subtitle" and as a list under "subtitleLines".
    // restoreDraft prefers the list and splits the joined text only when the list is missing or is
    // not an array.
    const QStringList lines = activeSubtitleLines();
    Json payload{{"productImage", m_productImage ? m_productImage->toJson() : Json()},
                 {"previewUrl", m_previewUrl ? Json(*m_previewUrl) : Json()},
                 {"briefResult", m_briefResult ? m_briefResult->toJson() : Json()},
                 {"productName", m_productName->text()},
                 {"sellingPoints", m_sellingPoints->text()},
                 {"brandStyle", m_brandStyle->text()},
                 {"direction", m_direction->text()},
                 {"motion", m_motion->text()},
                 {"subtitle", lines.join(u'\n')},
                 {"subtitleLines", listOf(lines)},
                 {"subtitlesEdited", m_subtitlesEdited},
                 {"textOverlayDrafts", overlays},
                 {"textOverlaysEdited", m_textOverlaysEdited},
                 {"videoModelId", m_selectedModel ? Json(m_selectedModel->id) : Json()},
                 {"frameModelId", m_frameModel ? Json(m_frameModel->id) : Json()},
                 {"parameters", m_parameters},
                 {"audioProfileId", m_audioProfileId},
                 {"selectionIndexes",
                  Json{{"colorPalette", m_colorPaletteIndex},
                       {"targetAudience", m_targetAudienceIndex},
                       {"environment", m_environmentIndex},
                       {"adConcept", m_adConceptIndex}}},
                 {"selectionCustoms",
                  Json{{"colorPalette", m_colorPaletteCustom->text()},
                       {"targetAudience", m_targetAudienceCustom->text()},
                       {"environment", m_environmentCustom->text()},
                       {"adConcept", m_adConceptCustom->text()}}}};
    if (m_activeGeneration)
        payload["activeGeneration"] = m_activeGeneration->toJson();
    return payload;
}

QCoro::Task<> VideoCreationPageState::saveDraft()
{
    // An older draft stays as it was until both exist; once the session left the page's
    // scope nothing is written at all.
    const std::optional<QString> scope = writableDraftScope();
    if (!m_productImage || !m_briefResult || !scope)
        co_return;
    // Store, scope id and payload are all taken before the co_await, so the draft shows the state
    // at the moment of the call and no member is read after the suspension.
    VideoDraftStore &store = m_draftStore;
    const QString scopeId = *scope;
    Json payload = draftPayload();
    co_await store.save(scopeId, std::move(payload));
}

void VideoCreationPageState::scheduleDraftSave()
{
    // The image and brief tests repeat those in saveDraft, so no timer is started for a write that
    // would be dropped anyway.
    if (m_disposed || !m_draftRestoreAttempted || m_resetting || !m_productImage || !m_briefResult)
        return;
    // The handle is a member: the timer dies with the state.
    m_draftSaveTimer = m_clock.startTimer(kDraftSaveDelay, [this] { startDraftSave(); });
}

// The timer callback cannot await, so the save is kept as a shared task in m_draftSaveFuture and
// its result is handed to a detached runner.
void VideoCreationPageState::startDraftSave()
{
    if (m_disposed)
        return;
    m_draftSaveFuture = SharedTask<void>(saveDraft());
    runDetached(m_draftSaveFuture->result(), u"video draft save"_s);
}

// Runs for edits and also for the setText calls in restoreDraft. Those raise m_inUpdate first, and
// the overlays are then synced directly instead of opening a second update inside the running one.
void VideoCreationPageState::handleDraftFieldChanged()
{
    if (m_disposed)
        return;
    // The overlays follow the product name and the selling points; the update also redraws
    // the stale mark of shown keyframes.
    if (m_inUpdate)
        syncOverlayDrafts();
    else
        update([this] { syncOverlayDrafts(); });
    scheduleDraftSave();
}

QCoro::Task<> VideoCreationPageState::rememberPendingGeneration(PendingVideoGeneration pending)
{
    if (m_disposed)
        co_return;
    // Set before the save, because draftPayload takes the job from this member. The save is
    // awaited without the timer, so the caller starts following the job only after the write has
    // finished.
    update([&] { m_activeGeneration = pending; });
    QCoro::Task<> save = saveDraft();
    co_await std::move(save);
}

// Decides whether a pending job stays available for resuming after a failure. Errors without a
// status code, or of another type, keep it, and so do 408, 429 and 500 or above. A 404 drops it. A
// 402 keeps it when jobExists is true, but otherwise falls through to the last test and drops it.
bool VideoCreationPageState::shouldKeepPendingAfterError(const std::exception_ptr &failure,
                                                         bool jobExists) const
{
    if (!m_activeGeneration)
        return false;
    try {
        // Rethrown so that the catch clauses can sort it by type; the pointer must hold an
        // exception.
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &error) {
        const std::optional<int> &status = error.statusCode();
        if (!status)
            return true;
        // Signing in again or adding credits lets the job that exists finish.
        if (jobExists && (*status == 401 || *status == 402))
            return true;
        return *status == 408 || *status == 429 || *status >= 500;
    } catch (...) {
        return true;
    }
}

QCoro::Task<> VideoCreationPageState::restoreDraft()
{
    if (m_draftRestoreAttempted)
        co_return;
    // Set before the first suspension, so a second call returns at once. It stays set when there
    // is no scope or no draft, since it also opens the way for scheduleDraftSave.
    m_draftRestoreAttempted = true;
    // The guard is a local, so it can be tested after a co_await before any member is read. That
    // is why it stands ahead of m_disposed in the conditions below.
    const TaskOwner::Guard guard = m_tasks.guard();
    const std::optional<QString> scope = writableDraftScope();
    if (!scope)
        co_return;
    VideoDraftStore &store = m_draftStore;
    VideoService &videos = m_videos;
    const QString scopeId = *scope;
    QCoro::Task<std::optional<VideoCreationDraft>> loading = store.load(scopeId);
    const std::optional<VideoCreationDraft> draft = co_await std::move(loading);
    if (!guard || m_disposed || !draft)
        co_return;
    const Json &payload = draft->payload;
    const Json *imageJson = VideoJson::find(payload, "productImage");
    const Json *briefJson = VideoJson::find(payload, "briefResult");
    // A null, as draftPayload writes for a missing image or brief, fails is_object as well. The
    // page's fields are still untouched here, so a rejected draft leaves them as they were.
    if (imageJson == nullptr || !imageJson->is_object() || briefJson == nullptr ||
        !briefJson->is_object())
        co_return;
    const UploadedProductImage image = UploadedProductImage::fromJson(*imageJson);
    if (image.key.isEmpty() || !image.mimeType.startsWith(u"image/"))
        co_return;

    // Only a fallback: a URL resolved from the image key replaces it when the answer contains that
    // key.
    std::optional<QString> previewUrl = textFormOf(payload, "previewUrl");
    try {
        const QStringList keys{image.key};
        QCoro::Task<QMap<QString, QString>> resolving = videos.resolveStorageUrls(keys);
        const QMap<QString, QString> urls = co_await std::move(resolving);
        if (const auto fresh = urls.constFind(image.key); fresh != urls.cend())
            previewUrl = *fresh;
    } catch (...) {
        // The stored URL stays.
    }
    if (!guard || m_disposed)
        co_return;

    // From here to the update everything is parsed into locals, so an exception while parsing
    // leaves the fields unchanged and the page then switches over in one step.
    const ProductVideoBriefResult brief = ProductVideoBriefResult::fromJson(*briefJson);
    const std::optional<QString> videoModelId = textFormOf(payload, "videoModelId");
    const std::optional<QString> frameModelId = textFormOf(payload, "frameModelId");
    const Json *parameters = VideoJson::find(payload, "parameters");
    const Json *indexes = VideoJson::find(payload, "selectionIndexes");
    const Json *customs = VideoJson::find(payload, "selectionCustoms");
    QStringList lines;
    if (const Json *stored = VideoJson::find(payload, "subtitleLines");
        stored != nullptr && stored->is_array()) {
        lines = VideoJson::stringList(stored);
    } else {
        // A run of breaks counts as one: "a\r\n\r\nb" gives the two lines a and b. An empty text
        // still gives one empty line.
        static const QRegularExpression kBreaks(u"[\\r\\n]+"_s);
        lines = textFormOf(payload, "subtitle").value_or(QString()).split(kBreaks);
    }
    QList<VideoTextOverlayDraft> overlays;
    for (const Json &entry : VideoJson::mapList(VideoJson::find(payload, "textOverlayDrafts")))
        overlays.append(VideoTextOverlayDraft::fromJson(entry));
    std::optional<PendingVideoGeneration> pending;
    if (const Json *active = VideoJson::find(payload, "activeGeneration");
        active != nullptr && active->is_object()) {
        pending = PendingVideoGeneration::fromJson(*active);
        // Nothing to follow without an id.
        if (pending->jobId.isEmpty())
            pending.reset();
    }
    const auto textOf = [&payload](std::string_view key) {
        return textFormOf(payload, key).value_or(QString());
    };

    update([&] {
        // The draft holds no image bytes, only the name and type; later steps refer to the upload
        // by its storage key.
        m_pickedImage = PickedProductImage{
            .bytes = {}, .name = image.name, .mimeType = std::optional(image.mimeType)};
        m_previewUrl = previewUrl;
        m_productImage = image;
        m_briefResult = brief;
        if (videoModelId) {
            // Only the id is stored, so the full record comes from the list now loaded. An id that
            // is not in it leaves the current selection alone, which means the lists must be
            // filled before this point. The frame model below follows the same rule.
            const auto found = std::ranges::find_if(
                m_videoModels, [&](const VideoModelInfo &m) { return m.id == *videoModelId; });
            if (found != m_videoModels.cend())
                m_selectedModel = *found;
        }
        if (frameModelId) {
            const auto found = std::ranges::find_if(
                m_frameModels, [&](const ImageModelInfo &m) { return m.id == *frameModelId; });
            if (found != m_frameModels.cend())
                m_frameModel = *found;
        }
        if (parameters != nullptr && parameters->is_object())
            m_parameters = *parameters;
        m_audioProfileId = textFormOf(payload, "audioProfileId").value_or(u"auto"_s);
        // The text models below call the draft listener; it joins this update.
        m_inUpdate = true;
        m_productName->setText(textOf("productName"));
        m_sellingPoints->setText(textOf("sellingPoints"));
        m_brandStyle->setText(textOf("brandStyle"));
        m_direction->setText(textOf("direction"));
        m_motion->setText(textOf("motion"));
        if (indexes != nullptr && indexes->is_object()) {
            m_colorPaletteIndex =
                int(VideoJson::intValue(VideoJson::find(*indexes, "colorPalette")));
            m_targetAudienceIndex =
                int(VideoJson::intValue(VideoJson::find(*indexes, "targetAudience")));
            m_environmentIndex = int(VideoJson::intValue(VideoJson::find(*indexes, "environment")));
            m_adConceptIndex = int(VideoJson::intValue(VideoJson::find(*indexes, "adConcept")));
        }
        if (customs != nullptr && customs->is_object()) {
            const auto custom = [customs](std::string_view key) {
                return textFormOf(*customs, key).value_or(QString());
            };
            m_colorPaletteCustom->setText(custom("colorPalette"));
            m_targetAudienceCustom->setText(custom("targetAudience"));
            m_environmentCustom->setText(custom("environment"));
            m_adConceptCustom->setText(custom("adConcept"));
        }
        m_inUpdate = false;
        replaceSubtitleLines(lines, VideoJson::isTrue(VideoJson::find(payload, "subtitlesEdited")));
        // An empty stored list leaves the present overlays in place. A filled one is installed
        // with its edited flag and then synced, after the text fields, because the overlays follow
        // the product name and selling points.
        if (!overlays.isEmpty()) {
            m_textOverlayDrafts = overlays;
            m_textOverlaysEdited =
                VideoJson::isTrue(VideoJson::find(payload, "textOverlaysEdited"));
            syncOverlayDrafts();
        }
        m_activeGeneration = pending;
    });
    // The restore itself wrote nothing; the listeners' debounced saves would only echo it.
    m_draftSaveTimer.cancel();
    // Detached, so the restore completes without waiting for the job. It comes after the update,
    // which has put the job into m_activeGeneration.
    if (pending)
        runDetached(resumePendingGeneration(), u"video job resume"_s);
}
