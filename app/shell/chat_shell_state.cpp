/*
 * Decides when the history is loaded, which chat page is current and whether an area may open over
 * the chat. Changes are announced by changed(), which carries no data, so listeners read the
 * getters again. History requests all pass through loadHistoryIfSignedIn(), and finishLoad() ends
 * a load and starts the queued one. A sign-out or a switch of organisation clears the earlier
 * account's data and raises the generation, which gives the chat page a new key.
 */
#include "shell/chat_shell_state.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "features/chat/chat_service.h"
#include "platform/navigation/app_navigator.h"

ChatShellState::ChatShellState(AuthSessionController &session,
                               ChatService &chatService,
                               AppClock &clock,
                               QObject *parent)
    : QObject(parent), m_session(session), m_chatService(chatService), m_clock(clock)
{}

ChatShellState::~ChatShellState() = default;

void ChatShellState::start()
{
    // A second call would connect the session twice and double each reaction to it.
    if (m_started)
        return;
    m_started = true;
    // Recorded before connecting, so that a first changed() for the same organisation is not taken
    // for a switch that drops the selection.
    m_lastOrganisation = m_session.currentOrgIdValue();
    connect(&m_session, &AuthSessionController::changed, this, &ChatShellState::handleAuthChanged);
    runDetached(loadHistoryIfSignedIn(), QStringLiteral("chat shell history"));
}

void ChatShellState::setContentNavigator(AppNavigator *navigator)
{
    m_contentNavigator = navigator;
}

QString ChatShellState::chatPageKey() const
{
    // Session "a1" at generation 0 gives "a1:0"; a new chat then gives "new-chat:1", and another
    // one "new-chat:2", so it gets a fresh page although the first part is equal.
    return (m_selected ? m_selected->id : kNewChatKey) + QLatin1Char(':') +
           QString::number(m_chatGeneration);
}

bool ChatShellState::signedIn() const
{
    return m_session.user().has_value();
}

void ChatShellState::setContentRouteOpen(bool open)
{
    if (m_contentRouteOpen == open)
        return;
    m_contentRouteOpen = open;
    Q_EMIT changed();
}

void ChatShellState::setCurrentRailDestination(std::optional<DesktopRailDestination> destination)
{
    if (m_railDestination == destination)
        return;
    m_railDestination = destination;
    Q_EMIT changed();
}

QCoro::Task<> ChatShellState::loadHistoryIfSignedIn(bool queueIfLoading)
{
    // Comes before the checks, so a waiting debounce ends even when this call loads nothing.
    m_historyDebounce.cancel();
    if (!signedIn())
        co_return;
    const std::optional<QString> organisation = m_session.currentOrgIdValue();
    if (!organisation && !m_session.personalOrgIdValue())
        co_return;
    // However many callers ask to queue, the flag leaves one reload; the others are dropped.
    if (m_historyLoading) {
        if (queueIfLoading)
            m_reloadQueued = true;
        co_return;
    }
    m_reloadQueued = false;
    m_historyLoading = true;
    Q_EMIT changed();

    // The state can be destroyed during the wait. This local lives in the coroutine's frame and is
    // tested before any member is touched.
    const QPointer<ChatShellState> self = this;
    try {
        QList<AssistantSessionSummary> sessions = co_await m_chatService.loadSessions();
        if (!self)
            co_return;
        // The organisation is the guard: a late list never lands in another account scope.
        if (m_session.currentOrgIdValue() != organisation) {
            // The late list is discarded, and finishLoad() loads again for the present
            // organisation.
            m_reloadQueued = true;
        } else {
            m_history = std::move(sessions);
            m_historyLoaded = true;
            m_historyError.reset();
        }
    } catch (const ApiRequestException &error) {
        if (!self)
            co_return;
        if (m_session.currentOrgIdValue() != organisation) {
            m_reloadQueued = true;
        } else if (!m_historyLoaded) {
            // A list loaded before stays; only a failed first load shows its message.
            m_history.clear();
            m_historyError = error.message();
        }
    } catch (...) {
        // Without this the loading flag would stay set and block every later load.
        if (self)
            finishLoad();
        throw;
    }
    finishLoad();
}

void ChatShellState::finishLoad()
{
    // Cleared before the queued load starts, which would otherwise find a load running and return.
    m_historyLoading = false;
    Q_EMIT changed();
    if (m_reloadQueued && signedIn()) {
        m_reloadQueued = false;
        runDetached(loadHistoryIfSignedIn(), QStringLiteral("chat shell history"));
    }
}

void ChatShellState::scheduleConversationHistory()
{
    // Each call starts the wait again; the handle is this state's, so it never fires later.
    m_historyDebounce =
        m_clock.startTimer(std::chrono::milliseconds(kHistoryDebounceMilliseconds), [this] {
            runDetached(loadHistoryIfSignedIn(true), QStringLiteral("chat shell history"));
        });
}

void ChatShellState::toggleHistory()
{
    m_historyPanelVisible = !m_historyPanelVisible;
    Q_EMIT changed();
    // Closing the panel loads nothing.
    if (m_historyPanelVisible)
        runDetached(loadHistoryIfSignedIn(true), QStringLiteral("chat shell history"));
}

void ChatShellState::selectSession(const AssistantSessionSummary &session)
{
    // The generation stays, so choosing the conversation already shown keeps its page.
    m_selected = SelectedSession{session.id, session.title};
    Q_EMIT changed();
}

void ChatShellState::startNewChat()
{
    // If a page refuses to close, the selection and the chat page stay as they are.
    if (!returnToDesktopChat())
        return;
    m_selected.reset();
    ++m_chatGeneration;
    Q_EMIT changed();
}

bool ChatShellState::returnToDesktopChat()
{
    AppNavigator *navigator = m_contentNavigator;
    if (!navigator || !navigator->canPop())
        return true;
    // With a refusing page A under a page B, B is popped and the loop stops at A. The result is
    // then false even if A closes during maybePop(), so the caller's action does not run.
    while (navigator->canPop() && navigator->currentRoute()->allowsPop())
        navigator->pop();
    if (!navigator->canPop())
        return true;
    // A page with unsaved work may ask first and close itself afterwards.
    navigator->maybePop();
    return false;
}

std::function<void()> ChatShellState::desktopDestination(std::function<void()> opener)
{
    return [self = QPointer<ChatShellState>(this), opener = std::move(opener)] {
        if (self && self->returnToDesktopChat() && opener)
            opener();
    };
}

void ChatShellState::openDesktopSettings(AppRoute route)
{
    AppNavigator *navigator = m_contentNavigator;
    const bool alreadyOpen =
        m_openSettingsRoute && navigator && navigator->routeOf(m_openSettingsRoute);
    if (!navigator || alreadyOpen) {
        // The route is not pushed, so its widget has no other owner.
        delete route.widget.data();
        return;
    }
    // Read before route is moved from.
    m_openSettingsRoute = route.widget;
    navigator->push(std::move(route));
}

QCoro::Task<> ChatShellState::signOut()
{
    co_await m_session.signOut();
}

void ChatShellState::handleAuthChanged()
{
    // m_historyLoading is left alone, since a running load still ends through finishLoad().
    if (!signedIn()) {
        m_history.clear();
        m_historyLoaded = false;
        m_historyError.reset();
        m_reloadQueued = false;
        m_selected.reset();
        m_historyPanelVisible = false;
        m_lastOrganisation.reset();
        ++m_chatGeneration;
        Q_EMIT changed();
        return;
    }
    const std::optional<QString> organisation = m_session.currentOrgIdValue();
    const bool organisationChanged = organisation != m_lastOrganisation;
    if (organisationChanged) {
        // The panel keeps its visibility; nothing of the previous organisation stays.
        m_lastOrganisation = organisation;
        m_history.clear();
        m_historyLoaded = false;
        m_historyError.reset();
        m_selected.reset();
        ++m_chatGeneration;
        Q_EMIT changed();
    }
    // After a switch the running load belongs to the old organisation, so another must follow;
    // otherwise the running one is enough.
    runDetached(loadHistoryIfSignedIn(organisationChanged), QStringLiteral("chat shell history"));
}
