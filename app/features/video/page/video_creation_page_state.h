#pragma once

#include "features/video/media_artifact_page.h"
#include "features/video/pending_video_generation.h"
#include "features/video/picked_product_image.h"
#include "features/video/product_keyframe.h"
#include "features/video/product_video_brief_result.h"
#include "features/video/product_video_director_input.h"
#include "features/video/video_advertising_plan.h"
#include "features/video/video_artifact.h"
#include "features/video/video_effect_template.h"
#include "features/video/video_generation_job.h"
#include "features/video/video_generation_result.h"
#include "features/video/video_generation_status.h"
#include "features/video/video_history_page.h"
#include "features/video/video_model_catalog.h"
#include "features/video/video_text_overlay_draft.h"
#include "features/video/video_text_overlay_suggestion.h"
#include "features/video/video_texts.h"

#include "core/app_clock.h"
#include "core/json.h"
#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppStrings;
class AuthSessionController;
class CancelToken;
class VideoDraftStore;
class VideoService;
class VideoTextModel;
class QWidget;

// The state of the product-video page: the inputs and their text models, the catalogue and
// settings, the product image and brief, effect templates, subtitles and overlays, keyframes,
// run output and the first pages of the histories. Each update sets its fields and emits one
// changed(); lists and maps are replaced, never edited in place. Asynchronous work checks,
// after every wait, that the state is still there and not disposed.
class VideoCreationPageState : public QObject
{
    Q_OBJECT

public:
    using ProductImagePicker =
        std::function<QCoro::Task<std::optional<VideoStudio::PickedProductImage>>()>;
    // Asks whether to delete a history job: true for yes.
    using ConfirmRequest = std::function<QCoro::Task<bool>()>;
    // Edits one line's overlay: the edited draft, or none when closed without saving.
    using OverlayEditor =
        std::function<QCoro::Task<std::optional<VideoStudio::VideoTextOverlayDraft>>(
            VideoStudio::VideoTextOverlayDraft draft,
            QList<VideoStudio::VideoTextOverlaySuggestion> suggestions)>;
    static constexpr int kMaxSubtitleLines = 4;

    static constexpr double kDefaultSettingsPanelWidth = 430;
    // How long a keyframe and a video job are awaited, from the start of each wait.
    static constexpr std::chrono::seconds kKeyframePatience{900};
    static constexpr std::chrono::seconds kVideoPatience{1800};

    struct Inputs
    {
        AuthSessionController &session;
        VideoService &videos;
        std::function<void()> onLoginRequested;
        ProductImagePicker pickProductImage;
        std::chrono::milliseconds pollInterval{3000};
        VideoDraftStore &draftStore;
        // AppClock::system() when null.
        AppClock *clock = nullptr;
    };

    explicit VideoCreationPageState(Inputs inputs, QObject *parent = nullptr);
    ~VideoCreationPageState() override;

    // Attaches the draft listener to the text models and, with a user signed in, loads the
    // workspace.
    void initState();
    // Retires every run, cancels a pending draft save and releases the text models.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // The table in force: the page's texts follow it.
    void setStrings(const AppStrings &strings);
    VideoTexts texts() const { return VideoTexts(*m_strings); }
    // Where the confirmation dialog and the overlay editor open, unless their seams are set.
    void setDialogContext(QWidget *context) { m_dialogContext = context; }
    void setConfirmDeletion(ConfirmRequest request) { m_confirmDeletion = std::move(request); }
    void setOverlayEditor(OverlayEditor editor) { m_overlayEditor = std::move(editor); }

    AuthSessionController &session() const { return m_session; }
    VideoService &videoService() const { return m_videos; }
    const std::function<void()> &loginRequested() const { return m_onLoginRequested; }

    QCoro::Task<> loadWorkspace();
    QCoro::Task<> loadEffectTemplates();
    // The template's own prompt, else the service's; none when that fails. Never fails.
    QCoro::Task<std::optional<QString>> loadEffectPrompt(VideoStudio::VideoEffectTemplate effect);
    QCoro::Task<> refreshHistory();
    // Asks, deletes, refreshes the history; whether the job was deleted.
    QCoro::Task<bool> deleteJob(VideoStudio::VideoGenerationJob job);
    QCoro::Task<> resetWorkspace();
    bool canGenerate() const;

    // The message of the error card for failure, in the table's language.
    QString friendlyError(const std::exception_ptr &failure) const;
    // The "duration" parameter in whole seconds, 5 when unreadable.
    int durationSeconds() const;
    static int durationSecondsOf(const Json &parameters);
    // At most 20 units, no control character, and a width of at most 1200 (55 per printable
    // ASCII code point, 100 per other one).
    static bool effectTextLineFits(const QString &line);
    bool readOnly() const;
    // "<userId>:<orgId>" with an organisation, the user id without one, "guest" signed out:
    // two members of one organisation keep drafts and jobs of their own.
    QString draftScopeId() const;

    // The generate control: the checks, then the main road or the effect-template road, which
    // run on without being awaited.
    QCoro::Task<> generate();
    // Continues the remembered job: its polls, the quality gate and the merge.
    QCoro::Task<> resumePendingGeneration();
    // New keyframes whatever the signature; the keyframe card's action.
    QCoro::Task<> generateProductKeyframesManually();
    // Follows a running job the history opened, under a run of its own.
    void followRunningJob(const QString &jobId);
    QCoro::Task<> pollGeneration(qint64 run, QString jobId);
    // The label of the generate control for the stage the page is in.
    QString generateControlLabel() const;

    // The draft: tried once, after the first successful workspace load.
    QCoro::Task<> restoreDraft();
    // Writes the payload for the page's scope when a product image and a brief exist.
    QCoro::Task<> saveDraft();
    // 450 ms after the last call, one save.
    void scheduleDraftSave();
    void handleDraftFieldChanged();
    // Remembers the job of a run and saves the draft.
    QCoro::Task<> rememberPendingGeneration(VideoStudio::PendingVideoGeneration pending);
    // Whether the remembered job survives failure. jobExists: the failure came once the
    // job had been created, where a refused sign-in or payment keeps it for later.
    bool shouldKeepPendingAfterError(const std::exception_ptr &failure, bool jobExists) const;
    // The draft payload of the current inputs, keys in their stored order.
    Json draftPayload() const;

    // What the keyframes are made from; equal texts mean equal inputs.
    static QString buildKeyframeSignature(const Json &directorPlan,
                                          const VideoStudio::ImageModelInfo &frameModel,
                                          const VideoStudio::UploadedProductImage &productImage,
                                          const VideoStudio::VideoModelInfo &videoModel,
                                          const Json &parameters);
    // "wide" for 16:9, "vertical" for 9:16, else "auto".
    static QString productFrameOutputPreset(const Json &parameters);
    std::optional<VideoStudio::ProductVideoDirectorInput> currentDirectorInput() const;
    std::optional<QString> currentKeyframeSignature() const;
    bool keyframesStale() const;
    QString videoFailureMessage(const VideoStudio::VideoGenerationStatus &status) const;

    VideoTextModel &productName() const { return *m_productName; }
    VideoTextModel &sellingPoints() const { return *m_sellingPoints; }
    VideoTextModel &brandStyle() const { return *m_brandStyle; }
    VideoTextModel &direction() const { return *m_direction; }
    VideoTextModel &motion() const { return *m_motion; }
    VideoTextModel &colorPaletteCustom() const { return *m_colorPaletteCustom; }
    VideoTextModel &targetAudienceCustom() const { return *m_targetAudienceCustom; }
    VideoTextModel &environmentCustom() const { return *m_environmentCustom; }
    VideoTextModel &adConceptCustom() const { return *m_adConceptCustom; }

    bool settingsCollapsed() const { return m_settingsCollapsed; }
    double settingsPanelWidth() const { return m_settingsPanelWidth; }
    bool loadingWorkspace() const { return m_loadingWorkspace; }
    bool uploadingImage() const { return m_uploadingImage; }
    bool analyzingImage() const { return m_analyzingImage; }
    bool generating() const { return m_generating; }
    bool postProcessing() const { return m_postProcessing; }
    bool resetting() const { return m_resetting; }
    bool loadingEffectTemplates() const { return m_loadingEffectTemplates; }
    qint64 runId() const { return m_runId; }
    bool draftRestoreAttempted() const { return m_draftRestoreAttempted; }

    const QList<VideoStudio::VideoModelInfo> &videoModels() const { return m_videoModels; }
    const QList<VideoStudio::ImageModelInfo> &frameModels() const { return m_frameModels; }
    const std::optional<VideoStudio::VideoModelInfo> &selectedModel() const
    {
        return m_selectedModel;
    }
    const std::optional<VideoStudio::ImageModelInfo> &frameModel() const { return m_frameModel; }
    const Json &parameters() const { return m_parameters; }
    const QString &audioProfileId() const { return m_audioProfileId; }
    bool effectGenerateAudio() const { return m_effectGenerateAudio; }

    const std::optional<VideoStudio::PickedProductImage> &pickedImage() const
    {
        return m_pickedImage;
    }
    const std::optional<QString> &previewUrl() const { return m_previewUrl; }
    const std::optional<VideoStudio::UploadedProductImage> &productImage() const
    {
        return m_productImage;
    }
    const std::optional<VideoStudio::ProductVideoBriefResult> &briefResult() const
    {
        return m_briefResult;
    }
    int colorPaletteIndex() const { return m_colorPaletteIndex; }
    int targetAudienceIndex() const { return m_targetAudienceIndex; }
    int environmentIndex() const { return m_environmentIndex; }
    int adConceptIndex() const { return m_adConceptIndex; }

    const QList<VideoStudio::VideoEffectTemplate> &effectTemplates() const
    {
        return m_effectTemplates;
    }
    const std::optional<VideoStudio::VideoEffectTemplate> &selectedEffectTemplate() const
    {
        return m_selectedEffectTemplate;
    }
    bool effectTemplatesFailed() const { return m_effectTemplatesFailed; }
    const std::optional<SharedTask<std::optional<QString>>> &effectPromptFuture() const
    {
        return m_effectPromptFuture;
    }
    const std::optional<QString> &effectPrompt() const { return m_effectPrompt; }
    const QStringList &effectTextLines() const { return m_effectTextLines; }

    // The subtitle lines as typed, each one text model; 0 to 4.
    int subtitleLineCount() const { return int(m_subtitleLines.size()); }
    VideoTextModel &subtitleLine(int index) const { return *m_subtitleLines.at(index); }
    // Collapsed, non-empty, at most four.
    QStringList activeSubtitleLines() const;
    QString subtitleScript() const { return activeSubtitleLines().join(u'\n'); }
    void addSubtitleLine();
    void removeSubtitleLine(int index);
    // Callers make it part of their own update: it emits nothing.
    void replaceSubtitleLines(const QStringList &texts, bool edited, bool restoreOverlays = false);
    QStringList recommendedSubtitleLines() const;
    void restoreSubtitleRecommendations();
    QList<QList<VideoStudio::VideoTextOverlaySuggestion>> recommendedOverlaySuggestions() const;
    QList<VideoStudio::VideoTextOverlayDraft> recommendedOverlayDrafts() const;
    void syncOverlayDrafts();
    void updateOverlay(int index, const VideoStudio::VideoTextOverlayDraft &draft);
    QCoro::Task<> openOverlayEditor(int index, VideoStudio::VideoTextOverlayDraft draft);
    // The draft a line view shows: the stored one, else the recommended one, else the default.
    VideoStudio::VideoTextOverlayDraft overlayDraftForLine(int index) const;
    // "zh" for the Chinese table, else "en".
    QString languageCode() const;
    bool subtitlesEdited() const { return m_subtitlesEdited; }
    const QList<VideoStudio::VideoTextOverlayDraft> &textOverlayDrafts() const
    {
        return m_textOverlayDrafts;
    }
    bool textOverlaysEdited() const { return m_textOverlaysEdited; }

    const std::optional<VideoStudio::ProductKeyframe> &firstKeyframe() const
    {
        return m_firstKeyframe;
    }
    const std::optional<VideoStudio::ProductKeyframe> &endKeyframe() const { return m_endKeyframe; }
    const std::optional<QString> &keyframeSignature() const { return m_keyframeSignature; }
    const QString &keyframeStatus() const { return m_keyframeStatus; }
    const std::optional<QString> &keyframeError() const { return m_keyframeError; }

    const std::optional<VideoStudio::VideoAdvertisingPlan> &advertisingPlan() const
    {
        return m_advertisingPlan;
    }
    const std::optional<Json> &overlaySafetyReport() const { return m_overlaySafetyReport; }
    const std::optional<Json> &audioReport() const { return m_audioReport; }
    const std::optional<QString> &generationPrompt() const { return m_generationPrompt; }
    const std::optional<QString> &currentJobId() const { return m_currentJobId; }
    const QList<VideoStudio::VideoGenerationResult> &results() const { return m_results; }
    const std::optional<VideoStudio::VideoGenerationResult> &selectedResult() const
    {
        return m_selectedResult;
    }
    const std::optional<VideoStudio::PendingVideoGeneration> &activeGeneration() const
    {
        return m_activeGeneration;
    }
    const std::optional<QString> &error() const { return m_error; }

    const QList<VideoStudio::VideoGenerationJob> &historyJobs() const { return m_historyJobs; }
    const std::optional<QString> &historyCursor() const { return m_historyCursor; }
    bool historyHasMore() const { return m_historyHasMore; }
    const QList<VideoStudio::VideoArtifact> &recentArtifacts() const { return m_recentArtifacts; }
    const std::optional<QString> &artifactCursor() const { return m_artifactCursor; }
    bool artifactHasMore() const { return m_artifactHasMore; }
    // Counts the replacements of the first history and library pages.
    quint64 historyListsGeneration() const { return m_historyListsGeneration; }
    VideoStudio::VideoHistoryPage historyPage() const;
    VideoStudio::MediaArtifactPage recentArtifactPage() const;
    const QList<VideoStudio::VideoArtifact> &galleryImages() const { return m_galleryImages; }
    const std::optional<QString> &galleryCursor() const { return m_galleryCursor; }
    bool galleryHasMore() const { return m_galleryHasMore; }

    // The changes other parts of the page make, each one update.
    void selectEffectTemplate(const std::optional<VideoStudio::VideoEffectTemplate> &effect);
    void setEffectTextLines(const QStringList &lines);
    void setParameters(const Json &parameters);
    void setProductImage(const std::optional<VideoStudio::UploadedProductImage> &image,
                         const std::optional<VideoStudio::ProductVideoBriefResult> &brief);
    void rememberGeneration(const std::optional<VideoStudio::PendingVideoGeneration> &pending);
    void selectVideoModel(const VideoStudio::VideoModelInfo &model);
    void selectFrameModel(const std::optional<VideoStudio::ImageModelInfo> &model);
    void setAudioProfileId(const QString &id);
    void setEffectPrompt(const std::optional<QString> &prompt);
    void setEffectGenerateAudio(bool generate);
    // The product image: a picked file (its type and size checked before anything changes,
    // then uploaded and, without a template, analysed) or a library image (no upload).
    static constexpr qint64 kMaxProductImageBytes = 15 * 1024 * 1024;
    // The reported type when it is an image type, else the one the name's extension gives.
    static QString imageMimeType(const QString &fileName, const std::optional<QString> &reported);
    // Whether a new product image may be chosen now; also false while keyframes are made, which
    // would land on the new image.
    bool imageChoiceEnabled() const;
    QCoro::Task<> chooseImage();
    QCoro::Task<> useGalleryImage(VideoStudio::VideoArtifact item);
    QCoro::Task<> analyzeImage(VideoStudio::UploadedProductImage image);
    void applyBrief(const VideoStudio::ProductVideoBriefResult &result);
    enum class BriefOption { colorPalette, targetAudience, environment, adConcept };
    void setBriefOptionIndex(BriefOption option, int index);
    int briefOptionIndex(BriefOption option) const;

    // Settings.
    void selectModel(const QString &modelId);
    // Clears the keyframes, which were made by the previous model.
    void chooseFrameModel(const QString &modelId);
    void setDuration(int seconds);
    // None removes the parameter, so the server's default applies.
    void setParameter(const QString &name, const std::optional<Json> &value);
    // The selected model's duration values that read as integers, in their order.
    QList<int> durationChoices() const;
    // A template run on a model that makes its own audio.
    bool showsAudioOption() const;
    // The visible parameters other than the duration (and the audio flag while its own
    // option shows).
    QList<VideoStudio::VideoParameter> advancedParameters() const;
    static QString parameterLabel(const QString &name, const std::optional<QString> &label);

    // The effect templates panel.
    // titleZh in Chinese, else titleEn; titleEn in English, else titleZh; else the name.
    static QString effectTemplateDisplayName(const VideoStudio::VideoEffectTemplate &effect,
                                             bool chinese);
    // Whether the template selector may change now.
    bool effectTemplateChoiceEnabled() const;
    // The selector's choice: an id, or empty for custom production, which starts the analysis
    // of an uploaded image that has no brief yet.
    void chooseEffectTemplateOption(const QString &id);
    // Loads the selected template's prompt again.
    void retryEffectPrompt();
    // Keeps the edited prompt for the generation without a redraw.
    void storeEffectPromptEdit(const QString &prompt) { m_effectPrompt = prompt; }
    // The lines become exactly the template's limit, line index holding text.
    void setEffectTextLine(int index, const QString &text);

    // Reopens a history job: a remembered one resumes, a finished one shows its visible
    // results and asks for the preview, a running one is followed, a failed one says why.
    // hidden tells which jobs and results are reported.
    QCoro::Task<> openJob(VideoStudio::VideoGenerationJob job,
                          std::function<bool(const VideoStudio::VideoGenerationJob &)> jobHidden,
                          std::function<bool(const VideoStudio::VideoGenerationResult &)> hidden);

    // Layout.
    static constexpr double kDesktopMinWidth = 860;
    static constexpr double kMinSettingsPanelWidth = 340;
    static constexpr double kMaxSettingsPanelWidth = 640;
    static double settingsPanelUpperBound(double bodyWidth);
    // The panel's width in a body that wide.
    double settingsPanelWidthIn(double bodyWidth) const;
    // A drag of the handle by dx in a body that wide.
    void dragSettingsPanel(double dx, double bodyWidth);
    void toggleSettingsCollapsed();
    // 2 with a brief, 1 with an image, else 0.
    int stepIndex() const;
    QString placeholderText() const;
    bool resetEnabled() const;
    bool resumable() const;
    // The desktop's results to show, or none when the placeholder stands instead; reported
    // tells whether a result is hidden.
    QList<VideoStudio::VideoGenerationResult> shownResults(
        const std::function<bool(const VideoStudio::VideoGenerationResult &)> &reported) const;

    void
    setBusyForTesting(bool uploading, bool analyzing, bool generating, const QString &keyframes);

Q_SIGNALS:
    void changed();
    // A job the history opened finished: its first result in the preview.
    void previewRequested(const VideoStudio::VideoGenerationResult &result);

private:
    // Applies change and emits changed() once.
    template <typename Change> void update(Change &&change)
    {
        change();
        Q_EMIT changed();
    }
    std::unique_ptr<VideoTextModel> newSubtitleLine(const QString &text);
    // Part of an update: the first history and library pages.
    void applyFirstPages(const VideoStudio::VideoHistoryPage &history,
                         const VideoStudio::MediaArtifactPage &recent);
    void handleSubtitleEdited();
    QList<VideoTextModel *> textModels() const;
    QCoro::Task<bool> askDeletion();

    // Runs: a new one retires the older ones and ends their waits at once.
    qint64 beginRun();
    bool isCurrentRun(qint64 run) const { return !m_disposed && run == m_runId; }
    // The scope the draft is written under: the one taken at the first load, while it is still
    // the session's; none otherwise.
    std::optional<QString> writableDraftScope() const;
    void startDraftSave();

    struct KeyframePair
    {
        std::optional<VideoStudio::ProductKeyframe> first;
        std::optional<VideoStudio::ProductKeyframe> last;
    };
    QCoro::Task<> runGenerationWorkflow(VideoStudio::VideoAdvertisingPlan plan,
                                        VideoStudio::ProductVideoDirectorInput directorInput,
                                        Json directorPlan,
                                        int durationSeconds,
                                        qint64 run,
                                        VideoStudio::UploadedProductImage productImage,
                                        QString languageCode,
                                        VideoStudio::VideoModelInfo model,
                                        QString prompt);
    QCoro::Task<> generateFromTemplate(VideoStudio::UploadedProductImage productImage,
                                       VideoStudio::VideoModelInfo model,
                                       VideoStudio::VideoEffectTemplate effect);
    QCoro::Task<KeyframePair>
    ensureProductKeyframes(VideoStudio::ProductVideoDirectorInput directorInput,
                           Json directorPlan,
                           qint64 run,
                           VideoStudio::UploadedProductImage productImage,
                           VideoStudio::VideoModelInfo model,
                           bool force);
    QCoro::Task<VideoStudio::ProductKeyframe>
    awaitKeyframe(QString jobId, QString role, qint64 run);
    struct VideoJobInputs
    {
        std::optional<Json> parameters;
        std::optional<QString> templateId;
        QStringList templateText;
    };
    QCoro::Task<QString> createVideoJob(VideoStudio::UploadedProductImage productImage,
                                        KeyframePair keyframes,
                                        VideoStudio::VideoModelInfo model,
                                        QString prompt,
                                        VideoJobInputs inputs);
    QCoro::Task<VideoStudio::VideoGenerationStatus> awaitVideoGeneration(QString jobId, qint64 run);
    // The job's polls, the gate and, with subtitle cues, the merge: the main road's end and
    // the resume. The final results, or none once retired.
    QCoro::Task<std::optional<QList<VideoStudio::VideoGenerationResult>>>
    finishVideoJob(qint64 run, VideoStudio::PendingVideoGeneration job);
    // The end of a main-road run or a resume: state, draft, history.
    QCoro::Task<> endRun(qint64 run,
                         std::optional<QList<VideoStudio::VideoGenerationResult>> results,
                         std::exception_ptr failure,
                         bool jobExists,
                         bool markKeyframesFailed);
    QString runFailureMessage(const std::exception_ptr &failure, bool jobExists) const;

    AuthSessionController &m_session;
    VideoService &m_videos;
    std::function<void()> m_onLoginRequested;
    ProductImagePicker m_pickProductImage;
    std::chrono::milliseconds m_pollInterval;
    VideoDraftStore &m_draftStore;
    AppClock &m_clock;
    const AppStrings *m_strings;
    QPointer<QWidget> m_dialogContext;
    ConfirmRequest m_confirmDeletion;
    OverlayEditor m_overlayEditor;
    bool m_disposed = false;
    // Set while an update changes text models, whose listeners then join that update.
    bool m_inUpdate = false;

    std::unique_ptr<VideoTextModel> m_productName;
    std::unique_ptr<VideoTextModel> m_sellingPoints;
    std::unique_ptr<VideoTextModel> m_brandStyle;
    std::unique_ptr<VideoTextModel> m_direction;
    std::unique_ptr<VideoTextModel> m_motion;
    std::unique_ptr<VideoTextModel> m_colorPaletteCustom;
    std::unique_ptr<VideoTextModel> m_targetAudienceCustom;
    std::unique_ptr<VideoTextModel> m_environmentCustom;
    std::unique_ptr<VideoTextModel> m_adConceptCustom;

    bool m_settingsCollapsed = false;
    double m_settingsPanelWidth = kDefaultSettingsPanelWidth;
    bool m_loadingWorkspace = false;
    bool m_uploadingImage = false;
    bool m_analyzingImage = false;
    bool m_generating = false;
    bool m_postProcessing = false;
    bool m_resetting = false;
    bool m_loadingEffectTemplates = false;
    qint64 m_runId = 0;
    // Cancelled when the run it belongs to retires.
    std::shared_ptr<CancelToken> m_runCancel;
    std::optional<QString> m_draftScope;
    // The debounce of draft saves; empty while none is pending.
    AppClock::Timer m_draftSaveTimer;
    std::optional<SharedTask<void>> m_draftSaveFuture;
    bool m_draftRestoreAttempted = false;

    QList<VideoStudio::VideoModelInfo> m_videoModels;
    QList<VideoStudio::ImageModelInfo> m_frameModels;
    std::optional<VideoStudio::VideoModelInfo> m_selectedModel;
    std::optional<VideoStudio::ImageModelInfo> m_frameModel;
    Json m_parameters = Json::object();
    QString m_audioProfileId = QStringLiteral("auto");
    bool m_effectGenerateAudio = false;

    std::optional<VideoStudio::PickedProductImage> m_pickedImage;
    std::optional<QString> m_previewUrl;
    std::optional<VideoStudio::UploadedProductImage> m_productImage;
    std::optional<VideoStudio::ProductVideoBriefResult> m_briefResult;
    int m_colorPaletteIndex = 0;
    int m_targetAudienceIndex = 0;
    int m_environmentIndex = 0;
    int m_adConceptIndex = 0;

    QList<VideoStudio::VideoEffectTemplate> m_effectTemplates;
    std::optional<VideoStudio::VideoEffectTemplate> m_selectedEffectTemplate;
    bool m_effectTemplatesFailed = false;
    std::optional<SharedTask<std::optional<QString>>> m_effectPromptFuture;
    std::optional<QString> m_effectPrompt;
    QStringList m_effectTextLines;

    std::vector<std::unique_ptr<VideoTextModel>> m_subtitleLines;
    bool m_subtitlesEdited = false;
    QList<VideoStudio::VideoTextOverlayDraft> m_textOverlayDrafts;
    bool m_textOverlaysEdited = false;

    std::optional<VideoStudio::ProductKeyframe> m_firstKeyframe;
    std::optional<VideoStudio::ProductKeyframe> m_endKeyframe;
    std::optional<QString> m_keyframeSignature;
    QString m_keyframeStatus = QStringLiteral("idle");
    std::optional<QString> m_keyframeError;

    std::optional<VideoStudio::VideoAdvertisingPlan> m_advertisingPlan;
    std::optional<Json> m_overlaySafetyReport;
    std::optional<Json> m_audioReport;
    std::optional<QString> m_generationPrompt;
    std::optional<QString> m_currentJobId;
    QList<VideoStudio::VideoGenerationResult> m_results;
    std::optional<VideoStudio::VideoGenerationResult> m_selectedResult;
    std::optional<VideoStudio::PendingVideoGeneration> m_activeGeneration;
    std::optional<QString> m_error;

    QList<VideoStudio::VideoGenerationJob> m_historyJobs;
    std::optional<QString> m_historyCursor;
    bool m_historyHasMore = false;
    QList<VideoStudio::VideoArtifact> m_recentArtifacts;
    std::optional<QString> m_artifactCursor;
    bool m_artifactHasMore = false;
    quint64 m_historyListsGeneration = 0;
    QList<VideoStudio::VideoArtifact> m_galleryImages;
    std::optional<QString> m_galleryCursor;
    bool m_galleryHasMore = false;

    // Last: its guards fail before the state they protect goes.
    TaskOwner m_tasks;
};
