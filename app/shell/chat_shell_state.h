#pragma once

#include "core/app_clock.h"
#include "features/chat/assistant_session_summary.h"
#include "platform/navigation/app_route.h"
#include "platform/navigation/desktop_rail_destination.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppNavigator;
class AuthSessionController;
class ChatService;

// What the chat shell shows: the conversation history with its loading, the conversation
// the chat page holds, and the way back to the chat home. At most one history load runs;
// requests meanwhile collapse into one queued reload or are dropped, and a result that
// arrives after the organisation changed never replaces the new account's list.
class ChatShellState : public QObject
{
    Q_OBJECT

public:
    struct SelectedSession
    {
        QString id;
        QString title;
    };

    static constexpr int kHistoryDebounceMilliseconds = 600;
    static inline const QString kNewChatKey = QStringLiteral("new-chat");

    // The debounce runs on clock; the session, the service and the clock outlive the state.
    ChatShellState(AuthSessionController &session,
                   ChatService &chatService,
                   AppClock &clock = AppClock::system(),
                   QObject *parent = nullptr);
    ~ChatShellState() override;

    // Takes the organisation as it is now, follows the session and loads the history.
    void start();

    // The navigator the areas are pushed on; until it exists the shell cannot return to chat.
    void setContentNavigator(AppNavigator *navigator);
    AppNavigator *contentNavigator() const { return m_contentNavigator; }

    const QList<AssistantSessionSummary> &history() const { return m_history; }
    bool historyLoading() const { return m_historyLoading; }
    bool historyLoaded() const { return m_historyLoaded; }
    // The flag the panel and the rail show: loading before the first list arrived.
    bool historyBusy() const { return m_historyLoading && !m_historyLoaded; }
    const std::optional<QString> &historyError() const { return m_historyError; }
    bool historyPanelVisible() const { return m_historyPanelVisible; }
    const std::optional<SelectedSession> &selectedSession() const { return m_selected; }
    int chatGeneration() const { return m_chatGeneration; }
    // The selected session id (or "new-chat"), a colon and the generation: a new key means
    // a fresh chat page.
    QString chatPageKey() const;
    bool signedIn() const;

    bool contentRouteOpen() const { return m_contentRouteOpen; }
    void setContentRouteOpen(bool open);
    const std::optional<DesktopRailDestination> &currentRailDestination() const
    {
        return m_railDestination;
    }
    void setCurrentRailDestination(std::optional<DesktopRailDestination> destination);
    // "Create Chat" is highlighted while only the chat shows and no history session is open.
    bool chatHighlighted() const { return !m_contentRouteOpen && !m_selected; }

    QCoro::Task<> loadHistoryIfSignedIn(bool queueIfLoading = false);
    // Debounced reload: calls closer together than the debounce give one load.
    void scheduleConversationHistory();
    void toggleHistory();
    void selectSession(const AssistantSessionSummary &session);
    void startNewChat();
    // Pops the content navigator back to the chat home; false when a page refused to close
    // (it was asked to pop itself once).
    bool returnToDesktopChat();
    // Wraps opener so that it runs only after a successful return to the chat home.
    std::function<void()> desktopDestination(std::function<void()> opener);
    // Pushes the settings route unless one pushed earlier is still open.
    void openDesktopSettings(AppRoute route);
    QCoro::Task<> signOut();

Q_SIGNALS:
    void changed();

private:
    void handleAuthChanged();
    void finishLoad();

    AuthSessionController &m_session;
    ChatService &m_chatService;
    AppClock &m_clock;
    QPointer<AppNavigator> m_contentNavigator;

    QList<AssistantSessionSummary> m_history;
    bool m_historyLoading = false;
    bool m_historyLoaded = false;
    std::optional<QString> m_historyError;
    bool m_reloadQueued = false;
    std::optional<QString> m_lastOrganisation;
    bool m_historyPanelVisible = false;
    std::optional<SelectedSession> m_selected;
    int m_chatGeneration = 0;
    bool m_contentRouteOpen = false;
    std::optional<DesktopRailDestination> m_railDestination;
    QPointer<QWidget> m_openSettingsRoute;
    AppClock::Timer m_historyDebounce;
    bool m_started = false;
};
