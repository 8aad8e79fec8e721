/*
 * Assembles the home screen from a drawer, an app bar, a history panel and a chat area, and keeps
 * them in step with ChatShellState. User actions go from widget callbacks into the state; the
 * state and the session answer with changed(), and refresh() then reads everything again and
 * pushes it to the widgets. The construction order matters: the drawer and the home capture the
 * state, so it comes first, and refresh() needs all the widgets built. A refresh leaves the
 * running conversation alone unless the state's page key has changed.
 */
#include "shell/chat_shell_page.h"

#include "platform/navigation/app_router.h"

#include "core/app_clock.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/keyboard_dismiss_boundary.h"
#include "platform/controls/tech_background.h"
#include "platform/desktop/desktop_chat_history_layout.h"
#include "platform/desktop/desktop_chat_layout.h"
#include "platform/desktop/desktop_navigation_rail.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"
#include "shell/app_drawer.h"
#include "shell/chat_shell_state.h"
#include "shell/session_history_panel.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {
constexpr int kHistoryIconSize = 20;
}

// The members are initialised in the order the header declares them: inputs is moved away first,
// so the later initialisers read m_inputs. The session and the chat service are dereferenced here
// and must not be null; only the clock has a fallback.
ChatShellPage::ChatShellPage(ChatShellInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_clock(m_inputs.clock ? m_inputs.clock : &AppClock::system())
    , m_state(new ChatShellState(*m_inputs.session, *m_inputs.chatService, *m_clock, this))
{
    setObjectName(QStringLiteral("chat-shell"));
    m_drawer = buildDrawer();
    // The state was created first, so Qt deletes it before the layout when the page goes. The
    // guarded pointers turn a callback arriving in between into a no-op.
    m_layout = new DesktopChatLayout(
        m_drawer,
        buildHome(),
        [state = QPointer<ChatShellState>(m_state)](bool canPop) {
            if (state)
                state->setContentRouteOpen(canPop);
        },
        [state = QPointer<ChatShellState>(m_state)](std::optional<DesktopRailDestination> place) {
            if (state)
                state->setCurrentRailDestination(place);
        },
        this);
    auto *fill = new QHBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_layout);
    m_state->setContentNavigator(m_layout->contentNavigator());

    connect(m_state, &ChatShellState::changed, this, &ChatShellPage::refresh);
    // Made before the state's own connection in start(), so a session change refreshes the page
    // once before the state has reset itself. The state's changed() then brings the second
    // refresh.
    connect(m_inputs.session, &AuthSessionController::changed, this, &ChatShellPage::refresh);
    m_state->start();
    // A load that finds nobody signed in returns without emitting changed(), so the first fill
    // cannot be left to start().
    refresh();
}

ChatShellPage::~ChatShellPage() = default;

AppNavigator *ChatShellPage::contentNavigator() const
{
    return m_layout->contentNavigator();
}

QWidget *ChatShellPage::buildHome()
{
    m_appBar = new PageAppBar;
    m_appBar->setAutomaticallyImplyLeading(false);
    m_appBar->setCenterTitle(true);
    m_historyPanel = new SessionHistoryPanel(
        [state = QPointer<ChatShellState>(m_state)](const AssistantSessionSummary &session) {
            if (state)
                state->selectSession(session);
        },
        *m_clock);
    auto *background = new TechBackground;
    auto *chatArea = new KeyboardDismissBoundary(background);
    chatArea->setObjectName(QStringLiteral("chat-shell-keyboard-dismiss"));
    // Kept as a plain QWidget pointer, but refresh() casts it back to TechBackground: nothing else
    // may be stored here.
    m_chatArea = background;
    m_historyLayout = new DesktopChatHistoryLayout(m_historyPanel, chatArea);
    m_historyLayout->setHistoryPanelShown(false);
    return new PageScaffold(m_appBar, m_historyLayout);
}

AppDrawer *ChatShellPage::buildDrawer()
{
    const QPointer<ChatShellState> state = m_state;
    AppDrawer::Actions actions;
    actions.newChat = [state] {
        if (state)
            state->startNewChat();
    };
    const QPointer<AppRouter> router = m_inputs.router;
    // desktopDestination() only wraps the opener; the call at the end of the statement runs it at
    // once. The router is checked again inside, after the pages above the chat have been popped.
    actions.openArea = [state, router](const QString &areaId) {
        if (!state || !router)
            return;
        // Areas open from the chat home: leaving a page that refuses to close opens nothing.
        state->desktopDestination([router, areaId] {
            if (router)
                router->open(areaId, {}, nullptr, AppRouter::Origin::rail);
        })();
    };
    // The route carries a widget that somebody must own. The state either pushes it or deletes it,
    // so with the state gone the deletion falls to this callback.
    actions.openSettings = [state](AppRoute route) {
        if (state)
            state->openDesktopSettings(std::move(route));
        else
            delete route.widget.data();
    };
    actions.returnToChat = [state] {
        return state ? state->returnToDesktopChat() : false;
    };

    AppDrawer::SettingsInputs settings;
    settings.signedInPage = m_inputs.signedInSettingsPage;
    settings.versionInfo = m_inputs.versionInfo;
    return new AppDrawer(*m_inputs.session,
                         *m_inputs.appearance,
                         *m_inputs.areas,
                         std::move(actions),
                         std::move(settings),
                         m_inputs.organizationMenu);
}

// Takes no hint of what changed, since the constructor, the state, the session and the scope
// follower all lead here. Every step must therefore be harmless when repeated with the same
// values.
void ChatShellPage::refresh()
{
    const bool signedIn = m_state->signedIn();
    const AppStrings &texts = strings(this);
    const auto &selected = m_state->selectedSession();
    m_appBar->setTitle(selected ? selected->title : texts.createChatLabel());

    refreshHistoryToggle(signedIn);

    m_historyPanel->setSessions(m_state->history());
    m_historyPanel->setLoading(m_state->historyBusy());
    m_historyPanel->setErrorMessage(m_state->historyError());
    m_historyPanel->setSelectedSessionId(selected ? std::optional<QString>(selected->id)
                                                  : std::nullopt);
    // The sign-in is tested beside the flag because a refresh sent by the session can run before
    // the state has cleared that flag.
    m_historyLayout->setHistoryPanelShown(signedIn && m_state->historyPanelVisible());

    m_drawer->setChatHighlighted(m_state->chatHighlighted());
    m_drawer->setCurrentDestination(m_state->currentRailDestination());

    const QString key = m_state->chatPageKey();
    // m_chatPage empties itself when its widget is deleted elsewhere, so the page is then built
    // again even under an unchanged key.
    if (key != m_chatPageKey || !m_chatPage) {
        m_chatPageKey = key;
        QWidget *page = buildChatPage(key);
        static_cast<TechBackground *>(m_chatArea)->setChild(page);
        m_chatPage = page;
    }
}

void ChatShellPage::refreshHistoryToggle(bool signedIn)
{
    // Signed out, the bar has no leading control at all, so its title centres on its own.
    if (!signedIn) {
        // The member is not cleared here. As a QPointer it becomes null once the button is
        // deleted, and only then does the block below make a new one.
        if (m_historyToggle)
            m_appBar->setLeading(nullptr);
        return;
    }
    if (!m_historyToggle) {
        m_historyToggle = new QToolButton;
        m_historyToggle->setObjectName(QStringLiteral("chat-shell-history"));
        m_historyToggle->setAutoRaise(true);
        m_historyToggle->setCheckable(true);
        m_historyToggle->setIconSize(QSize(kHistoryIconSize, kHistoryIconSize));
        // On the checked state, so a screen reader's toggle action opens the panel as a click
        // does; refresh() setting the state it already has changes nothing.
        connect(m_historyToggle, &QToolButton::toggled, m_state, [state = m_state](bool open) {
            if (open != state->historyPanelVisible())
                state->toggleHistory();
        });
        m_appBar->setLeading(m_historyToggle);
    }
    const AppStrings &texts = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_historyToggle->setChecked(m_state->historyPanelVisible());
    m_historyToggle->setToolTip(texts.chatHistoryTitle());
    m_historyToggle->setAccessibleName(texts.chatHistoryTitle());
    // The icon depends on the theme's colours and on the screen's pixel ratio, so it is made again
    // at each refresh and not once with the button.
    m_historyToggle->setIcon(ControlIcons::icon(ControlIcons::Glyph::history,
                                                kHistoryIconSize,
                                                theme.components.iconButton.foreground,
                                                theme.colors.textDisabled,
                                                devicePixelRatioF()));
}

QWidget *ChatShellPage::buildChatPage(const QString &key)
{
    if (!m_inputs.chatPage) {
        // The empty area has the page's object name and key, so it can be found and told apart
        // like a built one.
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("chat-page"));
        empty->setProperty("key", key);
        return empty;
    }
    const QPointer<ChatShellState> state = m_state;
    const QPointer<AppRouter> router = m_inputs.router;
    const QPointer<ChatShellPage> self = this;
    // Makes one closure per target, each with its own copy of the area and its arguments. Unlike
    // the rail's openArea, these do not return to the chat home first.
    const auto open = [router, self](const QString &areaId, const QVariantMap &arguments) {
        return [router, self, areaId, arguments] {
            if (router)
                router->open(areaId, arguments, self);
        };
    };
    ChatPageInputs page;
    page.session = m_inputs.session;
    page.chatService = m_inputs.chatService;
    page.clock = m_clock;
    page.openLogin = open(QStringLiteral("login"), {});
    page.openRegister = open(QStringLiteral("register"), {});
    page.openBilling = open(QStringLiteral("billing"), {{QStringLiteral("balanceRequired"), true}});
    // Goes through the debounce, so a conversation reporting many changes in a row does not start
    // a load for each.
    page.conversationChanged = [state] {
        if (state)
            state->scheduleConversationHistory();
    };
    // Only a chosen session sets the id; a new chat leaves the field at its default.
    if (const auto &selected = m_state->selectedSession())
        page.sessionId = selected->id;
    page.key = key;
    page.loadShareUrl = m_inputs.referralAddressLoader;
    page.voiceConversationPageBuilder = m_inputs.voiceConversationPageBuilder;
    return m_inputs.chatPage(std::move(page));
}
