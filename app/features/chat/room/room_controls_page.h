#pragma once

#include "platform/scope_follower.h"

#include <QString>
#include <QWidget>

#include <functional>

class AppClock;
class ChatService;
class PageAppBar;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class RoomControlsState;

// "Models and tasks" of an agent room: each agent member's model (chosen here in team rooms)
// and the room's active runs with their cancel buttons. Its texts follow the locale ("zh"
// gives Chinese), not the appearance language. onChanged runs after every saved change.
class RoomControlsPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxContentWidth = 980;

    RoomControlsPage(ChatService &chat,
                     QString sessionId,
                     std::function<void()> onChanged,
                     AppClock &clock,
                     QWidget *parent = nullptr);
    ~RoomControlsPage() override;

    RoomControlsState &state() const { return *m_state; }

private:
    void setupContent();
    void refresh();
    QWidget *runCard(const QString &runId, const QString &status, bool cancellable);
    bool chinese() const;

    RoomControlsState *m_state = nullptr;
    QToolButton *m_refresh = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_column = nullptr;
    PageAppBar *m_bar = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
