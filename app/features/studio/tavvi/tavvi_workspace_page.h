#pragma once

#include "features/studio/desktop/tavvi_desktop_workflow.h"
#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_session.h"

#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_route.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>

class AppStrings;
class AuthSessionController;
class ReportedContentController;
class CountedTextField;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class StudioDesktopSaveShortcut;
class TavviDesktopEpisodes;
class TavviDesktopWorkspace;
class TavviScrollMemory;
class TavviService;
class TavviTaskHistory;
class TavviWorkspacePageState;
class TavviWorkspacePageUi;

// The production workspace of one short-drama project: the title bar's commands, the desktop
// layout of sections, steps, materials and episodes around the current stage's deck, the
// full-screen script editor, and only the changed-account notice once the account or the
// organisation changed. Leaving with unsaved work asks first.
class TavviWorkspacePage : public PageScaffold
{
    Q_OBJECT

public:
    TavviWorkspacePage(TavviProject project,
                       TavviSession session,
                       std::shared_ptr<TavviService> service,
                       AuthSessionController &auth,
                       QWidget *parent = nullptr);
    ~TavviWorkspacePage() override;

    // Pushes the workspace on context's navigator; completes when it is closed.
    static QCoro::Task<> open(QWidget *context,
                              TavviProject project,
                              TavviSession session,
                              std::shared_ptr<TavviService> service,
                              AuthSessionController &auth);
    // The page's route: a back request that may not leave at once is answered by the page.
    static AppRoute route(TavviWorkspacePage *page);

    TavviWorkspacePageState &state() const { return *m_state; }
    // A tool page shown only while the workspace's account scope holds, else a notice page;
    // tested again on every notification of the session controller.
    QWidget *scopedAuthoring(QWidget *page);

    QStackedWidget *views() const { return m_views; }
    TavviDesktopWorkspace *shell() const { return m_shell; }
    TavviDesktopWorkflow *workflow() const { return m_workflow; }
    TavviDesktopEpisodes *episodes() const { return m_episodes; }
    StudioDesktopSaveShortcut *saveShortcut() const { return m_shortcut; }
    QToolButton *saveButton() const { return m_save; }

private:
    struct Deck;

    void buildTitleBar();
    QWidget *buildWorkspace();
    QWidget *buildEditor();
    QWidget *buildChanged();
    QWidget *buildFooter();
    void followScopes();
    void rebuild();
    void refreshTitleBar();
    void refreshWorkspace();
    void refreshDeck();
    QWidget *cardWidget();
    // The chosen card of each stage's deck, each stage in its own file.
    QWidget *scriptStageCard(int index, const QString &key, const QString &label);
    QWidget *assetStageCard(int index, const QString &key, const QString &label);
    QWidget *shotStageCard(int index, const QString &key, const QString &label);
    QWidget *exportStageCard(int index, const QString &key, const QString &label);
    // The characters, scenes and creatures stage.
    QWidget *assetHeader();
    QCoro::Task<std::optional<Json>> editRelationships();
    TavviDesktopWorkflow::ScrollMemory scrollMemory() const;
    void backRequested();
    void clearFocus();
    QCoro::Task<> openMoreActions();
    // The book editor over the workspace; its document applies while the page may author.
    QCoro::Task<> editBook();
    // Storyboard, video and export stages.
    void buildShotHeader(QHBoxLayout *header);
    void refreshShotHeader();
    QCoro::Task<> openShotSettings();
    QWidget *exportVersions();
    QWidget *exportSelection();
    QWidget *exportSelectionFields();
    QWidget *transitionFields();
    void restoreFieldFocus(const QString &fieldKey, int cursor);

    std::shared_ptr<TavviService> m_service;
    AuthSessionController &m_auth;
    std::unique_ptr<TavviWorkspacePageUi> m_ui;
    TavviWorkspacePageState *m_state = nullptr;
    TavviScrollMemory *m_memory = nullptr;
    QStackedWidget *m_views = nullptr;
    StudioDesktopSaveShortcut *m_shortcut = nullptr;
    QWidget *m_workspaceView = nullptr;
    QWidget *m_editorView = nullptr;
    QWidget *m_changedView = nullptr;
    QLabel *m_changedText = nullptr;
    CountedTextField *m_fullScript = nullptr;

    QPointer<QToolButton> m_closeTasks;
    QWidget *m_actions = nullptr;
    QToolButton *m_tasks = nullptr;
    QToolButton *m_assistant = nullptr;
    QToolButton *m_settings = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_save = nullptr;
    QPushButton *m_done = nullptr;

    QWidget *m_messages = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_error = nullptr;
    TavviDesktopWorkspace *m_shell = nullptr;
    QStackedWidget *m_content = nullptr;
    TavviTaskHistory *m_taskHistory = nullptr;
    TavviDesktopEpisodes *m_episodes = nullptr;
    QWidget *m_overview = nullptr;
    QLabel *m_overviewTitle = nullptr;
    QLabel *m_overviewHeading = nullptr;
    QPushButton *m_manage = nullptr;
    QWidget *m_deck = nullptr;
    QLabel *m_deckTitle = nullptr;
    TavviDesktopWorkflow *m_workflow = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_headerProgress = nullptr;
    QWidget *m_cards = nullptr;
    QVBoxLayout *m_cardsColumn = nullptr;
    QString m_cardsKey;
    QWidget *m_footer = nullptr;
    QPushButton *m_main = nullptr;
    QToolButton *m_more = nullptr;
    QPushButton *m_shotSettings = nullptr;
    QPushButton *m_addShot = nullptr;
    bool m_moreOpen = false;
    bool m_closing = false;
    const AppStrings *m_strings = nullptr;
    QPointer<ReportedContentController> m_reports;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { followScopes(); })};
};
