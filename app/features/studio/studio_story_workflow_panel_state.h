#pragma once

#include "features/studio/shared/studio_project.h"
#include "features/studio/shared/studio_write_method.h"
#include "features/studio/studio_assets_stage.h"
#include "features/studio/studio_edit_field.h"
#include "features/studio/studio_film_stage.h"
#include "features/studio/studio_storyboard_stage.h"

#include "core/app_clock.h"
#include "core/json.h"
#include "core/reporting/content_report_target.h"
#include "core/task_owner.h"
#include "platform/controls/select_gallery_image.h"
#include "platform/file_dialogs.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <span>

class AppException;

// Path segments as a list, built outside the coroutines: GCC 12 cannot keep a braced list
// alive across a coroutine's suspension.
template <typename... Segments> QStringList studioSegments(const Segments &...segments)
{
    QStringList list;
    (list.append(segments), ...);
    return list;
}
class StudioWorkflowService;

// What the story page gives the workflow panel. The file dialogs and the clock are inputs so
// that tests answer them.
struct StudioStoryWorkflowPanelInputs
{
    StudioProject project;
    // "assets", "storyboard"; anything else is the film stage.
    QString stage;
    StudioWorkflowService *service = nullptr;
    std::function<void(bool busy)> onBusyChanged;
    std::function<void(bool unsaved)> onUnsavedChanged;
    // None hides the continue button.
    std::function<void()> onContinue;
    AppClock *clock = &AppClock::system();
    std::function<QCoro::Task<std::optional<QString>>(QWidget *, FileDialogOptions)> saveFile =
        FileDialogs::saveFile;
    std::function<QCoro::Task<std::optional<QString>>(QWidget *, FileDialogOptions)> openFile =
        FileDialogs::openFile;
    // None picks from the platform's gallery.
    ImageSelector imageSelector;
};

// The state of the server-driven panel of the story's later stages: the stage's resources as
// plain JSON, a 3 s poll while the server works or a write awaits its confirming reload, and
// every user action run once at a time, ending with a quiet reload. Only the newest load may
// change anything (loadGeneration).
class StudioStoryWorkflowPanelState : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPollDelay{3000};

    using Action = std::function<QCoro::Task<>()>;
    using Editor = std::function<QCoro::Task<std::optional<Json>>(QString title,
                                                                  Json value,
                                                                  std::span<const StudioEditField>,
                                                                  std::span<const StudioEditRows>)>;

    explicit StudioStoryWorkflowPanelState(StudioStoryWorkflowPanelInputs inputs,
                                           QObject *parent = nullptr);
    ~StudioStoryWorkflowPanelState() override;

    // The widget that opens the record editor and the file dialogs, and whose language the
    // messages take.
    void setContext(QWidget *context, Editor editor);
    void start();
    // A new record of the same project and stage only updates; another id or stage reloads.
    void update(const StudioProject &project, const QString &stage);

    const StudioStoryWorkflowPanelInputs &inputs() const { return m_inputs; }
    const StudioProject &project() const { return m_inputs.project; }
    const QString &stage() const { return m_inputs.stage; }
    bool isFilm() const { return m_inputs.stage != u"assets" && m_inputs.stage != u"storyboard"; }
    QWidget *context() const { return m_context; }
    TaskOwner::Guard guard() const { return m_tasks.guard(); }
    StudioFilmStage &film() { return m_film; }

    QStringList path(const QStringList &segments) const;
    QCoro::Task<Json> read(QStringList segments, std::optional<Json> query = std::nullopt);
    QCoro::Task<QByteArray> readBytes(QStringList segments,
                                      std::optional<Json> query = std::nullopt);
    QCoro::Task<Json> write(QStringList segments,
                            Json data = Json::object(),
                            StudioWriteMethod method = StudioWriteMethod::post);

    QCoro::Task<> load(bool quiet = false);
    void schedule();
    QCoro::Task<> run(Action action);
    QCoro::Task<std::optional<Json>> edit(QString title,
                                          Json value,
                                          std::span<const StudioEditField> fields,
                                          std::span<const StudioEditRows> rows = {});
    QString message(const std::exception &failure) const;
    QString status(const Json &value) const;
    ContentReportTarget reportTarget(const QString &sectionTitle) const;

    // Film: replaces the track whose "trackKey" is key by change applied to a copy of it.
    void updateTrack(const Json &key, const std::function<void(Json &track)> &change);
    void setTimelineClean();
    void setError(std::optional<QString> error);

    const Json &workspace() const { return m_workspace; }
    const Json &production() const { return m_production; }
    const Json &visual() const { return m_visual; }
    const Json &stylePreview() const { return m_stylePreview; }
    const QHash<QString, Json> &candidates() const { return m_candidates; }
    const QList<Json> &voices() const { return m_voices; }
    const QList<Json> &missingAssets() const { return m_missingAssets; }
    const std::optional<Json> &timeline() const { return m_timeline; }
    const std::optional<Json> &document() const { return m_document; }
    const std::optional<QString> &error() const { return m_error; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool editing() const { return m_editing; }
    bool timelineDirty() const { return m_timelineDirty; }
    bool refreshPending() const { return m_refreshPending; }
    bool pollArmed() const { return m_pollTimer.isActive(); }
    quint64 loadGeneration() const { return m_loadGeneration; }

    // Storyboard: the stage's operations, the last preflight (empty for none), the last loaded
    // video models and the chosen model ("" for automatic).
    StudioStoryboardStage &storyboard() { return m_storyboard; }
    const Json &preflight() const { return m_preflight; }
    void setPreflight(Json preflight);
    const QList<Json> &videoModels() const { return m_videoModels; }
    void setVideoModels(QList<Json> models);
    const QString &requestedModelName() const { return m_requestedModelName; }
    void setRequestedModelName(QString name);

    // Assets: the stage's operations; a removal leaves the reload pending as a write does, and
    // a requested style preview shows at once.
    StudioAssetsStage &assets() { return m_assets; }
    void markRefreshPending();
    void setStylePreview(Json preview);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadStage(quint64 generation, TaskOwner::Guard guard);
    QCoro::Task<> loadAssets(quint64 generation, TaskOwner::Guard guard);
    QCoro::Task<> loadStoryboard(quint64 generation, TaskOwner::Guard guard);
    QCoro::Task<> loadFilm(quint64 generation, TaskOwner::Guard guard);
    bool watchedActive() const;
    StudioWorkflowTexts texts() const;
    void tellBusy(bool busy) const;

    StudioStoryWorkflowPanelInputs m_inputs;
    QPointer<QWidget> m_context;
    Editor m_editor;
    Json m_workspace = Json::object();
    Json m_production = Json::object();
    Json m_visual = Json::object();
    Json m_stylePreview = Json::object();
    QHash<QString, Json> m_candidates;
    QList<Json> m_voices;
    QList<Json> m_missingAssets;
    std::optional<Json> m_timeline;
    std::optional<Json> m_document;
    Json m_preflight = Json::object();
    std::optional<QString> m_error;
    bool m_loading = true;
    bool m_busy = false;
    bool m_editing = false;
    bool m_timelineDirty = false;
    bool m_refreshPending = false;
    quint64 m_loadGeneration = 0;
    AppClock::Timer m_pollTimer;
    StudioFilmStage m_film{*this};
    TaskOwner m_tasks;
    QList<Json> m_videoModels;
    QString m_requestedModelName;
    StudioStoryboardStage m_storyboard{*this};
    StudioAssetsStage m_assets{*this};
};
