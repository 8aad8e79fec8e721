/*
 * Shows the state of ApiKeysPageState as a side column of tabs and a stack with one pane visible
 * at a time: login, progress, error or the key list. User actions go to the state, whose changed
 * signal leads back to refresh(), which picks the pane and updates it. refreshTexts() reapplies
 * strings, fonts and colours, then sets m_textsChanged so that refresh() also rebuilds the parts
 * that were made with the old ones. Loading, creating and revoking run as detached coroutines, so
 * the dialog callbacks hold the page through a QPointer and check it first.
 */
#include "features/developer/api_keys_page.h"
#include "features/developer/developer_texts.h"

#include "core/app_clock.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/api_key_card.h"
#include "features/developer/api_key_dialogs.h"
#include "features/developer/api_keys_page_state.h"
#include "features/developer/developer_docs_views.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/outlined_card.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/desktop/desktop_section_layout.h"
#include "platform/desktop/desktop_section_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIconSize = 18;
constexpr int kContentMaxWidth = 880;

// Tab::all leaves the switch and takes the last return, which also serves as the fallback for an
// unexpected value; emptyText() is built the same way.
QString tabLabel(const DeveloperTexts &texts, ApiKeysPageState::Tab tab)
{
    switch (tab) {
    case ApiKeysPageState::Tab::active:
        return texts.keysTabActive();
    case ApiKeysPageState::Tab::expired:
        return texts.keysTabExpired();
    case ApiKeysPageState::Tab::revoked:
        return texts.keysTabRevoked();
    case ApiKeysPageState::Tab::all:
        break;
    }
    return texts.keysTabAll();
}

QString emptyText(const DeveloperTexts &texts, ApiKeysPageState::Tab tab)
{
    switch (tab) {
    case ApiKeysPageState::Tab::active:
        return texts.keysEmptyActive();
    case ApiKeysPageState::Tab::expired:
        return texts.keysEmptyExpired();
    case ApiKeysPageState::Tab::revoked:
        return texts.keysEmptyRevoked();
    case ApiKeysPageState::Tab::all:
        break;
    }
    return texts.keysEmpty();
}

// The names are indexed by the tab's integer value, so they must follow the order of the enum:
// value 0 gives "api-key-tab-active". A new tab without a name here would read past the end of the
// array.
QString tabName(ApiKeysPageState::Tab tab)
{
    static const char *const kNames[] = {"active", "expired", "revoked", "all"};
    return u"api-key-tab-"_s + QLatin1String(kNames[int(tab)]);
}

} // namespace

// The state is created before any widget and may start loading at once, so its first signals can
// come before the connection below exists. Nothing is lost by that, because the closing
// refreshTexts() draws the state as it then stands.
ApiKeysPage::ApiKeysPage(AuthSessionController &session,
                         ApiKeyService &service,
                         AppClock &clock,
                         std::function<void()> login,
                         const QList<QWidget *> &desktopSections,
                         QWidget *parent)
    : QWidget(parent)
    , m_state(new ApiKeysPageState(session, service, this))
    , m_clock(clock)
    , m_login(std::move(login))
    , m_hasHostTabs(!desktopSections.isEmpty())
{
    setObjectName(u"api-keys-page"_s);
    m_state->setStrings(strings(this));

    m_statusColumn = new QWidget;
    m_statusColumn->setObjectName(u"api-key-status-tabs"_s);
    auto *statusLayout = new QVBoxLayout(m_statusColumn);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(kPaddingS);
    // The divider separates the status tabs from the host's sections above them, so it is left out
    // when there are none.
    if (m_hasHostTabs)
        statusLayout->addWidget(new DesktopDivider(Qt::Horizontal));
    // Buttons are appended in the order of tabs(), and refresh() relies on that to match them by
    // index. They start without a label because the text includes a count that refresh() fills in.
    for (const ApiKeysPageState::Tab tab : ApiKeysPageState::tabs()) {
        auto *button =
            new DesktopSectionTab(QString(), false, [this, tab] { m_state->selectTab(tab); });
        button->setObjectName(tabName(tab));
        statusLayout->addWidget(button);
        m_statusTabs.append(button);
    }

    auto *body = new QWidget;
    m_stack = new QStackedLayout(body);
    m_signedOut = new QWidget;
    auto *signedOutLayout = new QVBoxLayout(m_signedOut);
    m_loginButton = new QPushButton;
    m_loginButton->setObjectName(u"api-key-login"_s);
    // The login callback may be empty, and calling an empty std::function would throw.
    connect(m_loginButton, &QPushButton::clicked, this, [this] {
        if (m_login)
            m_login();
    });
    signedOutLayout->addWidget(m_loginButton, 0, Qt::AlignCenter);
    m_stack->addWidget(m_signedOut);
    m_progress = DeveloperDocsViews::progressPane(u"api-key-progress"_s);
    m_stack->addWidget(m_progress);
    // Must run before the next line, since it creates m_pull. The error pane has no place in the
    // stack yet; refresh() adds it when there is an error to show.
    buildList();
    m_stack->addWidget(m_pull);

    // The host's sections come first and the status tabs below them.
    QList<QWidget *> column = desktopSections;
    column.append(m_statusColumn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DesktopSectionLayout(u"api-key-side-column"_s, column, body));

    // Connected only once the widgets exist, because refresh() uses them without null checks.
    connect(m_state, &ApiKeysPageState::changed, this, [this] { refresh(); });
    refreshTexts();
}

ApiKeysPage::~ApiKeysPage() = default;

// Builds the scrolling pane from top to bottom: title, subtitle, actions, loading bar, error,
// empty notice and cards. Texts and theme colours are left to refreshTexts(), visibility and cards
// to refresh().
void ApiKeysPage::buildList()
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"api-key-list"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingXl);
    auto *columnWidget = new QWidget;
    // Keeps text and cards at a readable width: in a 1400 pixel wide window the column still stops
    // at 880.
    columnWidget->setMaximumWidth(kContentMaxWidth);
    outer->addWidget(columnWidget);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingM);

    m_title = new QLabel;
    m_title->setObjectName(u"api-key-title"_s);
    column->addWidget(m_title);
    m_subtitle = new QLabel;
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    m_create = new QPushButton;
    m_create->setObjectName(u"api-key-create"_s);
    m_create->setMinimumHeight(kControlHeight);
    connect(m_create, &QPushButton::clicked, this, [this] { createKey(); });
    actions->addWidget(m_create, 1);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(u"api-key-refresh"_s);
    m_refresh->setIconSize(QSize(kIconSize, kIconSize));
    m_refresh->setMinimumSize(kControlHeight, kControlHeight);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        runDetached(m_state->load(), u"[developer] keys refresh"_s);
    });
    actions->addWidget(m_refresh);
    column->addLayout(actions);
    m_loadingBar = new QProgressBar;
    m_loadingBar->setObjectName(u"api-key-loading"_s);
    // An equal minimum and maximum of 0 puts the bar into its busy mode, as a listing has no
    // measurable progress.
    m_loadingBar->setRange(0, 0);
    m_loadingBar->setTextVisible(false);
    m_loadingBar->setFixedHeight(3);
    column->addWidget(m_loadingBar);
    m_error = new QLabel;
    m_error->setObjectName(u"api-key-error"_s);
    m_error->setWordWrap(true);
    // The message may come from the failed request itself, so any markup in it is shown literally
    // and not rendered as rich text.
    m_error->setTextFormat(Qt::PlainText);
    column->addWidget(m_error);
    m_empty = new QLabel;
    m_empty->setObjectName(u"api-key-empty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(72);
    column->addWidget(m_empty);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(kPaddingM);
    // This also gives m_cards its parent widget, which rebuildCards() passes to the new cards.
    column->addLayout(m_cards);
    column->addStretch();
    // setWidget() switches autoFillBackground on for the widget it receives, so the flag has to be
    // cleared again afterwards.
    m_scroll->setWidget(content);
    // The scroll area fills what it shows; the page frame paints the surface.
    content->setAutoFillBackground(false);
    // Returns the load task to the pull control, whereas the refresh button starts the same load
    // detached.
    m_pull = new PullToRefresh(m_scroll, [this] { return m_state->load(); });
}

// Supplies the two dialogs, while the state decides when they open: the first before the request,
// the second only after a key was created. If the page has gone by then, the first answers as if
// cancelled and the second shows nothing.
void ApiKeysPage::createKey()
{
    QPointer<ApiKeysPage> self(this);
    runDetached(m_state->createKey(
                    [self]() -> QCoro::Task<std::optional<ApiKeysPageState::CreateInput>> {
                        if (!self)
                            co_return std::nullopt;
                        QWidget *context = self;
                        co_return co_await ApiKeyDialogs::askCreate(context);
                    },
                    [self](CreatedApiKey key) -> QCoro::Task<> {
                        if (!self)
                            co_return;
                        QWidget *context = self;
                        co_await ApiKeyDialogs::reveal(context, std::move(key));
                    }),
                u"[developer] key creation"_s);
}

// Looks the id up in the full list, not just the selected tab; an id that is no longer there does
// nothing. The state's coroutine takes the record by value, so a reload while the question is open
// cannot pull it away.
void ApiKeysPage::revoke(const QString &id)
{
    for (const ApiKeyRecord &record : m_state->keys()) {
        if (record.id != id)
            continue;
        QPointer<ApiKeysPage> self(this);
        runDetached(m_state->revoke(record,
                                    [self]() -> QCoro::Task<bool> {
                                        if (!self)
                                            co_return false;
                                        QWidget *context = self;
                                        co_return co_await ApiKeyDialogs::confirmRevoke(context);
                                    }),
                    u"[developer] key revocation"_s);
        return;
    }
}

// Replaces all cards with new ones for the selected tab. A layout does not own its widgets, so the
// card and the item taken from the layout are deleted separately. The cards go at once, not later,
// so a card must not cause this call from within its own click handler.
void ApiKeysPage::rebuildCards()
{
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Read once, so that all cards are judged against the same moment.
    const QDateTime now = m_clock.wallTime();
    // The callback copies the id because the list returned here is gone after the loop, while the
    // card lives on.
    for (const ApiKeyRecord &record : m_state->visibleKeys()) {
        // Made inside the list, so it reads the window's language and theme.
        auto *card = new ApiKeyCard(
            record, now, [this, id = record.id] { revoke(id); }, m_cards->parentWidget());
        m_cards->addWidget(card);
    }
}

// Tries the panes in a fixed order: login, then progress, then error, and otherwise the list.
// Progress and error take the whole pane only while there are no keys. With three keys held, a
// reload or a failure leaves the list in place and shows the bar or the error line above the
// cards.
void ApiKeysPage::refresh()
{
    const ApiKeysPageState &state = *m_state;
    const DeveloperTexts texts = DeveloperTexts::of(this);
    m_statusColumn->setVisible(state.showsStatusTabs());
    for (qsizetype i = 0; i < m_statusTabs.size(); ++i) {
        const ApiKeysPageState::Tab tab = ApiKeysPageState::tabs().at(i);
        // The count follows the label after a space, so a tab with two keys ends in " 2".
        const QString label = tabLabel(texts, tab) + u' ' + QString::number(state.count(tab));
        m_statusTabs.at(i)->setText(label);
        m_statusTabs.at(i)->setAccessibleName(label);
        m_statusTabs.at(i)->setSelected(tab == state.selectedTab());
    }
    // Leaves m_textsChanged set, as does the progress branch, so the list still catches up with
    // new texts when it is next shown.
    if (!state.isSignedIn()) {
        m_stack->setCurrentWidget(m_signedOut);
        return;
    }
    if (state.keys().isEmpty() && state.isLoading()) {
        m_stack->setCurrentWidget(m_progress);
        return;
    }
    if (state.keys().isEmpty() && state.error()) {
        // The pane is kept while its message and texts are the same, and made anew otherwise.
        if (!m_errorPane || m_shownError != *state.error() || m_textsChanged) {
            // Deleted later, since the retry button that led here may belong to this pane and
            // still be handling its click.
            if (m_errorPane)
                m_errorPane->deleteLater();
            m_shownError = *state.error();
            m_errorPane =
                DeveloperDocsViews::errorPane(u"api-key-error-state"_s, m_shownError, [this] {
                    runDetached(m_state->load(), u"[developer] keys retry"_s);
                });
            m_stack->addWidget(m_errorPane);
        }
        // Clearing the mark costs the list no update: there are no keys in this branch, and a
        // later listing raises the revision, which rebuilds the cards.
        m_textsChanged = false;
        m_stack->setCurrentWidget(m_errorPane);
        return;
    }
    m_create->setEnabled(!state.isCreating());
    m_create->setIcon(
        state.isCreating()
            ? ControlIcons::spinnerIcon(
                  kIconSize, 14, palette().buttonText().color(), 2, 0, devicePixelRatioF())
            : DeveloperDocsViews::tintedIcon(
                  u"#plus"_s, this, kIconSize, palette().buttonText().color()));
    m_refresh->setEnabled(!state.isLoading());
    m_loadingBar->setVisible(state.isLoading());
    m_error->setVisible(state.error().has_value());
    m_error->setText(state.error().value_or(QString()));
    // Without any keys the general text is shown whatever the tab; the tab's own text is for keys
    // that exist but have another status.
    const bool noKeys = state.keys().isEmpty();
    const bool noneInTab = !noKeys && state.visibleKeys().isEmpty();
    m_empty->setVisible(noKeys || noneInTab);
    m_empty->setText(noKeys ? texts.keysEmpty() : emptyText(texts, state.selectedTab()));
    // Cards are rebuilt only for a new listing, another tab or new texts, not for signals that
    // merely report loading, creating or revoking. The initial tab value of -1 matches no real
    // tab.
    if (m_shownKeys != state.keysRevision() || m_shownTab != int(state.selectedTab()) ||
        m_textsChanged) {
        m_shownKeys = state.keysRevision();
        m_shownTab = int(state.selectedTab());
        m_textsChanged = false;
        rebuildCards();
    }
    // Runs on every pass, outside the rebuild, because a revocation starts and ends without a new
    // card being needed.
    for (int i = 0; i < m_cards->count(); ++i) {
        if (auto *card = qobject_cast<ApiKeyCard *>(m_cards->itemAt(i)->widget()))
            card->setRevoking(state.isRevoking(card->id()));
    }
    m_stack->setCurrentWidget(m_pull);
}

void ApiKeysPage::refreshTexts()
{
    const AppStrings &table = strings(this);
    const DeveloperTexts texts(table);
    const VantleAppTheme &theme = ThemeScope::of(this);
    // Failures from now on are worded in the new language.
    m_state->setStrings(table);
    m_loginButton->setText(table.loginLabel());
    m_loginButton->setIcon(DeveloperDocsViews::tintedIcon(
        u"#login"_s, this, kIconSize, palette().buttonText().color()));
    m_title->setText(texts.keysTitle());
    m_title->setFont(theme.textTheme.titleLarge.font());
    m_subtitle->setText(texts.keysSubtitle());
    m_create->setText(texts.keysCreateKey());
    m_refresh->setToolTip(table.refreshLabel());
    m_refresh->setAccessibleName(table.refreshLabel());
    m_refresh->setIcon(DeveloperDocsViews::sectionIcon(u"#refresh"_s, this, kIconSize));
    QPalette danger = m_error->palette();
    danger.setColor(QPalette::WindowText, theme.scheme.error);
    m_error->setPalette(danger);
    // The colour is written into the style sheet as text, so it has to be composed again for each
    // theme.
    m_empty->setStyleSheet(u"QLabel { border: 1px solid %1; border-radius: %2px; }"_s
                               .arg(theme.scheme.outlineVariant.name())
                               .arg(kRadiusM));
    // Set before refresh(), which would otherwise keep the cards and the error pane in the old
    // language and theme because the keys have not changed.
    m_textsChanged = true;
    refresh();
}
