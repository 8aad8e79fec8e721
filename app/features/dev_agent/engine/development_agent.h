#pragma once

#include "features/dev_agent/engine/claude_development_config.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A prepared coding-agent runtime, for one run or for the model list.
struct DevelopmentAgent
{
    // The program to start: the agent itself, or Node.js when it starts from a script.
    QString executable;
    // Placed before the mode's own arguments (an entry or launcher script).
    QStringList arguments;
    // "-c" key=value overrides after the mode words; empty for Claude.
    QStringList configArguments;
    // Every model the run may use, gateway id to display name, in order.
    QList<QPair<QString, QString>> models;
    // The ids among models that run with Claude.
    QSet<QString> claudeModels;
    QString defaultModel;
    // The service's origin, where the agent's gateway is: the URL whose proxy its tools get.
    QString origin;
    // The agent home prepared for the account scope; none for Claude and catalogue loads.
    std::optional<QString> codexHome;
    // Runs as an app-server over stdin/stdout; otherwise (and without claude) one-shot.
    bool appServer = false;
    std::optional<ClaudeDevelopmentConfig> claude;
};
