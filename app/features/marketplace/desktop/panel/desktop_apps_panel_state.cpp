/*
 * Keeps the desktop apps of one scope and runs their opening, downloading and installing as
 * coroutines. refresh() merges stored records with the catalogue, detects what is installed and
 * rebuilds m_entries. run() and runRelease() fetch through fetchInstaller(), which adds the file
 * to m_downloads, where cached() finds it next time. Only one of these actions runs at a time: it
 * holds m_busyId until endAction(). Each coroutine takes a guard from m_tasks and tests it after
 * waiting, before it touches members, since the object may be gone by then. Views read the state
 * again on changed().
 */
#include "features/marketplace/desktop/panel/desktop_apps_panel_state.h"

#include "features/marketplace/catalog/marketplace_service.h"
#include "features/marketplace/desktop/desktop_apps_service.h"
#include "features/marketplace/desktop/desktop_device.h"
#include "features/marketplace/desktop/desktop_platform_not_offered.h"
#include "features/marketplace/desktop/panel/desktop_installer_facts.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"
#include "core/app_lifecycle.h"
#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "core/format_exception.h"
#include "core/http/http_exception.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Compared for equality with a FormatException's message, so both wordings must stay identical or
// a changed file stays listed as saved.
const QString kChecksumMismatch = u"Installer checksum mismatch"_s;

// Wraps an address that is already known in a task, so a release's own link fits AddressSource
// like one the service has to be asked for.
QCoro::Task<QUrl> readyAddress(QUrl address)
{
    co_return address;
}

// Catalogue apps replace stored ones of the same id in their place; new ids follow in order.
QList<DesktopCatalogApp> mergeById(const QList<DesktopCatalogApp> &stored,
                                   const QList<DesktopCatalogApp> &catalogue)
{
    // Stored [a, b] and catalogue [b2, c], where b2 has the id of b, give [a, b2, c].
    QList<DesktopCatalogApp> merged;
    QHash<QString, qsizetype> places;
    for (const QList<DesktopCatalogApp> *apps : {&stored, &catalogue}) {
        for (const DesktopCatalogApp &app : *apps) {
            const auto place = places.constFind(app.id());
            if (place != places.constEnd()) {
                merged[*place] = app;
            } else {
                // The size before the append is the index this app is about to take.
                places.insert(app.id(), merged.size());
                merged.append(app);
            }
        }
    }
    return merged;
}

} // namespace

// Both services are held by reference and must outlive this object and also its suspended flows:
// fetchInstaller() still discards its temporary file through the service after the state is gone.
DesktopAppsPanelState::DesktopAppsPanelState(MarketplaceService &marketplace,
                                             DesktopAppsService &desktopApps,
                                             QString scope,
                                             AppLifecycle *lifecycle,
                                             QObject *parent)
    : QObject(parent)
    , m_marketplace(marketplace)
    , m_desktopApps(desktopApps)
    , m_scope(std::move(scope))
    , m_lifecycle(lifecycle)
{}

// The token is shared with the running flow, so the cancellation still reaches it once the members
// are destroyed.
DesktopAppsPanelState::~DesktopAppsPanelState()
{
    if (m_cancelToken)
        m_cancelToken->cancel();
}

void DesktopAppsPanelState::start()
{
    if (m_lifecycle) {
        // Apps can be installed or removed while this one is in the background, and only a new
        // detection shows it.
        connect(m_lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
            if (state == AppLifecycle::State::resumed)
                runDetached(refresh(), u"[marketplace] desktop refresh"_s);
        });
    }
    runDetached(refresh(), u"[marketplace] desktop refresh"_s);
    // Listed from the event loop, so the first frame shows the placeholder, not a wait.
    QTimer::singleShot(0, this, [this] { loadDownloads(); });
    // The zero timer above cannot fire before control returns to the event loop, so
    // loadDownloads() lists after this call. A failed cleanup is only logged and does not stop the
    // start.
    try {
        m_desktopApps.clearOldDownloads();
    } catch (const std::exception &failure) {
        debugPrint(u"[marketplace] clearing old downloads failed: "_s +
                   QString::fromUtf8(failure.what()));
    }
}

std::optional<DesktopAppFailure> DesktopAppsPanelState::failure(const QString &appId) const
{
    const auto found = m_failures.constFind(appId);
    if (found == m_failures.constEnd())
        return std::nullopt;
    return *found;
}

QCoro::Task<> DesktopAppsPanelState::refresh()
{
    // Nothing suspends between this test and setting m_refreshing, so two calls cannot both pass.
    if (m_refreshing || m_platformNotOffered)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    DesktopAppsService &desktop = m_desktopApps;
    MarketplaceService &marketplace = m_marketplace;
    const QString scope = m_scope;
    m_refreshing = true;
    Q_EMIT changed();
    try {
        QCoro::Task<DesktopDevice> asking = desktop.device();
        const DesktopDevice device = co_await std::move(asking);
        if (!guard)
            co_return;
        // Read apart from the catalogue, so installed apps can still be listed when the catalogue
        // request fails.
        const QList<DesktopCatalogApp> stored = desktop.installedRecords(scope);
        QList<DesktopCatalogApp> catalogue;
        bool failed = false;
        // Caught separately from the outer try: a failed catalogue leaves an empty list and a
        // flag, and the refresh can go on with the stored records.
        try {
            QCoro::Task<QList<DesktopCatalogApp>> loading = marketplace.loadDesktopApps();
            catalogue = co_await std::move(loading);
        } catch (const std::exception &failure) {
            failed = true;
            debugPrint(u"[marketplace] desktop catalogue failed: "_s +
                       QString::fromUtf8(failure.what()));
        }
        if (!guard)
            co_return;
        // With a list already on screen, the old entries stay and only the error flag is raised.
        // On a first load the flow continues with the stored records instead. m_refreshing is
        // cleared here because this return skips the end of the method, and a flag left set would
        // block later refreshes.
        if (failed && !m_entries.isEmpty()) {
            m_loadError = true;
            m_refreshing = false;
            Q_EMIT changed();
            co_return;
        }
        // Every catalogue app gets a key, even when no installer suits the device. So contains()
        // later means "listed by the catalogue", while value() gives the chosen installer or
        // nothing.
        QHash<QString, std::optional<DesktopInstaller>> available;
        for (const DesktopCatalogApp &app : catalogue)
            available.insert(app.id(), device.chooseInstaller(app.installers()));
        QHash<QString, DesktopCatalogApp> storedById;
        for (const DesktopCatalogApp &app : stored)
            storedById.insert(app.id(), app);

        QList<DesktopAppsEntry> kept;
        QList<Json> detected;
        for (const DesktopCatalogApp &app : mergeById(stored, catalogue)) {
            const QString id = app.id();
            const std::optional<DesktopInstaller> chosen = available.value(id);
            // The order decides the result, because the first candidate detected wins: the
            // installer chosen for this device, then those of the stored record, then the app's
            // others for this platform.
            QList<DesktopInstaller> candidates;
            if (chosen)
                candidates.append(*chosen);
            if (const auto record = storedById.constFind(id); record != storedById.constEnd())
                candidates.append(record->installers());
            for (const DesktopInstaller &installer : app.installers()) {
                if (installer.platform() == device.platform)
                    candidates.append(installer);
            }
            std::optional<DesktopInstaller> installed;
            for (const DesktopInstaller &candidate : std::as_const(candidates)) {
                // Still needed although the last group was filtered, because a stored record's
                // installers were added unchecked.
                if (candidate.platform() != device.platform)
                    continue;
                QCoro::Task<bool> detecting = desktop.detect(candidate);
                const bool found = co_await std::move(detecting);
                if (!guard)
                    co_return;
                if (!found)
                    continue;
                installed = candidate;
                // The record to store lists only the installer that was found, so the next refresh
                // gets exactly that one from storage as a candidate.
                Json record = app.json();
                record["github_releases"] = nullptr;
                record["packages"] = Json::array({candidate.json()});
                detected.append(std::move(record));
                break;
            }
            QList<DesktopRelease> releases = app.releasesFor(device.platform, desktop.hosts());
            const bool listedByPage = available.contains(id) && app.githubReleasesUrl().has_value();
            // One reason is enough to keep an app. A stored app that is no longer detected, is
            // absent from the catalogue and has no releases meets none and leaves the list. It is
            // not in detected either, so the save below forgets it.
            if (installed || chosen || !releases.isEmpty() || listedByPage)
                kept.append({app, chosen, installed, std::move(releases)});
        }
        // Assigned only after the last detection, so views see the previous list whole while this
        // one is being built.
        m_loadError = failed;
        m_entries = kept;
        for (const DesktopAppsEntry &entry : std::as_const(m_entries)) {
            if (!entry.installed)
                continue;
            const QString id = entry.app.id();
            // Detection settles a pending installation: the launched mark and an install failure
            // go, other failures stay. The default of open only makes a missing entry compare
            // unequal to install.
            m_launched.remove(id);
            if (m_failures.value(id, DesktopAppFailure::open) == DesktopAppFailure::install)
                m_failures.remove(id);
        }
        // Announced before saving, so the new list is shown even if the records cannot be stored.
        // That failure then reaches the general handler below and sets m_loadError.
        Q_EMIT changed();
        if (!desktop.saveInstalledRecords(scope, detected))
            throw AppException(u"The installed apps could not be stored"_s);
    } catch (const DesktopPlatformNotOffered &) {
        debugPrint(u"[marketplace] the desktop catalogue serves nothing for this device"_s);
        if (guard) {
            m_platformNotOffered = true;
            m_loadError = false;
        }
    } catch (const std::exception &failure) {
        debugPrint(u"[marketplace] desktop refresh failed: "_s + QString::fromUtf8(failure.what()));
        if (guard)
            m_loadError = true;
    }
    // Both handlers end up here, also when the object was destroyed during a wait, so the members
    // need one more test.
    if (!guard)
        co_return;
    m_refreshing = false;
    Q_EMIT changed();
}

void DesktopAppsPanelState::loadDownloads()
{
    try {
        const QList<DesktopDownload> saved = m_desktopApps.savedDownloads(m_scope);
        for (const DesktopDownload &download : saved) {
            // Matched by file path, since fetchInstaller() may already have added the same file. A
            // match is replaced in its place, and entries the listing does not contain are left
            // alone.
            auto same = std::find_if(
                m_downloads.begin(), m_downloads.end(), [&download](const DesktopDownload &known) {
                    return known.file == download.file;
                });
            if (same != m_downloads.end())
                *same = download;
            else
                m_downloads.append(download);
        }
    } catch (const std::exception &failure) {
        debugPrint(u"[marketplace] listing saved installers failed: "_s +
                   QString::fromUtf8(failure.what()));
        m_downloadsFailed = true;
    }
    // Reached after success and failure alike, so the loading state ends either way.
    m_loadingDownloads = false;
    Q_EMIT changed();
}

// Does not compare with the old value, so setting the same one again also emits
// installedFilterChanged().
void DesktopAppsPanelState::selectInstalled(bool installedOnly)
{
    m_installedOnly = installedOnly;
    Q_EMIT changed();
    Q_EMIT installedFilterChanged();
}

void DesktopAppsPanelState::setShowDownloads(bool show)
{
    if (m_showDownloads == show)
        return;
    m_showDownloads = show;
    Q_EMIT changed();
}

void DesktopAppsPanelState::cancelDownload()
{
    if (!canCancel())
        return;
    // Only asks for the stop. The flow sees the token at its next check, and m_busyId stays set
    // until that flow reaches endAction().
    m_cancelToken->cancel();
    Q_EMIT changed();
}

std::optional<DesktopDownload>
DesktopAppsPanelState::cached(const DesktopInstaller &installer) const
{
    const QString id = installer.id();
    const QString digest = DesktopInstallerFacts::sha256(installer);
    // Id and digest must both match: when the catalogue gives the same id a new digest, the saved
    // file no longer counts and the installer is downloaded again. A file being deleted is passed
    // over, so no installation starts from it.
    for (const DesktopDownload &download : m_downloads) {
        if (download.installer.id() == id &&
            DesktopInstallerFacts::sha256(download.installer) == digest &&
            !m_deleting.contains(download.file))
            return download;
    }
    return std::nullopt;
}

DesktopAppFailure DesktopAppsPanelState::downloadError(DesktopAppFailure kind,
                                                       const std::exception &failure)
{
    // An API error may carry the HTTP failure as its cause, which then takes precedence. The
    // pointer refers into the exception and is valid only while that exception is being handled.
    const auto *http = dynamic_cast<const HttpException *>(&failure);
    if (const auto *request = dynamic_cast<const ApiRequestException *>(&failure);
        request && request->cause())
        http = &*request->cause();
    // Only the download step is refined. A connection timeout there becomes timeout, while the
    // same timeout when run() asks about a saved installer stays install.
    if (kind != DesktopAppFailure::download || !http)
        return kind;
    switch (http->kind()) {
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::receiveTimeout:
        return DesktopAppFailure::timeout;
    case HttpFailureKind::connectionError:
        return DesktopAppFailure::connection;
    default:
        return DesktopAppFailure::download;
    }
}

QString DesktopAppsPanelState::progressLabelFor(const DesktopInstaller &installer)
{
    const QString name = DesktopInstallerFacts::appName(installer).value_or(
        MarketplaceTexts::forLocale().desktopUnknownApp());
    return name + u" · "_s + DesktopInstallerFacts::version(installer);
}

void DesktopAppsPanelState::recordFailure(const QString &appId, DesktopAppFailure failure)
{
    m_failures.insert(appId, failure);
    Q_EMIT changed();
}

void DesktopAppsPanelState::removeDownload(const QString &file)
{
    // Changes the list alone, neither the file on disk nor the views: callers emit changed()
    // afterwards.
    m_downloads.removeIf(
        [&file](const DesktopDownload &download) { return download.file == file; });
}

// Clears what belongs to the running action together, so a new action can start and canCancel()
// turns false. The app's recorded failure stays for its card.
void DesktopAppsPanelState::endAction()
{
    m_busyId.reset();
    m_cancelToken.reset();
    m_progress.reset();
    m_progressLabel.reset();
    Q_EMIT changed();
}

// Takes the entry by value, because a refresh may replace m_entries while this flow is suspended.
QCoro::Task<> DesktopAppsPanelState::run(DesktopAppsEntry entry)
{
    if (m_busyId)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    DesktopAppsService &desktop = m_desktopApps;
    MarketplaceService &marketplace = m_marketplace;
    const QString appId = entry.app.id();
    const std::optional<DesktopInstaller> available = entry.available;
    // Reaches m_cancelToken only through fetchInstaller(), so canCancel() stays false while an app
    // is opened or a saved installer is started.
    const std::shared_ptr<CancelToken> handle = CancelToken::create();
    m_busyId = appId;
    m_failures.remove(appId);
    Q_EMIT changed();

    // Follows the current step, so the handler below can tell which one failed.
    DesktopAppFailure kind = DesktopAppFailure::open;
    bool refreshAfter = false;
    std::optional<DesktopDownload> saved;
    try {
        if (entry.installed) {
            // Set before the attempt, so a failed opening also leads to a new detection, which
            // shows whether the app is still there.
            refreshAfter = true;
            const DesktopInstaller installed = *entry.installed;
            QCoro::Task<bool> opening = desktop.open(installed);
            if (!co_await std::move(opening))
                throw AppException(u"The installed app did not open"_s);
        } else if (available) {
            saved = cached(*available);
            if (saved) {
                kind = DesktopAppFailure::install;
                // Asked again so that an installer the service withdrew is not installed.
                QCoro::Task<QUrl> asking = marketplace.desktopInstallerUrl(available->id(), handle);
                // The address itself is not used. What counts is whether the request throws, which
                // skips the installation.
                co_await std::move(asking);
                if (!guard)
                    co_return;
                const QString file = saved->file;
                const DesktopInstaller installer = *available;
                QCoro::Task<bool> installing = desktop.install(file, installer);
                if (!co_await std::move(installing))
                    throw AppException(u"The installer did not open"_s);
                if (guard) {
                    // Marks the app as handed to its installer until refresh() detects it as
                    // installed.
                    m_launched.insert(appId);
                    Q_EMIT changed();
                    refreshAfter = true;
                }
            } else {
                // Ends with the file saved and installs nothing. The next run() for this app finds
                // it through cached() and takes the branch above.
                kind = DesktopAppFailure::download;
                const QString installerId = available->id();
                // Passed as a function so that the request starts only after fetchInstaller() has
                // stored the token and the label, when the user can already cancel it.
                AddressSource address = [&marketplace, installerId, handle]() {
                    return marketplace.desktopInstallerUrl(installerId, handle);
                };
                const DesktopInstaller installer = *available;
                QCoro::Task<std::optional<QString>> fetching =
                    fetchInstaller(installer, handle, std::move(address));
                co_await std::move(fetching);
            }
        }
    } catch (const std::exception &failure) {
        // A cancellation may surface as an exception too, but it is the user's choice and is not
        // recorded as a failure.
        if (guard && !handle->isCancelled()) {
            // The service discards a saved installer whose bytes changed: offer a new download
            // instead of the same file again.
            const auto *format = dynamic_cast<const FormatException *>(&failure);
            if (saved && format && format->message() == kChecksumMismatch)
                removeDownload(saved->file);
            recordFailure(appId, downloadError(kind, failure));
        }
    }
    if (!guard)
        co_return;
    // Frees m_busyId first; the refresh then runs detached, and this task does not wait for it.
    endAction();
    if (refreshAfter)
        runDetached(refresh(), u"[marketplace] desktop refresh"_s);
}

QCoro::Task<> DesktopAppsPanelState::runPicked(DesktopAppsEntry entry, DesktopInstaller picked)
{
    if (!picked.githubUrl(m_desktopApps.hosts())) {
        // The installed field is left empty on purpose: run() would otherwise open the installed
        // app instead of fetching the picked installer.
        DesktopAppsEntry chosen{entry.app, picked, std::nullopt, entry.releases};
        QCoro::Task<> running = run(std::move(chosen));
        co_await std::move(running);
    } else {
        const QString appId = entry.app.id();
        QCoro::Task<> running = runRelease(appId, std::move(picked));
        co_await std::move(running);
    }
}

// Unlike run(), goes from download to installation in one call and keeps no launched mark.
QCoro::Task<> DesktopAppsPanelState::runRelease(QString appId, DesktopInstaller installer)
{
    const std::optional<QUrl> address = installer.githubUrl(m_desktopApps.hosts());
    if (!address || !DesktopInstallerFacts::canInstall(installer) || m_busyId)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    DesktopAppsService &desktop = m_desktopApps;
    const std::shared_ptr<CancelToken> handle = CancelToken::create();
    m_busyId = appId;
    m_failures.remove(appId);
    Q_EMIT changed();

    DesktopAppFailure kind = DesktopAppFailure::download;
    const std::optional<DesktopDownload> saved = cached(installer);
    std::optional<QString> installing;
    try {
        // Stays empty when the fetch was cancelled, and the installation is then skipped without a
        // failure.
        std::optional<QString> file;
        if (saved) {
            file = saved->file;
        } else {
            const QUrl url = *address;
            AddressSource source = [url]() {
                return readyAddress(url);
            };
            QCoro::Task<std::optional<QString>> fetching =
                fetchInstaller(installer, handle, std::move(source));
            file = co_await std::move(fetching);
        }
        if (file && guard && !handle->isCancelled()) {
            kind = DesktopAppFailure::install;
            // From here the system's installer takes over, so the token goes and canCancel() turns
            // false. m_busyId remains, which keeps a second action from starting.
            m_cancelToken.reset();
            m_progress.reset();
            m_progressLabel.reset();
            Q_EMIT changed();
            // Set only once the installation begins, so a checksum failure during the download
            // removes nothing from the list.
            installing = file;
            const QString path = *file;
            QCoro::Task<bool> opening = desktop.install(path, installer);
            if (!co_await std::move(opening))
                throw AppException(u"The installer did not open"_s);
            if (!guard)
                co_return;
            Q_EMIT releaseInstallerOpened(DesktopInstallerFacts::extension(installer) == u"dmg");
        }
    } catch (const std::exception &failure) {
        if (guard && !handle->isCancelled()) {
            const auto *format = dynamic_cast<const FormatException *>(&failure);
            if (installing && format && format->message() == kChecksumMismatch)
                removeDownload(*installing);
            recordFailure(appId, downloadError(kind, failure));
        }
    }
    if (!guard)
        co_return;
    endAction();
}

void DesktopAppsPanelState::applyProgress(double value)
{
    // Measured from the last value shown: after 0.500, a report of 0.503 is dropped and 0.506
    // passes. The first report passes because m_progress is empty, and 1.0 always does, so the bar
    // can reach its end.
    if (m_progress && value != 1.0 && value - *m_progress < kProgressStep)
        return;
    m_progress = value;
    ++m_progressChanges;
    Q_EMIT changed();
}

// Returns the path of the kept file, or nothing when the download was cancelled or the state is
// gone. Failures are thrown to the caller, which knows the step and records them.
QCoro::Task<std::optional<QString>> DesktopAppsPanelState::fetchInstaller(
    DesktopInstaller installer, std::shared_ptr<CancelToken> handle, AddressSource address)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // Local copies, because the cleanup below still needs the service when the guard says this
    // object no longer exists.
    DesktopAppsService &desktop = m_desktopApps;
    const QString scope = m_scope;
    m_cancelToken = handle;
    m_progress.reset();
    m_progressLabel = progressLabelFor(installer);
    Q_EMIT changed();

    QCoro::Task<QUrl> asking = address();
    const QUrl url = co_await std::move(asking);
    if (!guard || handle->isCancelled())
        co_return std::nullopt;
    // Reports can arrive after a cancellation or after this object is destroyed, so the callback
    // carries its own guard and token.
    DesktopAppsService::Progress onProgress = [this, guard, handle](double value) {
        if (!guard || handle->isCancelled())
            return;
        applyProgress(value);
    };
    QCoro::Task<QString> downloading = desktop.download(url, installer, handle, onProgress);
    const QString temporary = co_await std::move(downloading);
    // Unlike at the check before the download, a temporary file now exists and has to be
    // discarded.
    if (!guard || handle->isCancelled()) {
        desktop.discard(temporary);
        co_return std::nullopt;
    }
    std::optional<QString> kept;
    try {
        const DesktopDownload download = desktop.keepDownload(scope, temporary, installer);
        // Tested again after the file was kept: if it is no longer wanted, the kept download is
        // deleted as well as the temporary file.
        if (guard && !handle->isCancelled()) {
            // Drops an older entry with the same path first, so the file is listed once, at the
            // end.
            removeDownload(download.file);
            m_downloads.append(download);
            Q_EMIT changed();
            kept = download.file;
        } else {
            desktop.deleteDownload(download);
        }
    } catch (...) {
        // Discards the temporary file on failure as well, then passes the exception on unchanged.
        desktop.discard(temporary);
        throw;
    }
    desktop.discard(temporary);
    co_return kept;
}

void DesktopAppsPanelState::deleteDownload(const DesktopDownload &download)
{
    // Copied first, because download may refer to an element of m_downloads that removeDownload()
    // erases.
    const QString file = download.file;
    m_deleting.insert(file);
    m_deleteFailed = false;
    Q_EMIT changed();
    try {
        m_desktopApps.deleteDownload(download);
        removeDownload(file);
    } catch (const std::exception &failure) {
        debugPrint(u"[marketplace] deleting a saved installer failed: "_s +
                   QString::fromUtf8(failure.what()));
        // The entry stays listed, and once its deleting mark is removed below, cached() can offer
        // it again.
        m_deleteFailed = true;
    }
    m_deleting.remove(file);
    Q_EMIT changed();
}
