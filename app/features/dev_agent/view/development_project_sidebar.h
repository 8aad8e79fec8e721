#pragma once

#include "features/dev_agent/view/development_sidebar_row.h"
#include "platform/scope_follower.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

class AiDevelopmentPageState;
class DevelopmentSidebarList;
class DevelopmentSidebarModel;
class QLabel;
class QToolButton;

// The projects and their chats: the "New chat" row, the header with its four tools, then a
// list of one row per recent or open project with the chat rows of the expanded ones. In the
// wide layout a column of its own whose list scrolls under the header; in the compact one as
// high as its rows, inside the message list's section.
class DevelopmentProjectSidebar : public QWidget
{
    Q_OBJECT

public:
    DevelopmentProjectSidebar(AiDevelopmentPageState *state,
                              bool compact,
                              QWidget *parent = nullptr);
    ~DevelopmentProjectSidebar() override;

    // The actions menu of the project's row, while it is open.
    QMenu *openMenu() const { return m_menu; }
    // Rebuilds the rows now rather than on the next turn of the event loop.
    void rebuild();

    DevelopmentSidebarList *newChatList() const { return m_shortcut; }
    DevelopmentSidebarList *projectList() const { return m_list; }

private:
    void scheduleRebuild();
    void refreshHeader();
    // Texts, icons and row heights follow the scopes.
    void refreshStyle();
    void act(const DevelopmentSidebarList *list, int row, DevelopmentSidebarRow::Part part);
    void showProjectMenu(const QString &path, const QRect &anchor);

    QPointer<AiDevelopmentPageState> m_state;
    bool m_compact = false;
    bool m_scheduled = false;
    DevelopmentSidebarModel *m_shortcutModel = nullptr;
    DevelopmentSidebarModel *m_model = nullptr;
    DevelopmentSidebarList *m_shortcut = nullptr;
    DevelopmentSidebarList *m_list = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_create = nullptr;
    QToolButton *m_codex = nullptr;
    QToolButton *m_plugins = nullptr;
    QPointer<QMenu> m_menu;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshStyle(); })};
};
