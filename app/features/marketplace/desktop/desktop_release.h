#pragma once

#include "features/marketplace/desktop/desktop_code_hosts.h"
#include "features/marketplace/desktop/desktop_installer.h"

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One release of an application on the code-hosting service, for one platform.
struct DesktopRelease
{
    QString version;
    std::optional<QDateTime> publishedAt;
    // Its assets that are release downloads, each carrying the release's platform, version,
    // application name and date.
    QList<DesktopInstaller> installers;

    // Throws DesktopTypeError when "version" is no text or "assets" no array.
    static DesktopRelease fromJson(const Json &release,
                                   const QString &platform,
                                   const QString &appName,
                                   const DesktopCodeHosts &hosts = {});
};
