#pragma once

#include "features/marketplace/desktop/panel/desktop_apps_panel_record.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppLifecycle;
class DesktopAppCard;
class DesktopAppsPanelState;
class DesktopAppsService;
class DesktopAppsToolbar;
class DesktopDownloadManager;
class DesktopDownloadProgress;
class DesktopLoadingCards;
class ImageFileCache;
class MarketplaceService;
struct DesktopAppsEntry;

// The widget side of the desktop apps for one account scope. Draws nothing of its own: on
// every change of its state it calls the page's builder with the record of its views,
// entries and flags, and the page lays them out. Cards are kept per app id. Destroying the
// panel deletes its views wherever the page put them and cancels the running download.
class DesktopAppsPanel : public QWidget
{
    Q_OBJECT

public:
    using Builder = std::function<void(const DesktopAppsPanelRecord &record)>;

    struct Services
    {
        MarketplaceService &marketplace;
        DesktopAppsService &desktopApps;
        // Logos and artwork; none shows neither.
        ImageFileCache *imageCache = nullptr;
        // Returns to the foreground refresh; the application's when none.
        AppLifecycle *lifecycle = nullptr;
    };

    // parent: the page, whose scopes the views follow. onFilterChanged runs after the
    // installed-only filter changed.
    DesktopAppsPanel(Services services,
                     QString scope,
                     Builder builder,
                     std::function<void()> onFilterChanged,
                     QWidget *parent);
    ~DesktopAppsPanel() override;

    // Starts the state (refresh, saved installers, stale downloads) and builds once.
    void start();
    DesktopAppsPanelState &state() const { return *m_state; }
    DesktopAppsPanelRecord record();
    // The card of app id when it was built.
    DesktopAppCard *cardFor(const QString &appId) const;
    // Opens the choose-download dialog of the entry over context and runs what it picks.
    QCoro::Task<> chooseDownload(QWidget *context, QString appId);

private:
    void rebuild();
    DesktopAppCard *card(const DesktopAppsEntry &entry, qint64 position);
    std::optional<DesktopAppsEntry> entryOf(const QString &appId) const;
    void showReleaseMessage(bool diskImage);

    ImageFileCache *m_imageCache;
    Builder m_builder;
    std::function<void()> m_onFilterChanged;
    std::unique_ptr<DesktopAppsPanelState> m_state;
    QHash<QString, QPointer<DesktopAppCard>> m_cards;
    QPointer<DesktopAppsToolbar> m_toolbar;
    QPointer<DesktopDownloadManager> m_downloadManager;
    QPointer<DesktopDownloadProgress> m_progress;
    QPointer<DesktopLoadingCards> m_loadingCards;
};
