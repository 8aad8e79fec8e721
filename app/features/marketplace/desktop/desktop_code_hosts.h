#pragma once

#include <QString>
#include <QStringList>

// The public code-hosting service whose release downloads the desktop catalogue may point
// to: the web host of its release pages and the hosts it redirects release assets to.
struct DesktopCodeHosts
{
    QString webHost = QStringLiteral("github.com");
    QStringList assetHosts = {QStringLiteral("objects.githubusercontent.com"),
                              QStringLiteral("release-assets.githubusercontent.com")};
};
