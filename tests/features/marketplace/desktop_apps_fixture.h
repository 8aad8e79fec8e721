/*
 * Gives tests a desktop-apps service whose surroundings they control, and installer data that fits
 * bytes of their choice. A test appends replies to the shared script, the service's downloads draw
 * on it through the transport factory, and downloadFolders() shows what is left on disk. Size and
 * digest in the installer object are computed from the bytes, so delivering the same bytes agrees
 * with the description and delivering others does not.
 */
#pragma once

#include "fake_desktop_apps_host.h"
#include "scripted_download_transport.h"

#include "features/marketplace/desktop/desktop_apps_service.h"

#include "core/preferences.h"

#include "support/manual_clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A desktop-apps service against a fake host, in-memory preferences, a manual clock and
// scripted downloads, with its folders in a temporary directory of its own.
struct DesktopAppsFixture
{
    explicit DesktopAppsFixture(DesktopAppsService::Options extra = {})
    {
        // Only options left empty are filled in. With just applicationSupportPath set, for
        // example, that path stays and downloads still go to cache/desktop-downloads under root.
        DesktopAppsService::Options options = std::move(extra);
        if (options.applicationSupportPath.isEmpty())
            options.applicationSupportPath = root.filePath(QStringLiteral("support"));
        if (options.downloadAreaPath.isEmpty())
            options.downloadAreaPath = root.filePath(QStringLiteral("cache/desktop-downloads"));
        // A caller that brings its own factory bypasses script, and replies added there have no
        // effect.
        if (!options.transportFactory)
            options.transportFactory = ScriptedDownloadTransport::factory(script);
        service = std::make_unique<DesktopAppsService>(
            host.appMessenger(), *preferences, clock, std::move(options));
    }

    // Folders of the download area (running or finished downloads).
    QStringList downloadFolders() const
    {
        return QDir(service->downloadArea()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root;
    FakeDesktopAppsHost host;
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    ManualClock clock;
    std::shared_ptr<ScriptedDownloadTransport::Script> script =
        std::make_shared<ScriptedDownloadTransport::Script>();
    // Last member, so it is destroyed before the host, preferences and clock it was given, and
    // before the temporary folder is removed.
    std::unique_ptr<DesktopAppsService> service;
};

// An installer object for bytes, named filename.
inline Json installerFor(const QByteArray &bytes,
                         const QString &filename = QStringLiteral("App.dmg"))
{
    // For the 18 bytes of "desktop installer " repeated 400 times, size_bytes is 7200 and sha256
    // is the digest of those 7200 bytes in lowercase hex.
    return Json{{"id", "pkg-1"},
                {"platform", "macos"},
                {"arch", "arm64"},
                {"min_os", "13.0"},
                {"version", "1.2.0"},
                {"filename", filename},
                {"size_bytes", bytes.size()},
                {"sha256",
                 QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString()},
                {"release_notes", "Fixes"},
                {"bundle_id", "org.example.App"}};
}
