#pragma once

#include "features/studio/shared/studio_canvas_template.h"
#include "features/studio/shared/studio_workspace.h"
#include "features/studio/studio_account_scope.h"
#include "features/studio/studio_created_item.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppException;
class AppStrings;
class AuthSessionController;
class StudioService;

// The state of the studio home: the workspace of the signed-in account's current
// organisation, its load with the serial and the scopes it ran for, creation and deletion.
// The workspace is replaced, never edited: each load, creation and deletion makes a new object,
// which is how the recent creations know to start again. Dialogs and pushed pages come
// through the functions the page sets.
class StudioPageState : public QObject
{
    Q_OBJECT

public:
    using Workspace = std::shared_ptr<const StudioWorkspace>;

    struct Confirmation
    {
        QString title;
        QString message;
        bool confirmEnabled = true;
    };

    struct Dialogs
    {
        // True only when the user confirmed.
        std::function<QCoro::Task<bool>(Confirmation)> confirm;
        // The chosen template, or none when the sheet was closed.
        std::function<QCoro::Task<std::optional<StudioCanvasTemplate>>()> chooseTemplate;
        // The creation dialog, for a project without a template; it creates through
        // create() and yields its item, or none when cancelled.
        std::function<QCoro::Task<std::optional<StudioCreatedItem>>(
            std::optional<StudioCanvasTemplate>)>
            creation;
        // Push the workspace pages and the short-drama page; each completes when it closes.
        std::function<QCoro::Task<>(StudioProject)> openProject;
        std::function<QCoro::Task<>(StudioCanvas)> openCanvas;
        std::function<QCoro::Task<>()> openTavvi;
        std::function<void(QString)> showError;
    };

    StudioPageState(AuthSessionController &session,
                    StudioService &studio,
                    QObject *parent = nullptr);
    ~StudioPageState() override;

    void setDialogs(Dialogs dialogs);
    void setStrings(const AppStrings &strings);
    // Follows the session and loads when a user is signed in.
    void start();

    StudioService &studio() const { return m_studio; }
    const Workspace &workspace() const { return m_workspace; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<StudioAccountScope> &loadedScope() const { return m_loadedScope; }
    const std::optional<StudioAccountScope> &loadingScope() const { return m_loadingScope; }
    qint64 loadSerial() const { return m_loadSerial; }
    bool signedIn() const;
    StudioAccountScope scope() const;
    // "zh" or "en", by the table in force.
    QString languageCode() const;

    QCoro::Task<> load();
    // The workspace after a load: the recent creations' refresh.
    QCoro::Task<Workspace> reload();
    QString friendlyError(const AppException &failure) const;

    QCoro::Task<> chooseCanvasTemplate();
    QCoro::Task<> showCreationDialog(std::optional<StudioCanvasTemplate> canvasTemplate);
    // What the creation dialog's submit sends: the item, placed first in the shown
    // workspace unless the account changed meanwhile. Failures propagate to the dialog.
    QCoro::Task<StudioCreatedItem> create(std::optional<StudioCanvasTemplate> canvasTemplate,
                                          QString title);
    QCoro::Task<> openProject(StudioProject project);
    QCoro::Task<> openCanvas(StudioCanvas canvas);
    QCoro::Task<> openTavvi();
    QCoro::Task<bool> confirmCanvasDeletion(StudioCanvas canvas);
    QCoro::Task<bool> confirmProjectDeletion(StudioProject project);

Q_SIGNALS:
    void changed();

private:
    void handleSessionChange();
    void prependProject(const StudioProject &project);
    void prependCanvas(const StudioCanvas &canvas);
    void showError(const QString &message);

    AuthSessionController &m_session;
    StudioService &m_studio;
    const AppStrings *m_strings = nullptr;
    Dialogs m_dialogs;
    Workspace m_workspace;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<StudioAccountScope> m_loadedScope;
    std::optional<StudioAccountScope> m_loadingScope;
    qint64 m_loadSerial = 0;
    bool m_started = false;
    TaskOwner m_tasks;
};
