#pragma once

#include "features/dev_agent/view/ai_development_layout.h"
#include "platform/scope_follower.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class AiDevelopmentPageState;
class AppClock;
class CircularProgressIndicator;
class DevelopmentMentionMenu;
class DevelopmentReviewPanel;
class DevelopmentSkillMenu;
class DevelopmentWorkspaceModel;
class PageAppBar;
class PageScaffold;
class ProjectWorkspace;
class QLabel;
class QStackedWidget;
class WindowedListView;

// The AI development page: a view over its state. A sign-in text while another user (or none)
// is signed in; otherwise the project sidebar (wide layout) or a projects section (compact),
// and the main column with the current chat's turns, the review panel, the suggestion menus
// and the composer. Each chat keeps its own list and scroll position.
class AiDevelopmentPage : public QWidget
{
    Q_OBJECT

public:
    AiDevelopmentPage(std::unique_ptr<AiDevelopmentPageState> state,
                      AppClock &clock,
                      QWidget *parent = nullptr);
    ~AiDevelopmentPage() override;

    AiDevelopmentPageState &state() const { return *m_state; }

    // Back navigation may leave: nothing is busy, and no open project has a review or a chat
    // at work. Always while the page's user is not the signed-in one, since nothing on the page
    // can be reached then.
    bool allowsPop() const;

    const AiDevelopmentLayout &currentLayout() const { return m_layout; }
    // The current chat's list, or null while the sign-in text shows.
    WindowedListView *messageList() const;
    QWidget *sidebar() const { return m_sidebar; }
    QWidget *reviewSlot() const { return m_reviewSlot; }
    QWidget *composerSlot() const { return m_composerSlot; }
    DevelopmentMentionMenu *mentionMenu() const { return m_mentionMenu; }
    DevelopmentSkillMenu *skillMenu() const { return m_skillMenu; }
    bool isProjectsSectionExpanded() const { return m_projectsExpanded; }
    // Lays out now what a state change scheduled.
    void flush();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct ChatList;

    void setupContent();
    void scheduleRefresh();
    void refresh();
    void refreshTexts();
    void applyLayout();
    ChatList &listFor(const std::shared_ptr<ProjectWorkspace> &chat);
    void pruneLists();
    QWidget *createRow(ChatList &list, QWidget *parent);
    void bindRow(ChatList &list, QWidget *widget, int row);
    QWidget *projectsSection(QWidget *parent);

    std::unique_ptr<AiDevelopmentPageState> m_state;
    AppClock &m_clock;
    AiDevelopmentLayout m_layout;
    PageScaffold *m_frame = nullptr;
    PageAppBar *m_appBar = nullptr;
    CircularProgressIndicator *m_modelsRing = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_signIn = nullptr;
    QWidget *m_workspace = nullptr;
    QWidget *m_sidebar = nullptr;
    QWidget *m_divider = nullptr;
    QStackedWidget *m_lists = nullptr;
    QWidget *m_reviewSlot = nullptr;
    DevelopmentReviewPanel *m_reviewPanel = nullptr;
    QWidget *m_mentionSlot = nullptr;
    DevelopmentMentionMenu *m_mentionMenu = nullptr;
    QWidget *m_skillSlot = nullptr;
    DevelopmentSkillMenu *m_skillMenu = nullptr;
    QWidget *m_composerSlot = nullptr;
    // One list per chat shown so far, dropped with its chat.
    QHash<const ProjectWorkspace *, std::shared_ptr<ChatList>> m_chatLists;
    bool m_refreshPending = false;
    bool m_projectsExpanded = false;
    bool m_projectsSectionShown = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
