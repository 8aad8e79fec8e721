#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"
#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_session.h"
#include "features/studio/tavvi/tavvi_assistant_page_state.h"
#include "features/studio/tavvi/tavvi_desktop_workspace_model.h"
#include "features/studio/tavvi/tavvi_import_page_state.h"
#include "features/studio/tavvi/tavvi_model_settings.h"
#include "features/studio/tavvi/tavvi_scope_watch.h"
#include "features/studio/tavvi/tavvi_workspace_action.h"
#include "features/studio/tavvi/tavvi_workspace_media.h"
#include "features/studio/tavvi/tavvi_workspace_navigation.h"

#include "core/app_clock.h"
#include "core/app_lifecycle.h"
#include "core/json.h"
#include "core/reporting/content_report_target.h"
#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppStrings;
class AuthSessionController;
class ReportedContentController;
class TavviAuthoringService;
class TavviService;
class TavviWorkspaceUi;
struct TavviLibraryInputs;
struct TavviCharacterToolsInputs;
class TavviCharacterToolsState;

// How a refresh of the workspace treats the draft.
struct TavviRefreshFlags
{
    // Drop unsaved edits and reload the stored project.
    bool discard = false;
    // The first load of the page.
    bool initial = false;
};

// How an episode switch goes: a new episode, the stage to open, the desktop editor.
struct TavviEpisodeChange
{
    bool add = false;
    std::optional<int> desktopStage;
    bool openDesktopEditor = false;
};

// The state of the production workspace of one project: the draft of the project document,
// the job list, the selections and the flags, with the refresh and poll loop, the one guarded
// operation at a time and the saving of the draft. Emits changed() whenever the page should
// rebuild. It acts only while the page shows it and the account it was opened for is in force;
// an account change makes it inert for good.
class TavviWorkspacePageState : public QObject
{
    Q_OBJECT

public:
    struct Dependencies
    {
        TavviService &service;
        AuthSessionController &auth;
        // The reported-content controller above the page, or none.
        ReportedContentController *reports = nullptr;
        AppLifecycle &lifecycle;
        AppClock &clock;
        TavviWorkspaceUi &ui;
        const AppStrings &strings;
    };

    using RefreshFlags = TavviRefreshFlags;

    using Operation = std::function<QCoro::Task<>()>;

    // The interval from the end of one refresh to the next poll.
    static constexpr std::chrono::milliseconds kPollInterval{4000};

    TavviWorkspacePageState(TavviProject project,
                            TavviSession session,
                            Dependencies dependencies,
                            QObject *parent = nullptr);
    ~TavviWorkspacePageState() override;

    // Selection sync and the first refresh, once the page listens.
    void start();
    // The page no longer shows the state: nothing applies from now on.
    void close();
    // The string table or the reported-content controller above the page changed.
    void setStrings(const AppStrings &strings);
    void setReports(ReportedContentController *reports);

    const TavviProject &project() const { return m_project; }
    const TavviSession &session() const { return m_session; }
    const Json &draft() const { return m_draft; }
    // For edits in place; the draft generation stays.
    Json &editDraft() { return m_draft; }
    // Replaces the draft alone (an episode or version switch).
    void replaceDraft(Json draft);
    // Replaces the project and the draft restored from it (an import, an adoption, a
    // recovery); a refresh that fetched before this no longer applies its project.
    void replaceProject(TavviProject project);
    // Changes whenever the draft is replaced, never on an edit in place.
    quint64 draftGeneration() const { return m_draftGeneration; }

    TavviWorkspaceNavigation &navigation() { return m_navigation; }
    const TavviWorkspaceNavigation &navigation() const { return m_navigation; }
    TavviWorkspaceMedia &media() { return m_media; }
    const TavviWorkspaceMedia &media() const { return m_media; }
    TavviModelSettings &modelSettings() { return m_models; }
    const TavviModelSettings &modelSettings() const { return m_models; }
    const QList<TavviJob> &jobs() const { return m_jobs; }
    QList<TavviJob> &editJobs() { return m_jobs; }

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool reporting() const { return m_reporting; }
    void setReporting(bool reporting);
    bool scopeChanged() const { return m_scopeChanged; }
    bool leaving() const { return m_leaving; }
    bool foreground() const { return m_foreground; }
    std::exception_ptr error() const { return m_error; }
    bool pollPending() const { return m_pollTimer.isActive(); }

    bool validScope() const;
    Json shots() const;
    qint64 episodeNumber() const;
    Json episodes() const;
    QList<TavviJob> episodeJobs() const;
    // The current job of kind ("image" or "video") for the shot.
    std::optional<TavviJob> shotJob(const Json &shot, const QString &kind) const;

    QCoro::Task<> refresh(RefreshFlags flags = {});
    void schedulePoll();
    void syncSelection();
    // Runs operation as the page's one operation; a failure becomes the error toast.
    QCoro::Task<> guard(Operation operation);
    QCoro::Task<bool>
    confirm(QString title, QString body, std::optional<QString> confirmLabel = {});
    QCoro::Task<> manualRefresh();
    QCoro::Task<> leave();

    bool documentDirty() const;
    bool captionDirty() const;
    bool dirty() const { return documentDirty() || captionDirty(); }
    bool validDraft() const;
    // Saves a dirty draft. Throws FormatException "Character description exceeds the text
    // limit", "required_fields" or "episode_version_not_found", or the service's failure.
    QCoro::Task<> save();

    // Submits a job of kind after the user confirmed it: the draft is saved first and the
    // job goes first in the job list. Refusals before the question are silent or a toast;
    // every failure after it is the error toast.
    QCoro::Task<>
    submit(QString kind, std::optional<qint64> shot = {}, Json extra = Json::object());
    // The catalogue price line of the confirmation, "" without one.
    QString price(const QString &kind, const QString &model) const;

    void restoreCreationSettings();
    void setModels();
    void storeCreationSettings();

    QList<TavviJob> exports() const;
    std::optional<TavviJob> selectedExport() const;
    void selectExport(const TavviJob &job);
    QList<TavviJob> audioTracks() const;
    std::optional<TavviJob> audioTrack() const;

    ContentReportTarget reportTarget(const TavviJob &job) const;
    bool isHidden(const TavviJob &job) const;
    bool reportsLoading() const;
    // A text of the document ("script", "character", "scene", "shot", "caption") as a report
    // target, for the version of the project last loaded or saved.
    ContentReportTarget textTarget(const QString &kind,
                                   const Json &value,
                                   const std::optional<QString> &sourceJobId = {}) const;
    bool textHidden(const QString &kind,
                    const Json &value,
                    const std::optional<QString> &sourceJobId = {}) const;

    // Edits of the current episode.
    bool blocked() const;
    // Edits of what every episode shares.
    bool sharedBlocked() const;
    // Switching episode, version or desktop section.
    bool navigationBlocked() const;
    // Whether a tool page may apply an edit now.
    bool canAuthor() const;

    // The stage decks, the action bar, the sheet and the desktop sections. A deck's chosen
    // card is kept under its memory key; its view key names its scroll memory.
    using ShotGroupEditor = std::function<QCoro::Task<std::optional<Json>>(Json group)>;
    QString memoryKey() const;
    QString deckKey() const;
    QStringList cardLabels() const;
    int cardIndex() const;
    bool selectionCard() const;
    void cardChanged(int index);
    void crossStep(int step);
    void selectDesktopSection(TavviDesktopSection section,
                              std::optional<int> stage = {},
                              std::optional<int> scriptCard = {});
    void setTasksOpen(bool open);
    // Positions in the document list of the asset tab's entries ("characters", "scenes" or
    // "creatures"), and the list they are in.
    QList<int> assetIndices(const QString &kind) const;
    static QString assetStorageKind(const QString &kind);
    QString shotStatusLabel(const Json &shot, const QString &kind) const;
    // The filled action button's rule: never enabled while blocked or loading.
    bool buttonEnabled(bool enabled) const;
    TavviWorkspaceAction mainAction() const;
    // Starts the action of the bar's main button; not awaited.
    void runAction(TavviWorkspaceAction::Kind kind);
    // The progress line of the storyboard and video headers, none in other stages.
    std::optional<QString> headerProgress() const;
    bool saveEnabled() const;
    // Starts the save as the page's one operation; not awaited.
    void startSave();
    bool workflowEnabled() const;
    // The step-by-step production's "workflow" input.
    Json workflowInput() const;
    void startWorkflow();
    void openCreationSettings();
    // Each shot id with the shot as its current video was made, else as the draft holds it.
    QHash<qint64, Json> transitionVideoShots() const;
    TavviDesktopWorkspaceModel desktopWorkspace() const;
    QString episodeName(const Json &episode) const;
    void openDesktopEpisode(qint64 number, std::optional<int> stage);
    void addEpisode();
    void setScriptEditorOpen(bool open);
    // Writes the full-screen editor's text into the draft while the scope holds.
    void writeScript(const QString &text);
    void writeEpisodeTitle(const QString &title);
    void setShotGroupEditor(ShotGroupEditor editor);
    QCoro::Task<> editShotGroup(Json shot);

    // Step-by-step production of the current episode version: the jobs of the first
    // production in the job list, the job its commands name, and what it waits for.
    QList<TavviJob> workflowJobs() const;
    std::optional<TavviJob> workflowControlJob() const;
    bool workflowPaused() const;
    // "images" or "videos" at a review stop.
    std::optional<QString> workflowReviewStage() const;
    std::optional<QString> workflowProgress() const;
    // Pauses or continues the production, approves its review stop, or with cancel ends it,
    // after the user confirmed where a question is due.
    QCoro::Task<> controlWorkflow(bool cancel = false);
    // action is "cancel-queued", "close-uncertain" or "retry-subtitles"; a refresh follows.
    QCoro::Task<> controlJob(TavviJob job, QString action);
    // Restores or, with the user's leave, closes a script analysis that needs reconciliation.
    QCoro::Task<> recoverStory(TavviJob job);

    // A storyboard shot with the media jobs shown for it, as a report target.
    ContentReportTarget shotTarget(const Json &shot, const QList<TavviJob> &jobs = {}) const;
    bool shotReported(const Json &shot) const;
    // Reports the shot with its jobs; once reported, the shot is cleared and the project saved.
    QCoro::Task<> reportShot(Json shot, QList<TavviJob> jobs);
    // Empties the shot, hides its former jobs, opens the storyboard and saves.
    QCoro::Task<> clearReportedShot(qint64 id);
    // For a shot card that finds its shot reported but not cleared: clears it after the
    // current event, when the workspace is idle then.
    void clearReportedShotLater(const Json &shot);

    // Episodes and production versions. A switch saves the document (only locally in a
    // read-only session) and then resets every per-episode selection.
    using EpisodeChange = TavviEpisodeChange;
    QString episodeLabel(const Json &episode) const;
    // None with add for a new episode.
    QCoro::Task<> changeEpisode(std::optional<qint64> number, EpisodeChange change = {});
    // None creates a new version; always asks first.
    QCoro::Task<> changeVersion(std::optional<QString> id);
    // The poster bytes of a job, fetched once and shared while cached.
    SharedTask<QByteArray> poster(const QString &jobId);
    // After a field's edit: the selection follows and the page redraws.
    void fieldEdited();

    // The script stage: imports, book results, the script tools and the creation settings.
    // Takes an imported script for the current episode while the page shows the state.
    void importScript(const QString &text);
    // Takes the book editor's document while a tool page may author.
    void applyBook(Json document);
    // After the script tools changed the draft in place.
    void scriptToolsChanged();
    // A model of kind ("chat", "image" or "video") chosen on the creation settings card; the
    // resolution and the subtitles switch are the shot and export stages' own.
    void chooseModel(const QString &kind, const QString &name);
    // The characters, scenes and creatures stage. storage is "characters" or "scenes"; the
    // edits that fields make leave the update to the field.
    using RelationshipsEditor = std::function<QCoro::Task<std::optional<Json>>()>;
    static constexpr int kAssetLimit = 100;
    bool assetAddEnabled() const;
    // Appends a blank asset to the current tab's list and shows its card.
    void addAsset();
    // The asset at position of storage, null when there is none.
    const Json &asset(const QString &storage, int position) const;
    // Identifies the chosen asset card: its list, position and asset id.
    QString assetCardKey() const;
    void renameAsset(const QString &storage, int position, const QString &name);
    void setAssetGender(const QString &storage, int position, const QString &gender);
    void setAssetDetails(const QString &storage, int position, const Json &patch);
    // The job that still shows the asset as it stands, none when no job does.
    std::optional<TavviJob> assetReference(const QString &storage, const Json &asset) const;
    void setReferenceModel(const QString &model);
    // Submits the reference image job of the asset; not awaited.
    void generateReference(const QString &storage, int position);
    // Refused with a toast while a shot of any episode uses the asset.
    void deleteAsset(const QString &storage, int position);
    void setRelationshipsEditor(RelationshipsEditor editor);
    QCoro::Task<> editRelationships();
    // Adopts a character look after the user confirmed it: saves, adopts and reloads.
    QCoro::Task<> adoptLook(QString jobId);
    // Storyboard, video and export stages: shots, takes, batches, exports and transitions.
    using Previewer = std::function<QCoro::Task<>(TavviJob job)>;
    using PageOpener = std::function<QCoro::Task<>()>;
    void setPreviewer(Previewer previewer);
    void setDeliveryOpener(PageOpener opener);
    // Opens the media page of a job, unless it is hidden or the account scope changed.
    QCoro::Task<> preview(TavviJob job);
    // The valid takes of a shot that are not hidden, in job order, whatever was chosen.
    QList<TavviJob> shotTakes(const Json &shot, const QString &kind) const;
    // Two takes or more; one take too while the choice names a job that is no take.
    bool takePickerShown(const Json &shot, const QString &kind) const;
    void chooseTake(const TavviJob &take);
    bool shotHasReset(const Json &shot) const;
    bool addShotEnabled() const;
    void addShot();
    // step -1 moves the shot up, 1 down.
    void moveShot(qint64 id, int step);
    void deleteShot(qint64 id);
    // Writes value under key of the shot in place, without a redraw (a text field's edit).
    void writeShot(qint64 id, const QString &key, Json value);
    // writeShot, then with sync the selection follows; the page redraws.
    void editShot(qint64 id, const QString &key, Json value, bool sync);
    // Adds the character to the shot's cast, or takes its first entry out when it is there.
    void toggleShotCharacter(qint64 id, const QString &asset);
    std::optional<Json> shotById(qint64 id) const;
    // The shots a batch of kind generates, in list order.
    QList<qint64> batchShots(const QString &kind) const;
    QString batchStatus(const QString &kind) const;
    void startBatch(const QString &kind);
    // The generation settings' model of kind ("image" or "video") and the resolution; each
    // is stored into the document's settings.
    void chooseStageModel(const QString &kind, const QString &name);
    void chooseResolution(const QString &resolution);
    // The resolutions the chosen video model offers, "720p" alone without one.
    QStringList videoResolutions() const;
    // The export in view exists and still matches the shots and their context.
    bool currentExport() const;
    // "<local time> · <type>" of an export in the versions select.
    QString exportLabel(const TavviJob &job) const;
    QCoro::Task<> changeExport(QString id);
    void setExportShot(qint64 id, bool chosen);
    void setAutoSubtitles(bool on);
    void setReexportOpen(bool open);
    Json exportJunctions() const;
    // The suggestion for the junction from one shot to the next, from the shots as their
    // videos were made.
    Json junctionSuggestion(qint64 from, qint64 to) const;
    // mode "auto" drops the pair's override.
    void setJunctionMode(qint64 from, qint64 to, const QString &mode);
    void setJunctionDuration(qint64 from, qint64 to, double seconds);
    void resetJunctions();
    QCoro::Task<> openDelivery();
    // Changes whenever what the stage cards show beyond the draft changes: the locks, the
    // jobs and what of them is hidden, the export choices, and the cast and place of a shot.
    QString cardSignature() const;

    // The image library of an asset card: its service, its identity ("library", organisation,
    // project, asset id) and its inputs. Its patches apply only while canAuthor() holds.
    TavviAuthoringService libraryAuthoring() const;
    QString libraryKey(const QString &storage, int position) const;
    TavviLibraryInputs libraryInputs(const QString &storage, int position);
    void applyLibraryPatch(const QString &storage, const QString &assetId, const Json &patch);

    // The material import and the writing assistant. The page shows each tool page through
    // its opener, which completes when the tool page closes; the inputs come without the
    // authoring client, which the tool page owns.
    using ImportOpener = std::function<QCoro::Task<>(TavviImportPageState::Inputs inputs)>;
    using AssistantOpener = std::function<QCoro::Task<>(TavviAssistantPageState::Inputs inputs)>;
    void setImportOpener(ImportOpener opener);
    void setAssistantOpener(AssistantOpener opener);
    // Saves pending edits, then opens the import page, only over a saved project.
    QCoro::Task<> importMaterials();
    // Merges an import result into the draft and saves it at once; a repeated result does
    // nothing. Fails with the text the import page shows, the workspace left unchanged.
    QCoro::Task<> applyImportResult(Json result);
    // Opens the assistant over a copy of the draft as it is now, unsaved edits included.
    QCoro::Task<> assistant();
    // Applies an answer to its target in the draft, without saving. Fails with the text the
    // assistant page shows, the draft left unchanged.
    QCoro::Task<> applyAssistantResponse(Json target, QString text);
    // The character tools of a character's card, given the jobs that are not hidden. Their
    // details patches apply unless the shared settings are locked.
    TavviCharacterToolsInputs characterToolsInputs(const QString &storage, int position);
    // The tools' state for the character's id ("character-tools:" and the asset id), given the
    // inputs of now. It lives while a card shows it, so a card built again for the same
    // character keeps the selected costume, the ticked references and the thumbnails.
    std::shared_ptr<TavviCharacterToolsState> characterTools(const QString &storage, int position);
    void applyCharacterPatch(const QString &storage, const QString &assetId, const Json &patch);
    // The task history: the jobs its episode filter and version switch keep, in job order;
    // pages of 30, and the page shown, which clamps the stored page (the stored value stays).
    static constexpr int kTaskPageSize = 30;
    struct TaskPage
    {
        QList<TavviJob> jobs;
        int shown = 0;
        int count = 1;
    };
    QList<TavviJob> taskMatches() const;
    // The page shown, worked out from one pass over the jobs.
    TaskPage taskPage() const;
    int taskPageCount() const { return taskPage().count; }
    int taskPageShown() const { return taskPage().shown; }
    QList<TavviJob> taskPageJobs() const { return taskPage().jobs; }
    // A succeeded job whose result a shot reset or a report hides.
    bool taskHidden(const TavviJob &job) const;
    // Each goes back to the first page.
    void setTaskEpisode(std::optional<qint64> episode);
    void setTaskAllVersions(bool all);
    void setTaskPage(int page);
    // Speech and the final audio track. The chosen speech model, none when the session
    // no longer lists it.
    std::optional<TavviModel> speechModel() const;
    QString speechKey() const;
    bool speechOpen() const;
    void setSpeechOpen(bool open);
    void chooseSpeechModel(const QString &name);
    // Field edits: written in place, the field asks for the redraw.
    void writeAudioVoice(const QString &voice);
    void writeSpeechText(const QString &text);
    bool speechEnabled() const;
    // Submits the speech job; not awaited.
    void generateSpeech();
    void chooseAudioTrack(const QString &id);
    void setAudioMix(bool on);

    // Subtitles and captions: the list passes every rule, a caption of it is reported.
    bool validCaptions() const;
    bool reportedCaptions() const;
    // field is "start" or "end"; text that does not read as a C-locale number holds none.
    void writeCaptionTime(int position, const QString &field, const QString &text);
    void writeCaptionText(int position, const QString &text);
    void removeCaption(int position);
    // Submits the transcription of the export in view; not awaited.
    void transcribe();

Q_SIGNALS:
    void changed();
    // The user may leave: the page closes after the next frame.
    void leaveAccepted();

private:
    struct Fetched;

    static std::optional<qint64> shotId(const Json &shot);
    bool current() const { return m_shown && validScope(); }
    void followReports(ReportedContentController *reports);
    bool reported(const TavviJob &job) const;
    bool inEpisode(const TavviJob &job, qint64 episode, const QString &version) const;
    void applyRefresh(const RefreshFlags &flags, Fetched fetched);
    void authChanged();
    void lifecycleChanged(AppLifecycle::State state);
    void replaceCaptions(const Json &captions);
    QString errorText(const std::exception_ptr &failure) const;
    std::optional<QString> submitModel(const QString &kind, const Json &extra) const;
    bool
    submitTargetsReady(const QString &kind, std::optional<qint64> shot, const Json &extra) const;
    QString submitText(const QString &kind, const Json &body, const Json &extra) const;
    bool submitHidesContent(const QString &kind,
                            std::optional<qint64> shot,
                            const Json &body,
                            const Json &extra) const;
    std::optional<Json> assetById(const char *list, const QString &id) const;
    // Takes a switched project in one update; resetShot for an episode switch.
    void applySwitch(TavviProject saved, Json draft, int stage, bool resetShot);

    // Puts returned first in the job list, dropping the earlier entries with their ids.
    void mergeJobs(const QList<TavviJob> &returned);
    // Awaits a command's answer and merges the jobs it returns.
    QCoro::Task<> takeReturnedJobs(QCoro::Task<QList<TavviJob>> sending);
    bool workflowMediaHidden(const QList<TavviJob> &workflow) const;
    bool shotClearable(qint64 id) const;

    // Storyboard, video and export stages.
    std::optional<int> shotPosition(qint64 id) const;
    Json transitionOverrides() const;
    // False when an export of the chosen shots is refused before the question.
    bool exportReady() const;
    void addExportFields(Json &body) const;
    QString exportText(const Json &body) const;

    TavviService &m_service;
    QPointer<ReportedContentController> m_reports;
    AppLifecycle &m_lifecycle;
    AppClock &m_clock;
    TavviWorkspaceUi &m_ui;
    const AppStrings *m_strings;

    TavviProject m_project;
    TavviSession m_session;
    Json m_draft;
    // The account the page was opened for, recorded at start.
    TavviScopeWatch m_scope;
    quint64 m_draftGeneration = 0;
    // Replacements of the project that no refresh made; a refresh whose fetch started
    // before one drops the project it fetched.
    quint64 m_projectReplacements = 0;
    TavviWorkspaceNavigation m_navigation;
    TavviWorkspaceMedia m_media;
    TavviModelSettings m_models;
    QList<TavviJob> m_jobs;

    bool m_loading = false;
    bool m_busy = false;
    bool m_reporting = false;
    bool m_scopeChanged = false;
    bool m_leaving = false;
    bool m_foreground = true;
    bool m_shown = true;
    std::exception_ptr m_error;
    AppClock::Timer m_pollTimer;
    ShotGroupEditor m_shotGroupEditor;
    // Storyboard, video and export stages.
    Previewer m_previewer;
    PageOpener m_deliveryOpener;
    TaskOwner m_tasks;

    // The characters, scenes and creatures stage.
    Json *editAsset(const QString &storage, int position);
    bool assetInUse(const QString &storage, const QString &id) const;
    RelationshipsEditor m_relationshipsEditor;

    // The material import and the writing assistant.
    Json appliedAnswer(const Json &target, const QString &text) const;
    QString importToast(const Json &result, const Json &skippedOnSave) const;
    ImportOpener m_importOpener;
    AssistantOpener m_assistantOpener;
    // The asset cards' tools. The position of the asset with assetId in storage, none when it
    // is gone: a tool's asset may move in its list after the tool was given its inputs.
    std::optional<int> assetPosition(const QString &storage, const QString &assetId) const;
    QHash<QString, std::weak_ptr<TavviCharacterToolsState>> m_characterTools;
};
