#pragma once

#include "platform/scope_follower.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

class AiDevelopmentPageState;
class QVBoxLayout;

// The projects and their chats: "New chat", the header with its four tools, one row per
// recent or open project with its actions, and the chat rows of the expanded ones. In the
// wide layout a column of its own, in the compact one inside the message list's section.
class DevelopmentProjectSidebar : public QWidget
{
    Q_OBJECT

public:
    DevelopmentProjectSidebar(AiDevelopmentPageState *state,
                              bool compact,
                              QWidget *parent = nullptr);

    // The actions menu of the project's row, while it is open.
    QMenu *openMenu() const { return m_menu; }
    // Rebuilds the rows now rather than on the next turn of the event loop.
    void rebuild();

private:
    void scheduleRebuild();
    void addProject(const QString &path, int button);
    void showProjectMenu(const QString &path, QWidget *anchor);

    QPointer<AiDevelopmentPageState> m_state;
    bool m_compact = false;
    bool m_scheduled = false;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<QMenu> m_menu;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { rebuild(); })};
};
