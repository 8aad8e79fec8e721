#pragma once

#include "features/marketplace/desktop/desktop_catalog_app.h"
#include "features/marketplace/desktop/desktop_download.h"
#include "features/marketplace/desktop/desktop_installer.h"
#include "features/marketplace/desktop/desktop_release.h"

#include "core/cancel_token.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppLifecycle;
class DesktopAppsService;
class MarketplaceService;

// One listed desktop application: the catalogue (or stored) entry, the installer chosen for
// this machine, the one found installed, and its releases for this platform.
struct DesktopAppsEntry
{
    DesktopCatalogApp app;
    std::optional<DesktopInstaller> available;
    std::optional<DesktopInstaller> installed;
    QList<DesktopRelease> releases;
};

// The last failure of one app, as its card words it.
enum class DesktopAppFailure { open, install, download, timeout, connection };

// Everything about desktop applications on this machine for one account scope: the merged
// list of catalogue entries and installed apps, the saved installers, the one download or
// installation in progress, the failures, and the two toggles. Holds no widget; its flows
// are awaited by the panel's views. Destroying it ends every flow at its next step and
// cancels the running download.
class DesktopAppsPanelState : public QObject
{
    Q_OBJECT

public:
    // Where a download's address comes from: the service, or the release's own address.
    using AddressSource = std::function<QCoro::Task<QUrl>()>;

    static constexpr double kProgressStep = 0.005;

    // scope: the user id, ".", the organisation id (empty without one). lifecycle: whose
    // returns to the foreground refresh; none follows nothing.
    DesktopAppsPanelState(MarketplaceService &marketplace,
                          DesktopAppsService &desktopApps,
                          QString scope,
                          AppLifecycle *lifecycle,
                          QObject *parent = nullptr);
    ~DesktopAppsPanelState() override;

    // Refresh, list the saved installers, clear stale downloads; nothing of it awaited.
    void start();

    // Reloads and detects everything; a second call while one runs is dropped, and so is
    // every call once the device proved to be one the catalogue serves nothing for.
    QCoro::Task<> refresh();
    void loadDownloads();
    void selectInstalled(bool installedOnly);
    void setShowDownloads(bool show);
    void cancelDownload();
    // The card's primary action: open, install a saved installer, or download.
    QCoro::Task<> run(DesktopAppsEntry entry);
    // What the choose-download dialog picked for entry.
    QCoro::Task<> runPicked(DesktopAppsEntry entry, DesktopInstaller picked);
    // Downloads (unless saved) and installs a release installer; no refresh follows.
    QCoro::Task<> runRelease(QString appId, DesktopInstaller installer);
    void deleteDownload(const DesktopDownload &download);

    // The saved installer of the same id and digest that is not being deleted.
    std::optional<DesktopDownload> cached(const DesktopInstaller &installer) const;
    // The failure kind to record for a failure of a step of kind.
    static DesktopAppFailure downloadError(DesktopAppFailure kind, const std::exception &failure);
    // "<app name> · <version>", the progress row's label.
    static QString progressLabelFor(const DesktopInstaller &installer);

    const QString &scope() const { return m_scope; }
    const QList<DesktopAppsEntry> &entries() const { return m_entries; }
    const QList<DesktopDownload> &downloads() const { return m_downloads; }
    bool isDeleting(const QString &file) const { return m_deleting.contains(file); }
    const std::optional<QString> &progressLabel() const { return m_progressLabel; }
    const std::optional<double> &progress() const { return m_progress; }
    bool showDownloads() const { return m_showDownloads; }
    bool loadingDownloads() const { return m_loadingDownloads; }
    bool downloadsFailed() const { return m_downloadsFailed; }
    bool deleteFailed() const { return m_deleteFailed; }
    bool isLaunched(const QString &appId) const { return m_launched.contains(appId); }
    std::optional<DesktopAppFailure> failure(const QString &appId) const;
    // A download runs and can still be cancelled.
    bool canCancel() const { return m_cancelToken && !m_cancelToken->isCancelled(); }
    const std::optional<QString> &busyId() const { return m_busyId; }
    bool refreshing() const { return m_refreshing; }
    bool loadError() const { return m_loadError; }
    // The catalogue serves nothing for this device: no retry can change it.
    bool platformNotOffered() const { return m_platformNotOffered; }
    bool installedOnly() const { return m_installedOnly; }
    // How often the download progress changed the state, for the rebuild budget.
    int progressChanges() const { return m_progressChanges; }
    const DesktopAppsService &desktopApps() const { return m_desktopApps; }

Q_SIGNALS:
    void changed();
    // After the installed-only filter changed: the page returns to its first page.
    void installedFilterChanged();
    // A release installer was handed to the system (a disk image or another installer).
    void releaseInstallerOpened(bool diskImage);

private:
    QCoro::Task<std::optional<QString>> fetchInstaller(DesktopInstaller installer,
                                                       std::shared_ptr<CancelToken> handle,
                                                       AddressSource address);
    void applyProgress(double value);
    void endAction();
    void recordFailure(const QString &appId, DesktopAppFailure failure);
    void removeDownload(const QString &file);

    MarketplaceService &m_marketplace;
    DesktopAppsService &m_desktopApps;
    const QString m_scope;
    AppLifecycle *m_lifecycle;
    QList<DesktopAppsEntry> m_entries;
    // Insertion-ordered by file path.
    QList<DesktopDownload> m_downloads;
    QSet<QString> m_deleting;
    std::optional<QString> m_progressLabel;
    bool m_showDownloads = false;
    bool m_loadingDownloads = true;
    bool m_downloadsFailed = false;
    bool m_deleteFailed = false;
    QSet<QString> m_launched;
    QHash<QString, DesktopAppFailure> m_failures;
    std::shared_ptr<CancelToken> m_cancelToken;
    std::optional<QString> m_busyId;
    std::optional<double> m_progress;
    bool m_refreshing = false;
    bool m_loadError = false;
    bool m_platformNotOffered = false;
    bool m_installedOnly = false;
    int m_progressChanges = 0;
    TaskOwner m_tasks;
};
