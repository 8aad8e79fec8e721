/*
 * Declares the page that shows one canvas and lets the user edit it. The page holds widgets and no
 * graph of its own: m_state has the data, rebuild() copies it into the widgets, and refreshStyle()
 * does the same for theme and language. The accessors hand out the page's own widgets, which stay
 * owned by it.
 */
#pragma once

#include "features/studio/shared/studio_canvas.h"

#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_route.h"
#include "platform/scope_follower.h"

#include <QPointer>

class QLabel;
class QStackedWidget;
class QToolButton;
class ContentReportButton;
class StudioCanvasGraphView;
class StudioCanvasWorkspacePageState;
class StudioDesktopCanvasLayout;
class StudioDesktopCanvasViewport;
class StudioDesktopSaveShortcut;
class StudioService;

// The editor of one creative canvas: the painted graph beside its node list, the add, edge and
// save actions, the notice banner and the counts. Leaving with unsaved changes asks first.
class StudioCanvasWorkspacePage : public PageScaffold
{
    Q_OBJECT

public:
    // The canvas supplies the id to load and the title shown until the graph arrives. Loading
    // starts within the constructor.
    StudioCanvasWorkspacePage(StudioCanvas canvas,
                              StudioService &service,
                              QWidget *parent = nullptr);
    ~StudioCanvasWorkspacePage() override;

    // The page's route, guarded: a back while dirty asks instead of closing.
    static AppRoute route(StudioCanvasWorkspacePage *page);

    StudioCanvasWorkspacePageState &state() const { return *m_state; }
    StudioCanvasGraphView *graphView() const { return m_graph; }
    StudioDesktopCanvasViewport *viewport() const { return m_viewport; }
    StudioDesktopCanvasLayout *canvasLayout() const { return m_layout; }
    StudioDesktopSaveShortcut *saveShortcut() const { return m_shortcut; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *addTextButton() const { return m_addText; }
    QToolButton *addEdgeButton() const { return m_addEdge; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *noticeLabel() const { return m_noticeText; }
    QLabel *countsLabel() const { return m_counts; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    // Ends by calling rebuild(), so a caller needs just this one after a theme or language change.
    void refreshStyle();
    QWidget *buildContent();
    QWidget *buildEmpty();
    QWidget *buildError();
    QWidget *buildNotice();
    QWidget *buildFooter();

    StudioCanvasWorkspacePageState *m_state = nullptr;
    StudioDesktopSaveShortcut *m_shortcut = nullptr;
    QStackedWidget *m_bodies = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_errorView = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_contentView = nullptr;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeText = nullptr;
    // Switches between m_viewport and m_empty, inside the content body that m_bodies selects.
    QStackedWidget *m_canvasArea = nullptr;
    StudioDesktopCanvasLayout *m_layout = nullptr;
    StudioDesktopCanvasViewport *m_viewport = nullptr;
    StudioCanvasGraphView *m_graph = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_status = nullptr;
    QPointer<ContentReportButton> m_report;
    QToolButton *m_addText = nullptr;
    QToolButton *m_addEdge = nullptr;
    QToolButton *m_save = nullptr;
    // Widgets that refreshStyle() looks up by object name; the build functions add them.
    QList<QWidget *> m_styled;
    // Kept as the last member: it is initialised after the pointers above, so an early callback
    // finds them null and returns, and it is destroyed before them.
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshStyle(); })};
};
