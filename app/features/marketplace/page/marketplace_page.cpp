/*
 * Shows the marketplace: a frame of lasting widgets built once, and inside it rows and cards
 * redone after changes. Clicks and typing go to the page state, whose changed signal leads back to
 * refresh(), and that shows either the sign-in prompt or the catalogue. rebuildCatalog() asks the
 * state for a computed view and turns it into widgets, adding what the desktop panel sent in its
 * latest record. Cards sit in a cache by app id and are reused while their signature stays the
 * same. An account change swaps the panel and forgets its record.
 */
#include "features/marketplace/page/marketplace_page.h"

#include "features/marketplace/desktop/panel/desktop_apps_panel.h"
#include "features/marketplace/lineup/marketplace_lineup_grid.h"
#include "features/marketplace/lineup/marketplace_lineup_pagination.h"
#include "features/marketplace/page/marketplace_app_card.h"
#include "features/marketplace/page/marketplace_clipboard.h"
#include "features/marketplace/page/marketplace_filters.h"
#include "features/marketplace/page/marketplace_hero.h"
#include "features/marketplace/page/marketplace_page_dialogs.h"
#include "features/marketplace/page/marketplace_page_keys.h"
#include "features/marketplace/page/marketplace_page_state.h"
#include "features/marketplace/page/marketplace_state_views.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/reduced_motion.h"
#include "platform/scope_follower.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The share of the viewport's height left free above the grid after a page change: a viewport 800
// high leaves 32.
constexpr qreal kScrollAlignment = 0.04;
constexpr int kScrollDurationMs = 250;

// A task that is done at once, so refreshAll() can wait for two tasks whether or not the desktop
// side has a refresh to offer.
QCoro::Task<> nothing()
{
    co_return;
}

} // namespace

// The order matters: the state gets its host, clock and strings and its signals are connected
// before start(), which may begin a load and signal a change at once.
MarketplacePage::MarketplacePage(Services services,
                                 QUrl apiBase,
                                 std::function<void(QWidget *origin)> onLogin,
                                 QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_apiBase(std::move(apiBase))
    , m_onLogin(std::move(onLogin))
{
    setObjectName(u"marketplace-page"_s);
    AppLifecycle *lifecycle =
        m_services.lifecycle ? m_services.lifecycle : &AppLifecycle::instance();
    // Written back so that the panels made later in followAccount() get the same lifecycle as the
    // state, and not a null.
    m_services.lifecycle = lifecycle;
    m_state = std::make_unique<MarketplacePageState>(
        m_services.session, m_services.marketplace, lifecycle);
    m_dialogs = std::make_unique<MarketplacePageDialogs>(
        this, m_services.clipboard ? *m_services.clipboard : MarketplaceClipboard::system());
    m_state->setActionHost(m_dialogs.get());
    if (m_services.clock)
        m_state->setClock(*m_services.clock);

    auto *bodyHost = new QWidget;
    m_body = new QVBoxLayout(bodyHost);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    m_frame = new PageScaffold(new PageAppBar, bodyHost, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    // Outside the scroll area, so the download progress stays in place while the catalogue below
    // it scrolls.
    m_progressSlot = new QVBoxLayout;
    m_progressSlot->setContentsMargins(0, 0, 0, 0);
    m_body->addLayout(m_progressSlot);

    auto *content = new QWidget;
    content->setObjectName(MarketplacePageKeys::kCatalog);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingXl);
    m_column->setSpacing(kPaddingL);
    m_hero = new MarketplaceHero(this);
    m_column->addWidget(m_hero);
    m_filters = new MarketplaceFilters(this);
    m_column->addWidget(m_filters);
    // Holds the rows that rebuildCatalog() throws away and makes again: errors, notices, progress
    // and empty states. The hero, filters, grid and pagination around it last as long as the page.
    m_transient = new QVBoxLayout;
    m_transient->setContentsMargins(0, 0, 0, 0);
    m_transient->setSpacing(kPaddingL);
    m_column->addLayout(m_transient);
    m_grid = new MarketplaceLineupGrid;
    m_grid->setObjectName(u"marketplace-grid"_s);
    m_column->addWidget(m_grid);
    // Page 0 of 1 is a placeholder until the first rebuild sets the real numbers.
    m_pagination =
        new MarketplaceLineupPagination(0, 1, [this](int page) { m_state->changePage(page); });
    m_column->addWidget(m_pagination);
    // Takes the spare height, so that a short catalogue stays at the top and its rows are not
    // spread out.
    m_column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"marketplace-scroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always scrollable, so a short catalogue can still be pulled.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The pull holds the scroll area.
    m_pull = new PullToRefresh(
        m_scroll, [this] { return refreshAll(); }, bodyHost);
    m_pull->setObjectName(u"marketplace-pull"_s);
    // The sign-in view is added with the same stretch; refresh() keeps one of the two hidden, so
    // the other gets the full height.
    m_body->addWidget(m_pull, 1);

    connect(m_filters, &MarketplaceFilters::queryChanged, this, [this](const QString &query) {
        m_state->setQuery(query);
    });
    connect(m_filters, &MarketplaceFilters::filterSelected, this, [this](MarketplaceFilter filter) {
        m_state->selectFilter(filter);
    });
    // A change of the state repaints the whole page; the card cache is what keeps this cheap and
    // keeps pressed cards alive.
    connect(m_state.get(), &MarketplacePageState::changed, this, [this] { refresh(); });
    connect(
        m_state.get(), &MarketplacePageState::accountChanged, this, [this] { followAccount(); });
    connect(m_state.get(), &MarketplacePageState::pageChangeScrollRequested, this, [this] {
        // After the next frame, once the new page is laid out.
        QTimer::singleShot(0, this, [this] { scrollToGrid(); });
    });
    // Set before start(), so that an error of the first load is worded in the page's language.
    m_state->setStrings(&::strings(this));
    // Another language or theme: every card is made again.
    m_scopes = std::make_unique<ScopeFollower>(this,
                                               ScopeFollower::both([this] {
                                                   // This drops the cache entries, not the widgets: the
                                                   // grid still holds the old cards until refresh()
                                                   // hands it the new ones.
                                                   m_cards.clear();
                                                   refresh();
                                               }),
                                               ScopeFollower::Options{.onlyOnChange = true});
    m_state->start();
    // accountChanged tells of later changes, so the panel of the account present at the start is
    // made by hand.
    followAccount();
    refresh();
}

// The panel is a child of the page and would otherwise live until the QWidget part is destroyed,
// when m_state and m_record, which its callbacks use, are already gone. Signed out there is no
// panel, and deleting null does nothing.
MarketplacePage::~MarketplacePage()
{
    // The panel's views sit in this page's layouts: it takes them with it first.
    delete m_panel.data();
}

// Ends the panel of the former account and, if someone is signed in, starts one for the new
// account. The catalogue itself is reloaded by the state, not here.
void MarketplacePage::followAccount()
{
    delete m_panel.data();
    // The record describes the deleted panel's entries and views. It goes in the same step, so
    // that no repaint shows the former account's desktop apps.
    m_record.reset();
    if (!m_state->isSignedIn()) {
        refresh();
        return;
    }
    // User "u1" in organisation "o7" gives "u1.o7"; with no organisation the dot stays and the
    // scope is "u1.".
    const QString scope = m_state->userId() + u'.' + m_state->orgId().value_or(QString());
    m_panel = new DesktopAppsPanel(
        DesktopAppsPanel::Services{.marketplace = m_services.marketplace,
                                   .desktopApps = m_services.desktopApps,
                                   .imageCache = m_services.imageCache,
                                   .lifecycle = m_services.lifecycle},
        scope,
        [this](const DesktopAppsPanelRecord &record) { takeRecord(record); },
        [this] { m_state->resetPage(); },
        this);
    m_panel->start();
}

// The state hears of the record before the repaint, because its cached search texts may have to go
// before the new entries are matched against the query.
void MarketplacePage::takeRecord(const DesktopAppsPanelRecord &record)
{
    m_record = record;
    m_state->noteDesktopRecord(record);
    refresh();
}

QCoro::Task<> MarketplacePage::refreshAll()
{
    const QPointer<MarketplacePage> self(this);
    // Both tasks are created before the first wait. QCoro tasks run as soon as they are made, so
    // the two loads overlap and the pull lasts as long as the slower one.
    QCoro::Task<> catalogue = m_state->load();
    QCoro::Task<> desktop = m_record && m_record->refresh ? m_record->refresh() : nothing();
    co_await std::move(catalogue);
    co_await std::move(desktop);
    if (!self)
        co_return;
}

// Repaints the page from the current state. It may be called at any time after construction, and
// repeated calls lead to the same picture.
void MarketplacePage::refresh()
{
    // A call that comes from within a repaint is dropped, not queued: the layouts are half taken
    // apart then. Each way out below has to clear the flag, or the page would stop updating.
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_state->setStrings(&::strings(this));
    m_frame->appBar()->setTitle(::strings(this).marketplaceTitle());
    const bool signedIn = m_state->isSignedIn();
    if (!signedIn) {
        // The prompt is made once and kept over repeated signed-out repaints, so a click on its
        // button is not cut off by one.
        if (!m_login) {
            m_login = MarketplaceStateViews::loginRequired(
                [this] {
                    if (m_onLogin)
                        m_onLogin(this);
                },
                this);
            m_body->addWidget(m_login, 1);
        }
        m_login->show();
        m_pull->hide();
        m_refreshing = false;
        return;
    }
    if (m_login) {
        // Hidden at once, but deleted later, as sign-in may have come from a click on this very
        // view.
        m_login->hide();
        m_login->deleteLater();
        m_login = nullptr;
    }
    m_pull->show();
    rebuildCatalog();
    m_refreshing = false;
}

void MarketplacePage::clearTransient()
{
    while (QLayoutItem *item = m_transient->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The panel's views go back to it; the page's own are dropped later (a retry
            // button may still be in its click).
            if (m_panel && widget == m_record->downloadManager) {
                widget->hide();
            } else if (m_panel && widget == m_record->loadingPlaceholder) {
                widget->hide();
            } else {
                widget->hide();
                widget->deleteLater();
            }
        }
        // takeAt() hands the layout item over to the caller. Deleting it frees the item alone, not
        // the widget it pointed to.
        delete item;
    }
}

// Brings the widgets in line with a fresh view: first the parts taken from the desktop record,
// then the transient rows, then the cards and pagination. The choice of what to show is made in
// the state's catalogView(); here it is carried out.
void MarketplacePage::rebuildCatalog()
{
    const DesktopAppsPanelRecord *record = m_record ? &*m_record : nullptr;
    const QString language = MarketplaceApp::currentLanguageCode();
    // Kept as a member for catalogView() callers. Its card indexes point into the app list and the
    // record's entries as they are now, and hold because nothing here waits before they are used.
    m_view = m_state->catalogView(record, language);
    const MarketplaceCatalogView &view = m_view;
    using View = MarketplaceCatalogView;

    // The progress row above the catalogue, whatever the tab.
    if (record && record->downloadProgress) {
        // Adding the widget gives it the slot's parent, so this test is false on later repaints
        // and the row is not inserted again.
        if (record->downloadProgress->parentWidget() != m_progressSlot->parentWidget())
            m_progressSlot->addWidget(record->downloadProgress);
        record->downloadProgress->show();
    }
    // The toolbar in the app bar, shown in the desktop tab.
    if (record && record->toolbarActions && record->toolbarActions != m_toolbar) {
        // Remembered to add a given toolbar once. The pointer clears itself when the toolbar is
        // destroyed, so the one of a later panel is seen as new.
        m_toolbar = record->toolbarActions.data();
        m_frame->appBar()->addAction(m_toolbar);
    }
    // Its filters and "Check again" have nothing to act on where nothing is offered.
    if (m_toolbar)
        m_toolbar->setVisible(view.desktopTab && !view.desktopNotOffered);

    m_hero->setVisible(view.showHero);
    // Counts the whole catalogue and all entries, whatever the tab or query.
    m_hero->setCounts(m_state->apps(), record ? record->entries.size() : 0);
    m_filters->setFilter(m_state->filter());

    // Has to come before the rows below are added, or those of the last repaint would stay above
    // them.
    clearTransient();
    const MarketplaceTexts texts = MarketplaceTexts::of(this);
    // The retry starts a load, which clears the error and signals a change. This row is therefore
    // removed while its button's click is still running.
    if (view.inlineError)
        m_transient->addWidget(MarketplaceStateViews::inlineError(
            m_state->error().value_or(QString()),
            [this] { runDetached(m_state->load(), u"[marketplace] load"_s); },
            this));
    if (view.desktopError)
        m_transient->addWidget(MarketplaceStateViews::inlineError(
            MarketplaceTexts::forLocale().desktopLoadFailed(),
            [this] {
                // Looked up at the time of the click, since the record may have been replaced or
                // dropped since this row was made.
                if (m_record && m_record->refresh)
                    runDetached(m_record->refresh(), u"[marketplace] desktop refresh"_s);
            },
            this,
            u"marketplace-desktop-error"_s));
    if (view.desktopNotOffered)
        m_transient->addWidget(MarketplaceStateViews::notice(
            texts.desktopNotOfferedOnLinux(), this, u"marketplace-desktop-not-offered"_s));
    if (view.showDownloadManager) {
        // The state sets showDownloadManager just when there is a record with a manager, so
        // neither is tested again.
        m_transient->addWidget(record->downloadManager, 0, Qt::AlignLeft);
        record->downloadManager->show();
    }
    switch (view.stateView) {
    case View::StateView::progress: {
        auto *progress = new CircularProgressIndicator;
        progress->setObjectName(u"marketplace-progress"_s);
        m_transient->addWidget(progress, 0, Qt::AlignHCenter);
        break;
    }
    case View::StateView::placeholder:
        if (record && record->loadingPlaceholder) {
            m_transient->addWidget(record->loadingPlaceholder);
            record->loadingPlaceholder->show();
        }
        break;
    case View::StateView::errorState:
        m_transient->addWidget(MarketplaceStateViews::errorState(
            m_state->error().value_or(QString()),
            [this] { runDetached(m_state->load(), u"[marketplace] load"_s); },
            this));
        break;
    case View::StateView::none:
        break;
    }
    // These texts go into the transient rows; for them, as for no body at all, the grid is hidden
    // further down.
    switch (view.body) {
    case View::Body::emptyFiltered:
        m_transient->addWidget(MarketplaceStateViews::emptyState(true, this));
        break;
    case View::Body::emptyCatalog:
        m_transient->addWidget(MarketplaceStateViews::emptyState(false, this));
        break;
    case View::Body::noneInstalled:
        m_transient->addWidget(MarketplaceStateViews::centredText(texts.desktopNoneInstalled(),
                                                                  u"marketplace-none-installed"_s));
        break;
    case View::Body::grid:
    case View::Body::none:
        break;
    }

    // The cards of the shown page in display order, reused or new. What is missing from this list
    // leaves the cache below.
    QList<QWidget *> cards;
    // A view card carries either an index into the apps or one into the desktop entries.
    for (const View::Card &card : view.cards) {
        QWidget *made = nullptr;
        if (card.appIndex)
            made = appCard(m_state->apps().at(*card.appIndex), card.position);
        else if (record && card.desktopIndex)
            made = record->entries.at(*card.desktopIndex).buildCard(card.position);
        if (made)
            cards.append(made);
    }
    // The grid deletes the cards it drops: a cached one would come back from the dead, and a
    // press under way on it (an accessible press clicks 100 ms later) would be lost.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it->card && cards.contains(it->card.data()))
            ++it;
        else
            it = m_cards.erase(it);
    }
    m_grid->setCards(cards);
    m_grid->setVisible(view.body == View::Body::grid);
    // An empty result has a page count of 0 and is passed as page 0 of 1.
    m_pagination->setPage(view.shownPage, std::max(1, view.pageCount));
    m_pagination->setVisible(view.body == View::Body::grid && view.pageCount > 1);
}

// Gives the cached card of the app if nothing it shows has changed, otherwise builds and caches a
// new one. Reuse keeps a press alive over a repaint.
QWidget *MarketplacePage::appCard(const MarketplaceApp &app, qint64 position)
{
    const bool busy = m_state->busyAppId() == app.id;
    const bool starting = m_state->startingAppId() == app.id;
    // Holds what a card's look depends on. Generation 3, position 17 and a running action begin it
    // with "3|17|1". The generation rises with each new app list, so changed app data makes new
    // cards, while an action on one app leaves the signatures of the others alone.
    const QString signature = u"%1|%2|%3|%4|%5|%6"_s.arg(m_state->appsGeneration())
                                  .arg(position)
                                  .arg(busy)
                                  .arg(starting)
                                  .arg(::strings(this).isChinese())
                                  .arg(int(ThemeScope::of(this).brightness));
    // An unknown id gives an empty entry, and a card deleted elsewhere has a null pointer; both
    // lead to a new card.
    const CachedCard cached = m_cards.value(app.id);
    if (cached.card && cached.signature == signature)
        return cached.card;
    MarketplaceAppCard::Options options;
    options.index = position;
    options.languageCode = MarketplaceApp::currentLanguageCode();
    options.apiBase = m_apiBase;
    options.assetHeaders = m_state->assetRequestHeaders();
    options.cache = m_services.imageCache;
    options.busy = busy;
    options.starting = starting;
    options.canManage = app.isSubscribed();
    auto *card = new MarketplaceAppCard(app, options, m_grid);
    // The slots keep the id and not the app, so that act() finds the app's data as it is at the
    // time of the press.
    const QString id = app.id;
    connect(card, &MarketplaceAppCard::detailsRequested, this, [this, id](QWidget *anchor) {
        // The pressed button may be gone by the time the dialog opens, for instance after a
        // repaint; the dialogs then open over the page.
        const QPointer<QWidget> pressed(anchor);
        act(id, [pressed](MarketplacePageState &state, MarketplaceApp app) {
            return state.showDetails(std::move(app), pressed);
        });
    });
    connect(card, &MarketplaceAppCard::primaryRequested, this, [this, id](QWidget *anchor) {
        const QPointer<QWidget> pressed(anchor);
        act(id, [pressed](MarketplacePageState &state, MarketplaceApp app) {
            return state.runPrimaryAction(std::move(app), pressed);
        });
    });
    connect(card, &MarketplaceAppCard::manageRequested, this, [this, id] {
        act(id, [](MarketplacePageState &state, MarketplaceApp app) {
            return state.manageSharedApp(std::move(app));
        });
    });
    connect(card,
            &MarketplaceAppCard::privateActionRequested,
            this,
            [this, id](MarketplaceCardPresentation::MenuAction action) {
                act(id, [action](MarketplacePageState &state, MarketplaceApp app) {
                    return state.handlePrivateAction(std::move(app), action);
                });
            });
    // Replaces an outdated entry of the same id. The former card is then missing from the new
    // list, and the grid drops it.
    m_cards.insert(app.id, {card, signature});
    return card;
}

// Looks the app up by id and starts the action without waiting for it. If the app has left the
// list since the card was made, the press does nothing.
void MarketplacePage::act(
    const QString &appId,
    const std::function<QCoro::Task<>(MarketplacePageState &, MarketplaceApp)> &action)
{
    for (const MarketplaceApp &app : m_state->apps()) {
        if (app.id != appId)
            continue;
        // A copy, because a reload may replace the list while the action waits for a dialog or a
        // request.
        MarketplaceApp shown = app;
        runDetached(action(*m_state, std::move(shown)), u"[marketplace] app action"_s);
        return;
    }
}

void MarketplacePage::scrollToGrid()
{
    if (!m_grid->isVisible())
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Measured within the scrolled content, so the result does not depend on the current scroll
    // position and can be compared with scroll bar values.
    const int top = m_grid->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    // A grid at 600 in a viewport 800 high gives 600 - 32 = 568, then limited to what the bar can
    // reach, as on a short last page.
    const int target = std::clamp(int(top - kScrollAlignment * m_scroll->viewport()->height()),
                                  bar->minimum(),
                                  bar->maximum());
    if (ReducedMotion::instance().isReduced()) {
        bar->setValue(target);
        return;
    }
    // With no start value set, the movement begins where the bar stands. The animation frees
    // itself at its end.
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(kScrollDurationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
