#pragma once

#include <QString>
#include <QStringList>

// What a run of the Claude agent needs besides its executable.
struct ClaudeDevelopmentConfig
{
    // The API origin without trailing slashes, then "/api/anthropic".
    QString gatewayUrl;
    // The script that prints the current access token when run with Node.js.
    QString credential;
    // Holds the command-line sign-ins of every account scope; the agent may not read it.
    QString sessionsDirectory;
    // The plugin home of the account scope.
    QString pluginsDirectory;
    // Install folders of the enabled user-scope plugins, in the agent's own order.
    QStringList pluginDirectories;
};
