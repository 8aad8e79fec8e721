#pragma once

#include "platform/scope_follower.h"
#include "shell/chat_shell_inputs.h"

#include <QPointer>
#include <QWidget>

class AppClock;
class AppDrawer;
class AppNavigator;
class ChatShellState;
class DesktopChatHistoryLayout;
class DesktopChatLayout;
class PageAppBar;
class QToolButton;
class SessionHistoryPanel;

// The home screen: the rail on the left, the content navigator on the right with the chat
// home as its permanent first page (the history panel beside the conversation). Follows the
// session: signing out or switching organisation leaves nothing of the earlier account.
class ChatShellPage : public QWidget
{
    Q_OBJECT

public:
    explicit ChatShellPage(ChatShellInputs inputs, QWidget *parent = nullptr);
    ~ChatShellPage() override;

    AppNavigator *contentNavigator() const;
    ChatShellState &state() const { return *m_state; }
    // The conversation area shown now ("chat-page"), replaced whenever its key changes.
    QWidget *chatPage() const { return m_chatPage; }

private:
    QWidget *buildHome();
    AppDrawer *buildDrawer();
    void refresh();
    void refreshHistoryToggle(bool signedIn);
    // The chat area's page for key, from the inputs' builder.
    QWidget *buildChatPage(const QString &key);

    ChatShellInputs m_inputs;
    AppClock *m_clock = nullptr;
    ChatShellState *m_state = nullptr;
    DesktopChatLayout *m_layout = nullptr;
    AppDrawer *m_drawer = nullptr;
    PageAppBar *m_appBar = nullptr;
    QPointer<QToolButton> m_historyToggle;
    DesktopChatHistoryLayout *m_historyLayout = nullptr;
    SessionHistoryPanel *m_historyPanel = nullptr;
    QWidget *m_chatArea = nullptr;
    QPointer<QWidget> m_chatPage;
    QString m_chatPageKey;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
