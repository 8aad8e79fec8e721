/*
 * Connects the panel state with the page that lays out its views. A change of the state runs
 * rebuild(), which updates the views and cards already built, takes back those no longer wanted,
 * and hands the builder a fresh record. Most views are made on first need, in record() or when the
 * page calls an entry's build function. They are held in QPointers because the page may move them
 * into its own layouts, where they can be deleted with it. Card clicks start detached coroutines
 * that look the entry up again by id.
 */
#include "features/marketplace/desktop/panel/desktop_apps_panel.h"

#include "features/marketplace/desktop/panel/desktop_app_card.h"
#include "features/marketplace/desktop/panel/desktop_apps_panel_state.h"
#include "features/marketplace/desktop/panel/desktop_apps_toolbar.h"
#include "features/marketplace/desktop/panel/desktop_choose_download_dialog.h"
#include "features/marketplace/desktop/panel/desktop_download_manager.h"
#include "features/marketplace/desktop/panel/desktop_download_progress.h"
#include "features/marketplace/desktop/panel/desktop_loading_cards.h"
#include "features/marketplace/lineup/marketplace_lineup_grid.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "platform/desktop/app_toast.h"

using namespace Qt::StringLiterals;

namespace {

// Gives the refresh function of a record a finished task to return once the panel is gone. That
// function is a plain lambda rather than a coroutine, so its captures need not outlive a
// suspension.
QCoro::Task<> nothingToRefresh()
{
    co_return;
}

} // namespace

DesktopAppsPanel::DesktopAppsPanel(Services services,
                                   QString scope,
                                   Builder builder,
                                   std::function<void()> onFilterChanged,
                                   QWidget *parent)
    : QWidget(parent)
    , m_imageCache(services.imageCache)
    , m_builder(std::move(builder))
    , m_onFilterChanged(std::move(onFilterChanged))
{
    setObjectName(u"desktop-apps-panel"_s);
    // Only a shelf for the views and cards the page is not showing.
    hide();
    AppLifecycle *lifecycle = services.lifecycle ? services.lifecycle : &AppLifecycle::instance();
    m_state = std::make_unique<DesktopAppsPanelState>(
        services.marketplace, services.desktopApps, std::move(scope), lifecycle);
    connect(m_state.get(), &DesktopAppsPanelState::changed, this, [this] { rebuild(); });
    connect(m_state.get(), &DesktopAppsPanelState::installedFilterChanged, this, [this] {
        if (m_onFilterChanged)
            m_onFilterChanged();
    });
    connect(m_state.get(),
            &DesktopAppsPanelState::releaseInstallerOpened,
            this,
            [this](bool diskImage) { showReleaseMessage(diskImage); });
    // Takes a reference to the state, so the state has to be created first.
    m_toolbar = new DesktopAppsToolbar(*m_state, this);
    m_loadingCards = new DesktopLoadingCards(this);
}

DesktopAppsPanel::~DesktopAppsPanel()
{
    // The page may hold the views in its layout: they go with the panel.
    for (const QPointer<DesktopAppCard> &card : std::as_const(m_cards))
        delete card.data();
    delete m_toolbar.data();
    delete m_downloadManager.data();
    delete m_progress.data();
    delete m_loadingCards.data();
    // The state goes last, since the toolbar, download manager and progress view were built with
    // references to it. Deleting through an empty QPointer above does nothing, so views never made
    // or already gone need no check.
    m_state.reset();
}

void DesktopAppsPanel::start()
{
    m_state->start();
    // Builds even if start() reported no change, so that the page receives a first record.
    rebuild();
}

// Returns a copy, so a caller can keep the entry across a suspension while the state's list
// changes.
std::optional<DesktopAppsEntry> DesktopAppsPanel::entryOf(const QString &appId) const
{
    for (const DesktopAppsEntry &entry : m_state->entries()) {
        if (entry.app.id() == appId)
            return entry;
    }
    return std::nullopt;
}

DesktopAppCard *DesktopAppsPanel::cardFor(const QString &appId) const
{
    // Null for an id that has no card yet and also for a card deleted since, because a QPointer
    // clears itself when its object dies.
    return m_cards.value(appId).data();
}

DesktopAppCard *DesktopAppsPanel::card(const DesktopAppsEntry &entry, qint64 position)
{
    const QString id = entry.app.id();
    const DesktopAppCardModel model = DesktopAppCardModel::of(entry, *m_state);
    // Null also when the earlier card was deleted elsewhere; a new one is then made and replaces
    // the dead pointer in the hash.
    DesktopAppCard *made = m_cards.value(id).data();
    if (made) {
        made->setPosition(position);
        made->setModel(model);
        return made;
    }
    made = new DesktopAppCard(model, position, m_imageCache, this);
    made->hide();
    MarketplaceLineupGrid::setShelf(made, this);
    // Captures the id, not the entry, because the card outlives refreshes and a captured entry
    // would go stale. A click for an id no longer listed does nothing.
    connect(made, &DesktopAppCard::runRequested, this, [this, id] {
        if (const std::optional<DesktopAppsEntry> current = entryOf(id))
            runDetached(m_state->run(*current), u"[marketplace] desktop app action"_s);
    });
    connect(made, &DesktopAppCard::chooseRequested, this, [this, id](QWidget *context) {
        runDetached(chooseDownload(context, id), u"[marketplace] choose download"_s);
    });
    m_cards.insert(id, made);
    return made;
}

QCoro::Task<> DesktopAppsPanel::chooseDownload(QWidget *context, QString appId)
{
    const std::optional<DesktopAppsEntry> entry = entryOf(appId);
    if (!entry)
        co_return;
    // The panel can be destroyed while the dialog is open, so this must be checked before any
    // member is touched again. After the last await below no member is used, so one check is
    // enough.
    const QPointer<DesktopAppsPanel> self(this);
    const bool idle = !m_state->busyId().has_value();
    QCoro::Task<std::optional<DesktopInstaller>> choosing =
        DesktopChooseDownloadDialog::choose(context ? context : this, *entry, idle);
    const std::optional<DesktopInstaller> picked = co_await std::move(choosing);
    // An empty pick ends here without running anything.
    if (!self || !picked)
        co_return;
    const DesktopInstaller installer = *picked;
    QCoro::Task<> running = m_state->runPicked(*entry, installer);
    co_await std::move(running);
}

void DesktopAppsPanel::showReleaseMessage(bool diskImage)
{
    const MarketplaceTexts texts = MarketplaceTexts::forLocale();
    // The panel itself is hidden, so the toast is shown over the page when there is one.
    QWidget *context = parentWidget() ? parentWidget() : this;
    AppToast::show(context,
                   diskImage ? texts.desktopDiskImageOpened() : texts.desktopInstallerOpened());
}

DesktopAppsPanelRecord DesktopAppsPanel::record()
{
    DesktopAppsPanelRecord record;
    const DesktopAppsPanelState &state = *m_state;
    if (state.showDownloads()) {
        // Made on first need and then reused. If the page deleted the view in the meantime, the
        // QPointer is empty and a new one is made.
        if (!m_downloadManager)
            m_downloadManager = new DesktopDownloadManager(*m_state, this);
        record.downloadManager = m_downloadManager.data();
    }
    if (state.progressLabel()) {
        if (!m_progress)
            m_progress = new DesktopDownloadProgress(*m_state, this);
        record.downloadProgress = m_progress.data();
    }
    for (const DesktopAppsEntry &entry : state.entries()) {
        const QString id = entry.app.id();
        record.entries.append(
            {entry.app,
             [self = QPointer<DesktopAppsPanel>(this), id](qint64 position) -> QWidget * {
                 // The page may keep a record for longer than the panel or the entry exists. Both
                 // are looked up when the function is called, and it returns null when either is
                 // gone.
                 if (!self)
                     return nullptr;
                 const std::optional<DesktopAppsEntry> current = self->entryOf(id);
                 return current ? self->card(*current, position) : nullptr;
             },
             entry.installed.has_value()});
    }
    record.installedOnly = state.installedOnly();
    record.loadError = state.loadError();
    record.platformNotOffered = state.platformNotOffered();
    record.loading = state.refreshing();
    record.loadingPlaceholder = m_loadingCards.data();
    record.refresh = [self = QPointer<DesktopAppsPanel>(this)]() -> QCoro::Task<> {
        if (!self)
            return nothingToRefresh();
        return self->m_state->refresh();
    };
    record.toolbarActions = m_toolbar.data();
    return record;
}

void DesktopAppsPanel::rebuild()
{
    const DesktopAppsPanelState &state = *m_state;
    // Views the page must no longer show come back to the shelf, out of its layout.
    auto shelve = [this](QWidget *view) {
        // A view already on the shelf has this panel as its parent and is left alone. Moving one
        // back here takes it out of the page's widget tree, so it is not destroyed along with that
        // part of the page.
        if (view && view->parentWidget() != this) {
            view->hide();
            view->setParent(this);
        }
    };
    // Nothing is created in these steps; record() does that at the end. Here existing views are
    // either shelved or refreshed.
    if (!state.showDownloads())
        shelve(m_downloadManager.data());
    else if (m_downloadManager)
        m_downloadManager->refresh();
    if (!state.progressLabel())
        shelve(m_progress.data());
    else if (m_progress)
        m_progress->refresh();
    if (m_toolbar)
        m_toolbar->refresh();
    // Updates cards that exist and skips entries without one. The position is left alone, because
    // the page supplies it when it calls the entry's build function. Cards of entries that dropped
    // out of the list stay in m_cards and are reused if the entry returns.
    for (const DesktopAppsEntry &entry : state.entries()) {
        if (DesktopAppCard *built = m_cards.value(entry.app.id()).data())
            built->setModel(DesktopAppCardModel::of(entry, state));
    }
    // Comes last, so that the page lays out views that are already up to date.
    if (m_builder)
        m_builder(record());
}
