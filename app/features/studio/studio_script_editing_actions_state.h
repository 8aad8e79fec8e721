#pragma once

#include "features/studio/studio_edit_field.h"

#include "core/json.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <span>

class StudioWorkflowService;

// What the Script stage gives its editing actions. The record editor and the scene list are
// inputs so that tests answer them.
struct StudioScriptEditingActionsInputs
{
    using Editor =
        std::function<QCoro::Task<std::optional<Json>>(QWidget *context,
                                                       std::span<const StudioEditField> fields,
                                                       Json initial,
                                                       QString title,
                                                       std::span<const StudioEditRows> rows)>;
    // Completes with the chosen scene's "id" (empty when it is not a text), or none.
    using SceneChooser =
        std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QList<Json> scenes)>;

    QString projectId;
    StudioWorkflowService *service = nullptr;
    // Awaited after every action that ended without failure, a cancelled one included.
    std::function<QCoro::Task<>()> onChanged;
    std::function<void(bool busy)> onBusy;
    // None hides "Generate a new direction".
    std::optional<QString> baseCandidateId;
    // The story model chosen on the page.
    std::optional<QString> model;
    Editor editor;
    SceneChooser chooseScene;
};

// The direct edits of a story's adopted texts: its plan and full story as revision heads, one
// scene of the script (optionally revised by the AI first) and a new direction from the
// suggested candidate. Each action reads the story workspace afresh, so its expected head is
// the one read at its start; one action runs at a time.
class StudioScriptEditingActionsState : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<QCoro::Task<>()>;

    // Editor and chooseScene default to the studio's record editor and scene list.
    explicit StudioScriptEditingActionsState(StudioScriptEditingActionsInputs inputs,
                                             QObject *parent = nullptr);

    // The widget that opens the dialogs and whose language the texts take.
    void setContext(QWidget *context) { m_context = context; }
    void update(std::optional<QString> baseCandidateId, std::optional<QString> model);

    const StudioScriptEditingActionsInputs &inputs() const { return m_inputs; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }

    QCoro::Task<> run(Action action);
    QCoro::Task<> editPlan();
    QCoro::Task<> editFullStory();
    QCoro::Task<> editScenes(bool ai = false);
    QCoro::Task<> generateDirection();

    QStringList path(const QStringList &segments) const;

    static std::span<const StudioEditField> planFields();
    static std::span<const StudioEditRows> planRows();
    static std::span<const StudioEditField> fullStoryFields();
    static std::span<const StudioEditField> sceneFields();
    static std::span<const StudioEditRows> sceneRows();
    static std::span<const StudioEditField> instructionFields();
    static std::span<const StudioEditField> directionFields();
    // The scenes for editing: each copied with "targetDurationSeconds", its "targetDurationMs"
    // in seconds as a real, or 0 when that is not a number.
    static QList<Json> editableScenes(const Json &workspace);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<Json> load();
    QCoro::Task<> editRevision(QString revisionType,
                               std::span<const StudioEditField> fields,
                               std::span<const StudioEditRows> rows,
                               StudioTextRow title);
    QCoro::Task<std::optional<QString>> storyModel();
    QString text(StudioTextRow row) const;
    void tellBusy(bool busy) const;

    StudioScriptEditingActionsInputs m_inputs;
    QPointer<QWidget> m_context;
    bool m_busy = false;
    std::optional<QString> m_error;
    TaskOwner m_tasks;
};
