#pragma once

#include "features/studio/shared/studio_project.h"
#include "features/studio/studio_story_workspace_page_state.h"

#include "core/app_clock.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/file_dialogs.h"
#include "platform/navigation/app_route.h"
#include "platform/scope_follower.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class ContentReportButton;
class DesktopSectionLayout;
class DesktopSectionTab;
class PullToRefresh;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class StudioService;
class StudioStoryScriptStage;
class StudioStoryWorkflowPanel;

// The workspace of one story project: its four stage tabs beside a list that can be pulled to
// refresh, holding the error card and the stage: the Script stage drawn here, the later
// stages by a workflow panel made anew for each of them. Leaving while busy does nothing and
// with unsaved timeline changes asks first.
class StudioStoryWorkspacePage : public PageScaffold
{
    Q_OBJECT

public:
    using OpenFile =
        std::function<QCoro::Task<std::optional<QString>>(QWidget *, FileDialogOptions)>;

    // The clock and the file picker are inputs so that tests answer them.
    struct Inputs
    {
        AppClock *clock = &AppClock::system();
        OpenFile openFile = FileDialogs::openFile;
    };

    StudioStoryWorkspacePage(StudioProject project, StudioService &service);
    StudioStoryWorkspacePage(StudioProject project,
                             StudioService &service,
                             Inputs inputs,
                             QWidget *parent = nullptr);
    ~StudioStoryWorkspacePage() override;

    // The page's route, guarded by the state's pop rule.
    static AppRoute route(StudioStoryWorkspacePage *page);

    StudioStoryWorkspacePageState &state() const { return *m_state; }
    StudioStoryScriptStage *scriptStage() const { return m_script; }
    // The current stage's panel, or none on the Script stage and while loading.
    StudioStoryWorkflowPanel *panel() const;
    PullToRefresh *pullToRefresh() const { return m_pull; }
    QToolButton *refreshButton() const { return m_refresh; }
    ContentReportButton *reportButton() const;
    DesktopSectionTab *tab(StudioStoryStage stage) const;

private:
    void refresh();
    void refreshTexts();
    void refreshPanel();
    QWidget *buildErrorCard();

    Inputs m_inputs;
    StudioStoryWorkspacePageState *m_state = nullptr;
    QList<DesktopSectionTab *> m_tabs;
    DesktopSectionLayout *m_sections = nullptr;
    PullToRefresh *m_pull = nullptr;
    QScrollArea *m_list = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_errorCard = nullptr;
    QLabel *m_errorIcon = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_spinner = nullptr;
    StudioStoryScriptStage *m_script = nullptr;
    QToolButton *m_refresh = nullptr;
    QPointer<ContentReportButton> m_report;
    QPointer<StudioStoryWorkflowPanel> m_panel;
    StudioStoryStage m_panelStage = StudioStoryStage::script;
    // Cleared when the panel is let go, so its reports on the way out change nothing.
    std::shared_ptr<bool> m_panelCurrent;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
