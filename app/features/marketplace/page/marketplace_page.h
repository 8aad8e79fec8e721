#pragma once

#include "features/marketplace/desktop/panel/desktop_apps_panel.h"
#include "features/marketplace/desktop/panel/desktop_apps_panel_record.h"
#include "features/marketplace/page/marketplace_app_card.h"
#include "features/marketplace/page/marketplace_catalog_view.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class AppClock;
class AppLifecycle;
class AuthSessionController;
class DesktopAppsService;
class ImageFileCache;
class MarketplaceFilters;
class MarketplaceHero;
class MarketplaceLineupGrid;
class MarketplaceClipboard;
class MarketplaceLineupPagination;
class MarketplacePageDialogs;
class MarketplacePageState;
class MarketplaceService;
class PageScaffold;
class PullToRefresh;
class QScrollArea;
class QVBoxLayout;
class ScopeFollower;
struct MarketplaceApp;

// The marketplace screen of the signed-in organisation: hero, search and tabs, the catalogue
// sixteen cards a page with the desktop apps of this machine, and the signed-out prompt.
// Signed in, it holds one desktop apps panel per user and organisation.
class MarketplacePage : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        AuthSessionController &session;
        MarketplaceService &marketplace;
        DesktopAppsService &desktopApps;
        ImageFileCache *imageCache = nullptr;
        // The application's when none.
        AppLifecycle *lifecycle = nullptr;
        // The system's when none.
        MarketplaceClipboard *clipboard = nullptr;
        AppClock *clock = nullptr;
    };

    // onLogin opens the sign-in page from the widget pressed.
    MarketplacePage(Services services,
                    QUrl apiBase,
                    std::function<void(QWidget *origin)> onLogin,
                    QWidget *parent = nullptr);
    ~MarketplacePage() override;

    MarketplacePageState &state() const { return *m_state; }
    DesktopAppsPanel *panel() const { return m_panel; }
    const MarketplaceCatalogView &catalogView() const { return m_view; }
    MarketplaceLineupGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }
    PullToRefresh *pullToRefresh() const { return m_pull; }
    // The pull's work: the catalogue and the desktop refresh together.
    QCoro::Task<> refreshAll();

private:
    void followAccount();
    void takeRecord(const DesktopAppsPanelRecord &record);
    void refresh();
    void rebuildCatalog();
    QWidget *appCard(const MarketplaceApp &app, qint64 position);
    void clearTransient();
    void scrollToGrid();
    // The catalogue's app of the id as the card showed it, and the card's action on it.
    void act(const QString &appId,
             const std::function<QCoro::Task<>(MarketplacePageState &, MarketplaceApp)> &action);

    Services m_services;
    QUrl m_apiBase;
    std::function<void(QWidget *origin)> m_onLogin;
    // Before the state, so it goes after it.
    std::unique_ptr<MarketplacePageDialogs> m_dialogs;
    std::unique_ptr<MarketplacePageState> m_state;
    QPointer<DesktopAppsPanel> m_panel;
    std::optional<DesktopAppsPanelRecord> m_record;
    MarketplaceCatalogView m_view;
    PageScaffold *m_frame = nullptr;
    QVBoxLayout *m_body = nullptr;
    QVBoxLayout *m_progressSlot = nullptr;
    QWidget *m_login = nullptr;
    QScrollArea *m_scroll = nullptr;
    PullToRefresh *m_pull = nullptr;
    QVBoxLayout *m_column = nullptr;
    MarketplaceHero *m_hero = nullptr;
    MarketplaceFilters *m_filters = nullptr;
    QVBoxLayout *m_transient = nullptr;
    MarketplaceLineupGrid *m_grid = nullptr;
    MarketplaceLineupPagination *m_pagination = nullptr;
    QPointer<QWidget> m_toolbar;
    struct CachedCard
    {
        QPointer<MarketplaceAppCard> card;
        QString signature;
    };
    QHash<QString, CachedCard> m_cards;
    bool m_refreshing = false;
    std::unique_ptr<ScopeFollower> m_scopes;
};
