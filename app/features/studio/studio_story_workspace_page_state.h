#pragma once

#include "features/studio/shared/studio_project.h"
#include "features/studio/shared/studio_story_candidate.h"
#include "features/studio/shared/studio_story_workspace.h"
#include "features/studio/shared/studio_workflow_service.h"

#include "core/app_clock.h"
#include "core/reporting/content_report_target.h"
#include "core/task_owner.h"
#include "platform/file_dialogs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class AppStrings;
class StudioService;

// The four stages in their order; the name of each is its key on the server.
enum class StudioStoryStage { script, assets, storyboard, film };
// The sections of the Script stage.
enum class StudioScriptSection { input, plan, scenes };

// The story workspace of one project: the stage remembered on the server, the Script stage's
// story workspace and form, the poll of a running generation job and the one busy flag that
// the page, the workflow panel and the script actions share. Dialogs and the file picker come
// through the functions the page sets, so tests answer them.
class StudioStoryWorkspacePageState : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPollDelay{2000};
    // The creative description counts UTF-16 code units, as the service does.
    static constexpr int kSourceTextLimit = 20000;
    static constexpr qint64 kUploadLimit = 10485760;
    static constexpr qint64 kMaxDurationSeconds = 7200;

    struct ModelChoice
    {
        QString label;
        QString name;
    };

    struct Dialogs
    {
        // True only when the user chose "Discard".
        std::function<QCoro::Task<bool>()> confirmDiscard;
        // The chosen entry's name, or none when closed.
        std::function<QCoro::Task<std::optional<QString>>(QList<ModelChoice>)> chooseStoryModel;
        // One chosen file's path, or none.
        std::function<QCoro::Task<std::optional<QString>>(FileDialogOptions)> openFile;
        std::function<void()> close;
    };

    StudioStoryWorkspacePageState(StudioProject project,
                                  StudioService &service,
                                  AppClock &clock = AppClock::system(),
                                  QObject *parent = nullptr);
    ~StudioStoryWorkspacePageState() override;

    void setDialogs(Dialogs dialogs);
    void setStrings(const AppStrings &strings) { m_strings = &strings; }
    void start();

    static StudioStoryStage stageFromKey(const QString &key);
    static QString stageKey(StudioStoryStage stage);
    static QString substageKey(StudioStoryStage stage);

    const StudioProject &project() const { return m_project; }
    StudioStoryStage stage() const { return m_stage; }
    StudioScriptSection scriptSection() const { return m_scriptSection; }
    const std::optional<StudioStoryWorkspace> &workspace() const { return m_workspace; }
    StudioWorkflowService &workflow() { return m_workflow; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    const std::optional<QString> &error() const { return m_error; }
    bool pollArmed() const { return m_pollTimer.isActive(); }
    // No question needed: not busy and nothing unsaved.
    bool allowsPop() const { return !m_busy && !m_hasUnsavedChanges; }

    QCoro::Task<> reload();
    QCoro::Task<> selectStage(StudioStoryStage stage);
    QCoro::Task<> loadStoryWithoutSpinner();
    QCoro::Task<bool> confirmDiscard();
    // A leave that the route held back: asks about unsaved changes, then closes.
    QCoro::Task<> confirmLeave();
    void applyStoryWorkspace(StudioStoryWorkspace workspace);
    void schedulePoll(QString jobId);
    QCoro::Task<> pollJob(QString jobId);
    // The failure's own message for a service failure, else the generic text.
    QString message(std::exception_ptr failure) const;
    ContentReportTarget reportTarget() const;

    // Reports of the workflow panel and the script actions.
    void setBusy(bool busy);
    void setUnsavedChanges(bool unsaved);

    // The Script stage's form and operations.
    const QString &sourceText() const { return m_sourceText; }
    const QString &durationText() const { return m_durationText; }
    const QString &audienceText() const { return m_audienceText; }
    const QString &genreText() const { return m_genreText; }
    const QString &sourceType() const { return m_sourceType; }
    const QString &aspectRatio() const { return m_aspectRatio; }
    const QString &videoResolution() const { return m_videoResolution; }
    const QString &contentLocale() const { return m_contentLocale; }
    const std::optional<QString> &storyModel() const { return m_storyModel; }
    bool jobActive() const;
    // The suggested candidate's plan, else the "story.plan" head's content; none without.
    std::optional<Json> storyPlan() const;

    void setScriptSection(StudioScriptSection section);
    void setSourceText(const QString &text) { m_sourceText = text; }
    void setDurationText(const QString &text) { m_durationText = text; }
    void setAudienceText(const QString &text) { m_audienceText = text; }
    void setGenreText(const QString &text) { m_genreText = text; }
    void setSourceType(const QString &value);
    void setAspectRatio(const QString &value);
    void setVideoResolution(const QString &value);
    void setContentLocale(const QString &value);

    QCoro::Task<> generateStory();
    QCoro::Task<> adoptCandidate(StudioStoryCandidate candidate);
    QCoro::Task<> chooseStoryModel();
    QCoro::Task<> uploadSource();

Q_SIGNALS:
    void changed();
    // The state wrote into the form's texts (filled from the server, or an upload's text).
    void formChanged();

private:
    QCoro::Task<> loadStageData(StudioStoryStage stage);
    void fillForm(const StudioStoryWorkspace &workspace);

    StudioProject m_project;
    StudioService &m_service;
    StudioWorkflowService m_workflow;
    AppClock &m_clock;
    const AppStrings *m_strings;
    Dialogs m_dialogs;
    StudioStoryStage m_stage = StudioStoryStage::script;
    StudioScriptSection m_scriptSection = StudioScriptSection::input;
    std::optional<StudioStoryWorkspace> m_workspace;
    AppClock::Timer m_pollTimer;
    bool m_loading = true;
    bool m_busy = false;
    bool m_hasUnsavedChanges = false;
    bool m_inputFilled = false;
    std::optional<QString> m_error;
    QString m_sourceText;
    QString m_durationText;
    QString m_audienceText;
    QString m_genreText;
    std::optional<QString> m_storyModel;
    QString m_sourceType = QStringLiteral("auto");
    QString m_aspectRatio = QStringLiteral("16:9");
    QString m_videoResolution = QStringLiteral("720P");
    QString m_contentLocale = QStringLiteral("auto");
    TaskOwner m_tasks;
};
