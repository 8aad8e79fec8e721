#pragma once

#include "features/marketplace/desktop/desktop_catalog_app.h"
#include "features/marketplace/desktop/desktop_code_hosts.h"
#include "features/marketplace/desktop/desktop_device.h"
#include "features/marketplace/desktop/desktop_download.h"
#include "features/marketplace/desktop/desktop_download_transport.h"
#include "features/marketplace/desktop/desktop_installer.h"

#include "core/cancel_token.h"
#include "core/json.h"
#include "core/method_channel.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class AppClock;
class Preferences;

// The local side of the desktop catalogue: asks the host what machine this is and whether an
// application is installed, downloads and verifies installers, keeps them per account, hands
// a verified one to the host, and remembers per account which applications were found
// installed. Holds no state between calls; several downloads may run side by side.
//
// Fixed failures are FormatExceptions with these texts: "Unsupported desktop device",
// "Invalid installer", "Invalid installer redirect", "Missing installer", "Installer exceeds
// expected size", "Installer checksum mismatch". Transport failures keep their
// HttpException kinds; a refused status is one of kind badResponse.
class DesktopAppsService
{
public:
    using TransportFactory = std::function<std::unique_ptr<DesktopDownloadTransport>()>;
    using Progress = std::function<void(double fraction)>;

    struct Options
    {
        // Kept installers go to "desktop-installers" below it; the application data folder
        // when empty.
        QString applicationSupportPath;
        // The private (0700) folder of running downloads; "desktop-downloads" in the cache
        // folder when empty. Not the temporary directory: every user can write there.
        QString downloadAreaPath;
        DesktopCodeHosts hosts;
        // One transport per download; the network one when empty.
        TransportFactory transportFactory;
    };

    static const QString kChannel;
    static const QString kDownloadFolderPrefix;
    static constexpr std::chrono::hours kStaleDownloadAge{24};

    DesktopAppsService(BinaryMessenger &messenger,
                       Preferences &preferences,
                       AppClock &clock,
                       Options options = {});

    // Only "macos" or "windows" on "arm64" or "x64": any other answer, none included, fails
    // with "Unsupported desktop device", a "linux" one as DesktopPlatformNotOffered.
    QCoro::Task<DesktopDevice> device() const;
    QCoro::Task<bool> detect(DesktopInstaller installer) const;
    QCoro::Task<bool> open(DesktopInstaller installer) const;

    // Streams the installer at url into a fresh folder of the download area and verifies it;
    // answers the file. Nothing is left behind when it fails or is cancelled.
    QCoro::Task<QString> download(QUrl url,
                                  DesktopInstaller installer,
                                  std::shared_ptr<CancelToken> cancelToken,
                                  Progress progress) const;
    // Moves (or copies) a downloaded file into the account's cache, with its metadata.
    DesktopDownload keepDownload(const QString &scope,
                                 const QString &file,
                                 const DesktopInstaller &installer) const;
    // The account's kept installers; folders with bad metadata or no file are skipped.
    QList<DesktopDownload> savedDownloads(const QString &scope) const;
    void deleteDownload(const DesktopDownload &download) const;
    // Removes the folder of a file this service made (a download or a kept installer).
    void discard(const QString &file) const;
    // Removes download folders older than a day; links go as links.
    void clearOldDownloads() const;
    // Hands the file, with the identity it had when its size and digest matched right before
    // the call, to the host, which opens it only while it keeps that identity; a mismatch
    // discards the file's folder and fails with "Installer checksum mismatch".
    QCoro::Task<bool> install(QString file, DesktopInstaller installer) const;

    // Records that are no JSON object or no valid entry are skipped.
    QList<DesktopCatalogApp> installedRecords(const QString &scope) const;
    bool saveInstalledRecords(const QString &scope, const QList<Json> &entries) const;

    static QString installedRecordsKey(const QString &scope);
    // "desktop-installers/<SHA-256 of the scope>" below the application support folder.
    QString cacheFolder(const QString &scope) const;
    const QString &downloadArea() const { return m_downloadArea; }
    const DesktopCodeHosts &hosts() const { return m_options.hosts; }

private:
    QCoro::Task<EncodableValue> call(QString method, EncodableValue arguments) const;
    QCoro::Task<bool> answersTrue(QString method, DesktopInstaller installer) const;
    QString ensureDownloadArea() const;
    QString installersRoot() const;

    MethodChannel m_channel;
    Preferences &m_preferences;
    AppClock &m_clock;
    Options m_options;
    QString m_downloadArea;
};
