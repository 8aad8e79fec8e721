/*
 * Holds the working state behind the video studio and runs the coroutines that load, reset and
 * delete its data. initState has to follow construction: it ties the text fields to the draft
 * listener and, with a user signed in, starts loadWorkspace, which fills the model, history and
 * gallery lists and then restores the draft. A coroutine that writes members after an await first
 * checks its guard and m_disposed, since the page may have gone meanwhile. Failures of the load,
 * the history refresh, a deletion or a reset pass through friendlyError into m_error, while the
 * effect templates have a flag of their own.
 */
#include "features/video/page/video_creation_page_state.h"

#include "features/video/page/video_confirm_dialog.h"
#include "features/video/page/video_text_model.h"
#include "features/video/video_draft_store.h"
#include "features/video/video_json.h"
#include "features/video/video_service.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/cancel_token.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "platform/desktop/app_dialogs.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {} // namespace

// Starts nothing: no request goes out and no text field is listened to until initState runs. The
// texts are English until setStrings is called, and the system clock serves when the inputs bring
// none.
VideoCreationPageState::VideoCreationPageState(Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_session(inputs.session)
    , m_videos(inputs.videos)
    , m_onLoginRequested(std::move(inputs.onLoginRequested))
    , m_pickProductImage(std::move(inputs.pickProductImage))
    , m_pollInterval(inputs.pollInterval)
    , m_draftStore(inputs.draftStore)
    , m_clock(inputs.clock ? *inputs.clock : AppClock::system())
    , m_strings(&AppStrings::english())
    , m_productName(std::make_unique<VideoTextModel>())
    , m_sellingPoints(std::make_unique<VideoTextModel>())
    , m_brandStyle(std::make_unique<VideoTextModel>())
    , m_direction(std::make_unique<VideoTextModel>())
    , m_motion(std::make_unique<VideoTextModel>())
    , m_colorPaletteCustom(std::make_unique<VideoTextModel>())
    , m_targetAudienceCustom(std::make_unique<VideoTextModel>())
    , m_environmentCustom(std::make_unique<VideoTextModel>())
    , m_adConceptCustom(std::make_unique<VideoTextModel>())
    , m_runCancel(CancelToken::create())
{}

VideoCreationPageState::~VideoCreationPageState()
{
    // An owner may have called dispose already; its flag makes this second call do nothing.
    dispose();
}

// The one list that initState, dispose and resetWorkspace walk. A text field left out of it would
// neither trigger the draft listener nor be emptied by a reset. The pointers stay owned by this
// object.
QList<VideoTextModel *> VideoCreationPageState::textModels() const
{
    return {m_productName.get(),
            m_sellingPoints.get(),
            m_brandStyle.get(),
            m_direction.get(),
            m_motion.get(),
            m_colorPaletteCustom.get(),
            m_targetAudienceCustom.get(),
            m_environmentCustom.get(),
            m_adConceptCustom.get()};
}

void VideoCreationPageState::initState()
{
    for (VideoTextModel *model : textModels()) {
        connect(model, &VideoTextModel::changed, this, [this] { handleDraftFieldChanged(); });
    }
    // The load runs detached, so initState returns at once and the result arrives through the
    // members. With nobody signed in the listeners are connected but nothing is fetched.
    if (m_session.user())
        runDetached(loadWorkspace(), u"video workspace load"_s);
}

// Ends all activity ahead of destruction. The flag is set first, so a coroutine that resumes from
// here on sees it and returns without writing. Raising the run id and cancelling the token retire
// the current run in the same way beginRun does, but no new token follows.
void VideoCreationPageState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_runId;
    m_runCancel->cancel();
    // The edits of the last moments are not saved.
    m_draftSaveTimer.cancel();
    for (VideoTextModel *model : textModels())
        model->disconnect(this);
    m_subtitleLines.clear();
}

// Texts are compared and kept by address, so the object passed in must outlive its use here.
// Passing the same object again emits nothing.
void VideoCreationPageState::setStrings(const AppStrings &strings)
{
    if (m_strings == &strings)
        return;
    m_strings = &strings;
    Q_EMIT changed();
}

// Picks the message by rethrowing the exception and letting its type choose the handler. Handlers
// are tried in order, so the two billing types must stay ahead of ApiRequestException, which would
// otherwise take them if they derive from it. The pointer must not be null, as rethrowing a null
// one is undefined.
QString VideoCreationPageState::friendlyError(const std::exception_ptr &failure) const
{
    const VideoTexts inline_ = texts();
    try {
        std::rethrow_exception(failure);
    } catch (const ApiInsufficientCreditsException &) {
        return inline_.insufficientCreditsMessage();
    } catch (const ApiBillingRequiredException &) {
        return inline_.billingRequiredMessage();
    } catch (const ApiRequestException &error) {
        return error.message();
    } catch (...) {
        return inline_.videoGenerationFailedMessage();
    }
}

// Reads the length from parameters that may hold it as a number or as text. Missing, null or
// unparsable values give 5: the text " 8 " is trimmed and gives 8, while "8s" is rejected by toInt
// and gives 5.
int VideoCreationPageState::durationSecondsOf(const Json &parameters)
{
    const Json *value = VideoJson::find(parameters, "duration");
    if (value == nullptr || value->is_null())
        return 5;
    if (value->is_number()) {
        const std::optional<qint64> whole = VideoJson::truncatedInteger(*value);
        return whole ? int(*whole) : 5;
    }
    bool ok = false;
    const int parsed = VideoJson::textForm(value).trimmed().toInt(&ok);
    return ok ? parsed : 5;
}

int VideoCreationPageState::durationSeconds() const
{
    return durationSecondsOf(m_parameters);
}

// Accepts a line by two limits, at most 20 UTF-16 units and an estimated width of at most 1200,
// with 55 for a printable ASCII character and 100 for any other. Twenty ASCII letters come to 1100
// and fit; twelve Chinese characters come to exactly 1200 and fit, a thirteenth makes 1300 and
// fails. An empty line fits, and a control character such as a tab or line break rules the line
// out.
bool VideoCreationPageState::effectTextLineFits(const QString &line)
{
    static const QRegularExpression kControl(u"[\\x00-\\x1f]"_s);
    if (line.size() > 20 || kControl.match(line).hasMatch())
        return false;
    int width = 0;
    // Walks code points rather than UTF-16 units, so an emoji stored as a surrogate pair adds 100
    // once, although it counts as two in the length check above.
    for (const char32_t c : line.toUcs4())
        width += c >= 0x20 && c <= 0x7E ? 55 : 100;
    return width <= 1200;
}

// Without a current organisation there is no membership to restrict the user, so the answer is
// false.
bool VideoCreationPageState::readOnly() const
{
    const std::optional<AuthOrgMembership> membership = m_session.currentOrg();
    return membership && membership->role == u"readonly";
}

// Builds the key that drafts are stored under. User "u1" in organisation "o1" gets "u1:o1", the
// same user without one gets "u1", and a missing user or empty id gets "guest", so drafts of
// different organisations stay apart.
QString VideoCreationPageState::draftScopeId() const
{
    const std::optional<AuthUser> &user = m_session.user();
    if (!user || user->id.isEmpty())
        return u"guest"_s;
    if (const std::optional<QString> &org = m_session.currentOrgIdValue(); org && !org->isEmpty())
        return user->id + u':' + *org;
    return user->id;
}

// Gives the scope remembered by the load only while it still matches the session. After a switch
// of user or organisation, or before a load has set it, the result is empty, which keeps the form
// on screen from touching another scope's draft.
std::optional<QString> VideoCreationPageState::writableDraftScope() const
{
    if (!m_draftScope || *m_draftScope != draftScopeId())
        return std::nullopt;
    return m_draftScope;
}

// Retires the previous run and opens a new one. The old token has to be cancelled before it is
// replaced, or the earlier run could no longer be reached through m_runCancel. A caller keeps the
// returned id and can compare it with m_runId after an await to learn whether a later run has
// taken over.
qint64 VideoCreationPageState::beginRun()
{
    ++m_runId;
    m_runCancel->cancel();
    m_runCancel = CancelToken::create();
    return m_runId;
}

bool VideoCreationPageState::canGenerate() const
{
    if (readOnly() || m_resetting || m_generating || m_uploadingImage ||
        m_keyframeStatus == u"generating")
        return false;
    // A model and an uploaded product image are needed on both paths below, with or without an
    // effect template.
    if (!m_selectedModel || !m_productImage)
        return false;
    // With an effect template no brief is needed, so an image analysis still under way does not
    // block. Every text line must fit; an empty list passes, since all_of is true for no elements.
    if (m_selectedEffectTemplate)
        return std::ranges::all_of(m_effectTextLines, &effectTextLineFits);
    return !m_analyzingImage && m_briefResult.has_value();
}

// Loads catalogue, history, recent artifacts and gallery, then applies them together or not at
// all. On a reload the chosen models are kept if the new catalogue still offers them.
QCoro::Task<> VideoCreationPageState::loadWorkspace()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    update([this] {
        m_loadingWorkspace = true;
        m_error.reset();
    });
    // Runs beside the main load and records its own failure, so missing templates neither delay
    // the workspace nor make it fail.
    runDetached(loadEffectTemplates(), u"video effect templates"_s);
    VideoService &videos = m_videos;
    std::exception_ptr failure;
    try {
        // All four run at once; each is awaited so none is left behind, and one failure
        // fails the whole load.
        QCoro::Task<VideoModelCatalog> catalogTask = videos.loadCatalog();
        // An empty cursor asks for the first page. Being a named local, it lives in the coroutine
        // frame until all the tasks below have been awaited.
        const std::optional<QString> firstPage;
        QCoro::Task<VideoHistoryPage> historyTask = videos.loadHistoryPage(firstPage);
        QCoro::Task<MediaArtifactPage> recentTask =
            videos.loadArtifactPage(firstPage, VideoService::kHistoryPageSize);
        QCoro::Task<MediaArtifactPage> galleryTask = videos.loadArtifactPage(firstPage);
        std::optional<VideoModelCatalog> catalog;
        std::optional<VideoHistoryPage> history;
        std::optional<MediaArtifactPage> recent;
        std::optional<MediaArtifactPage> gallery;
        try {
            catalog = co_await std::move(catalogTask);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            history = co_await std::move(historyTask);
        } catch (...) {
            // Keeps the failure met first in the order of the awaits, which need not be the one
            // that happened first.
            failure = failure ? failure : std::current_exception();
        }
        try {
            recent = co_await std::move(recentTask);
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
        try {
            gallery = co_await std::move(galleryTask);
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
        // The guard is tested before m_disposed because the latter is a member and may only be
        // read while the object exists.
        if (!guard || m_disposed)
            co_return;
        // Jumps to the outer handler, past all the assignments below, so a partly failed load
        // leaves the lists and selections as they were.
        if (failure)
            std::rethrow_exception(failure);

        std::optional<VideoModelInfo> chosen;
        const QList<VideoModelInfo> &models = catalog->videoModels;
        const auto byId = [&models](const QString &id) {
            return std::ranges::find_if(models,
                                        [&id](const VideoModelInfo &m) { return m.id == id; });
        };
        // The current choice wins if its id is still listed, taken afresh from the catalogue so
        // that changed details come along. Next comes the model flagged as default, then the first
        // one; an empty catalogue leaves no model.
        if (m_selectedModel && byId(m_selectedModel->id) != models.cend())
            chosen = *byId(m_selectedModel->id);
        else if (const auto flagged = std::ranges::find_if(
                     models, [](const VideoModelInfo &m) { return m.isDefault; });
                 flagged != models.cend())
            chosen = *flagged;
        else if (!models.isEmpty())
            chosen = models.first();

        QList<ImageModelInfo> frames;
        for (const ImageModelInfo &model : catalog->imageModels) {
            if (model.supportsProductReshoot)
                frames.append(model);
        }
        // The earlier frame model is looked up only among those that support a product reshoot. If
        // it has lost that support or left the catalogue, the catalogue's preferred model takes
        // its place.
        std::optional<ImageModelInfo> frame;
        if (m_frameModel) {
            const auto kept = std::ranges::find_if(
                frames, [this](const ImageModelInfo &m) { return m.id == m_frameModel->id; });
            if (kept != frames.cend())
                frame = *kept;
        }
        if (!frame)
            frame = catalog->preferredFrameModel();

        update([&] {
            m_videoModels = models;
            m_frameModels = frames;
            applyFirstPages(*history, *recent);
            QList<VideoArtifact> images;
            // Only images are kept, while the cursor and "has more" describe the unfiltered page.
            // A first page holding nothing but videos therefore gives an empty gallery that can
            // still have more to load.
            for (const VideoArtifact &artifact : gallery->items) {
                if (artifact.isImage())
                    images.append(artifact);
            }
            m_galleryImages = images;
            m_galleryHasMore = gallery->hasMore && gallery->nextCursor.has_value();
            m_galleryCursor = gallery->nextCursor;
            // Has to be read before m_selectedModel is overwritten, as it decides whether the
            // parameters start over.
            const std::optional<QString> previousId =
                m_selectedModel ? std::optional(m_selectedModel->id) : std::nullopt;
            m_selectedModel = chosen;
            m_frameModel = frame;
            // An empty previous id differs from any id, so the first load takes the model's
            // defaults. A reload that keeps the same model leaves the parameters the user has set.
            if (chosen && chosen->id != previousId)
                m_parameters = chosen->defaultParameterValues();
        });
        // Set once and not moved by later loads. writableDraftScope compares against it to notice
        // that the session has changed since.
        if (!m_draftScope)
            m_draftScope = draftScopeId();
        // Comes after the models and default parameters are in place, since the assignments above
        // would overwrite what a draft had put there. An exception from it is reported like a
        // failed load.
        QCoro::Task<> restore = restoreDraft();
        co_await std::move(restore);
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked again because restoring the draft was another await.
    if (!guard || m_disposed)
        co_return;
    // Success and failure both end here, so the loading flag cannot stay set after an error.
    update([&] {
        if (failure)
            m_error = friendlyError(failure);
        m_loadingWorkspace = false;
    });
}

// Replaces both lists with their first pages, dropping any later pages already appended. It does
// not announce the change itself; both callers run it inside update.
void VideoCreationPageState::applyFirstPages(const VideoHistoryPage &history,
                                             const MediaArtifactPage &recent)
{
    // A "has more" needs a cursor to go on with.
    m_historyJobs = history.jobs;
    m_historyHasMore = history.hasMore && history.nextCursor.has_value();
    m_historyCursor = history.nextCursor;
    m_recentArtifacts = recent.items;
    m_artifactHasMore = recent.hasMore && recent.nextCursor.has_value();
    m_artifactCursor = recent.nextCursor;
    // Moves whenever the lists are replaced as a whole, so a holder of the old number can tell
    // that its cursor or rows belong to earlier lists.
    ++m_historyListsGeneration;
}

VideoHistoryPage VideoCreationPageState::historyPage() const
{
    return {.jobs = m_historyJobs, .hasMore = m_historyHasMore, .nextCursor = m_historyCursor};
}

MediaArtifactPage VideoCreationPageState::recentArtifactPage() const
{
    return {
        .items = m_recentArtifacts, .hasMore = m_artifactHasMore, .nextCursor = m_artifactCursor};
}

// Lets one load run at a time; a second call returns at once. A failure sets the flag but leaves
// the earlier templates and the selection untouched.
QCoro::Task<> VideoCreationPageState::loadEffectTemplates()
{
    if (m_loadingEffectTemplates)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    update([this] {
        m_loadingEffectTemplates = true;
        m_effectTemplatesFailed = false;
    });
    VideoService &videos = m_videos;
    bool failed = false;
    std::optional<QList<VideoEffectTemplate>> templates;
    try {
        templates = co_await videos.loadEffectTemplates();
    } catch (...) {
        failed = true;
    }
    if (!guard || m_disposed)
        co_return;
    update([&] {
        if (templates) {
            m_effectTemplates = *templates;
            std::optional<VideoEffectTemplate> kept;
            // The selection is matched by id and replaced by the fresh copy. If the new list no
            // longer has it, the selection goes, and its prompt and the pending prompt load go
            // with it.
            if (m_selectedEffectTemplate) {
                const QString id = m_selectedEffectTemplate->id;
                const auto found = std::ranges::find_if(
                    *templates, [&id](const VideoEffectTemplate &t) { return t.id == id; });
                if (found != templates->cend())
                    kept = *found;
            }
            m_selectedEffectTemplate = kept;
            if (!kept) {
                m_effectPrompt.reset();
                m_effectPromptFuture.reset();
            }
        }
        m_effectTemplatesFailed = failed;
        m_loadingEffectTemplates = false;
    });
}

// Takes the template by value, so it stays valid in the coroutine frame however long the shared
// task lives. A prompt the template carries itself saves the request.
QCoro::Task<std::optional<QString>>
VideoCreationPageState::loadEffectPrompt(VideoEffectTemplate effect)
{
    if (effect.prompt) {
        const std::optional<QString> own = effect.prompt;
        co_return own;
    }
    VideoService &videos = m_videos;
    const QString id = effect.id;
    try {
        const std::optional<QString> loaded = co_await videos.loadEffectTemplatePrompt(id);
        co_return loaded;
    } catch (...) {
        // A failed load gives the same empty result as a template without a prompt, so awaiting
        // this task for the prompt does not raise the service's error.
        co_return std::nullopt;
    }
}

// Fetches both first pages side by side and applies them only if both arrive. If either fails, the
// lists stay as they are and the error is shown, so jobs and artifacts do not come from different
// refreshes.
QCoro::Task<> VideoCreationPageState::refreshHistory()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    VideoService &videos = m_videos;
    const std::optional<QString> firstPage;
    QCoro::Task<VideoHistoryPage> historyTask = videos.loadHistoryPage(firstPage);
    QCoro::Task<MediaArtifactPage> recentTask =
        videos.loadArtifactPage(firstPage, VideoService::kHistoryPageSize);
    std::exception_ptr failure;
    std::optional<VideoHistoryPage> history;
    std::optional<MediaArtifactPage> recent;
    try {
        history = co_await std::move(historyTask);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        recent = co_await std::move(recentTask);
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    if (!guard || m_disposed)
        co_return;
    update([&] {
        if (failure) {
            m_error = friendlyError(failure);
            return;
        }
        applyFirstPages(*history, *recent);
    });
}

QCoro::Task<bool> VideoCreationPageState::askDeletion()
{
    // A supplied callback answers in place of the dialog.
    if (m_confirmDeletion) {
        QCoro::Task<bool> asked = m_confirmDeletion();
        co_return co_await std::move(asked);
    }
    QWidget *context = m_dialogContext;
    // With no widget to show the dialog on, the answer is no, so nothing is deleted unasked.
    if (context == nullptr)
        co_return false;
    const VideoTexts inline_ = texts();
    auto *dialog = new VideoConfirmDialog(u"video-creation-delete-dialog"_s,
                                          inline_.deleteRecordTitle(),
                                          inline_.deleteRecordText(),
                                          m_strings->closeLabel(),
                                          inline_.deleteRecordTitle());
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, dialog);
    const std::optional<bool> answer = co_await std::move(shown);
    // Closing the dialog without an answer counts as no.
    co_return answer.value_or(false);
}

// Returns true once the service has deleted the job, even if the state went away meanwhile or the
// refresh after it failed; that failure shows in m_error. Declining, a failed request, or a state
// gone while the question was open gives false.
QCoro::Task<bool> VideoCreationPageState::deleteJob(VideoGenerationJob job)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<bool> asked = askDeletion();
    const bool confirmed = co_await std::move(asked);
    if (!confirmed || (!guard || m_disposed))
        co_return false;
    VideoService &videos = m_videos;
    try {
        const QString id = job.id;
        co_await videos.deleteGeneration(id);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (guard && !m_disposed)
            update([&] { m_error = friendlyError(failure); });
        co_return false;
    }
    if (guard && !m_disposed) {
        // Reloads the first pages rather than removing the row, which keeps cursors and artifacts
        // in step with the service.
        QCoro::Task<> refresh = refreshHistory();
        co_await std::move(refresh);
    }
    co_return true;
}

// Clears the stored draft first and the form second, so a failed clear leaves the form as it was
// and shows the error. It refuses while other work could still write into the form, and while a
// generation is remembered. The model selections, history and gallery survive.
QCoro::Task<> VideoCreationPageState::resetWorkspace()
{
    if (m_loadingWorkspace || m_resetting || m_generating || m_uploadingImage || m_analyzingImage ||
        m_keyframeStatus == u"generating" || m_activeGeneration)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // Stopped before the first await, so that a save already due does not start while the reset
    // waits.
    m_draftSaveTimer.cancel();
    update([this] { m_resetting = true; });
    std::exception_ptr failure;
    try {
        // A save in flight would bring the draft back after the clear; its own failure was
        // reported where it ran.
        if (m_draftSaveFuture) {
            // Awaits a copy of the shared task, which stays valid even if the member is replaced
            // or reset during the wait.
            const SharedTask<void> pending = *m_draftSaveFuture;
            try {
                co_await pending;
            } catch (...) {
            }
        }
        if (!guard || m_disposed)
            co_return;
        VideoDraftStore &store = m_draftStore;
        // With no matching scope the store is left alone, but the form is still emptied below.
        if (const std::optional<QString> scope = writableDraftScope()) {
            const QString scopeId = *scope;
            co_await store.clear(scopeId);
        }
        if (!guard || m_disposed)
            co_return;
        update([this] {
            m_pickedImage.reset();
            m_previewUrl.reset();
            m_productImage.reset();
            m_briefResult.reset();
            m_firstKeyframe.reset();
            m_endKeyframe.reset();
            m_keyframeSignature.reset();
            m_keyframeStatus = u"idle"_s;
            m_keyframeError.reset();
            m_selectedResult.reset();
            m_results = {};
            m_generationPrompt.reset();
            m_advertisingPlan.reset();
            m_overlaySafetyReport.reset();
            m_audioReport.reset();
            m_error.reset();
            m_parameters =
                m_selectedModel ? m_selectedModel->defaultParameterValues() : Json::object();
            m_audioProfileId = u"auto"_s;
            m_selectedEffectTemplate.reset();
            m_effectPrompt.reset();
            m_effectPromptFuture.reset();
            m_effectTextLines = {};
            m_effectGenerateAudio = false;
            m_colorPaletteIndex = 0;
            m_targetAudienceIndex = 0;
            m_environmentIndex = 0;
            m_adConceptIndex = 0;
            replaceSubtitleLines({}, false);
            m_textOverlayDrafts = {};
            m_textOverlaysEdited = false;
            // Each emptied field runs the draft listener inside this one update; with the
            // image gone no save follows.
            m_inUpdate = true;
            for (VideoTextModel *model : textModels())
                model->clear();
            m_inUpdate = false;
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard || m_disposed)
        co_return;
    update([&] {
        if (failure)
            m_error = friendlyError(failure);
        m_resetting = false;
    });
}

// The prompt is loaded anew only when the id changes; choosing the same template again keeps it.
// Text lines and the audio switch start over either way, as they were entered for the earlier
// choice.
void VideoCreationPageState::selectEffectTemplate(const std::optional<VideoEffectTemplate> &effect)
{
    const QString previous = m_selectedEffectTemplate ? m_selectedEffectTemplate->id : QString();
    const QString next = effect ? effect->id : QString();
    update([&] {
        m_selectedEffectTemplate = effect;
        if (next != previous) {
            m_effectPrompt.reset();
            if (effect)
                m_effectPromptFuture =
                    SharedTask<std::optional<QString>>(loadEffectPrompt(*effect));
            else
                m_effectPromptFuture.reset();
        }
        m_effectTextLines = {};
        m_effectGenerateAudio = false;
    });
}

// Stores the lines unchecked; a line that does not fit is kept for editing and makes canGenerate
// false while an effect template is selected.
void VideoCreationPageState::setEffectTextLines(const QStringList &lines)
{
    update([&] { m_effectTextLines = lines; });
}

void VideoCreationPageState::setParameters(const Json &parameters)
{
    // Anything but a JSON object becomes an empty one, so later lookups by key have an object to
    // work on.
    update([&] { m_parameters = parameters.is_object() ? parameters : Json::object(); });
    scheduleDraftSave();
}

// Image and brief are set in one step so that a brief of the previous image cannot stay behind.
// Passing no brief clears the old one, after which canGenerate needs an effect template.
void VideoCreationPageState::setProductImage(const std::optional<UploadedProductImage> &image,
                                             const std::optional<ProductVideoBriefResult> &brief)
{
    update([&] {
        m_productImage = image;
        m_briefResult = brief;
    });
}

// While a pending generation is held here, resetWorkspace returns without doing anything; passing
// an empty value lifts that.
void VideoCreationPageState::rememberGeneration(
    const std::optional<PendingVideoGeneration> &pending)
{
    update([&] { m_activeGeneration = pending; });
}

void VideoCreationPageState::selectVideoModel(const VideoModelInfo &model)
{
    update([&] {
        // Compared before the assignment below. The same id only refreshes the model's details and
        // keeps the parameters; another id replaces them with that model's defaults, as they may
        // not suit it.
        const bool changed = !m_selectedModel || m_selectedModel->id != model.id;
        m_selectedModel = model;
        if (changed)
            m_parameters = model.defaultParameterValues();
    });
    scheduleDraftSave();
}

// An empty value clears the choice, and the next loadWorkspace then falls back to the catalogue's
// preferred model.
void VideoCreationPageState::selectFrameModel(const std::optional<ImageModelInfo> &model)
{
    update([&] { m_frameModel = model; });
    scheduleDraftSave();
}

// The id is stored as given; resetWorkspace puts it back to "auto".
void VideoCreationPageState::setAudioProfileId(const QString &id)
{
    update([&] { m_audioProfileId = id; });
    scheduleDraftSave();
}

void VideoCreationPageState::setEffectPrompt(const std::optional<QString> &prompt)
{
    update([&] { m_effectPrompt = prompt; });
}

void VideoCreationPageState::setEffectGenerateAudio(bool generate)
{
    update([&] { m_effectGenerateAudio = generate; });
}

// Sets the busy flags directly without starting any work. Of the keyframe states only "generating"
// blocks canGenerate and resetWorkspace.
void VideoCreationPageState::setBusyForTesting(bool uploading,
                                               bool analyzing,
                                               bool generating,
                                               const QString &keyframes)
{
    update([&] {
        m_uploadingImage = uploading;
        m_analyzingImage = analyzing;
        m_generating = generating;
        m_keyframeStatus = keyframes;
    });
}
