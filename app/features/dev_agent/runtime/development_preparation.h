#pragma once

#include "features/dev_agent/engine/development_agent.h"
#include "features/dev_agent/runtime/development_plugin_runtime.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppClock;
class DevelopmentRunCancellation;

// What one preparation of the coding agent is asked for.
struct DevelopmentPreparation
{
    QUrl apiBaseUrl;
    // The run's token; none for catalogue loads, where a time-out only signals the direct child.
    DevelopmentRunCancellation *cancellation = nullptr;
    // Sign in and read the catalogue only.
    bool catalogOnly = false;
    // A Codex the user picked; nothing is searched or installed for Codex then.
    std::optional<QString> codexExecutable;
    std::function<void(const QString &english, const QString &chinese)> onProgress;
    QString orgId;
    std::optional<QString> orgName;
    // None for turns and catalogue loads; the managed tool for plugin management.
    std::optional<DevelopmentPluginRuntime> pluginRuntime;
    std::optional<QString> requestedModel;
    QString userId;
    // An existing folder the caller owns and deletes: the scripts and the credential go there.
    QString workDirectory;
};

// The agent's data tree: AppDataLocation + "/ai-development".
QString developmentDataRoot();

// Finds or installs the service's command-line package, signs it in for the account (through
// the browser when no stored sign-in fits), reads the model catalogue and readies Codex or
// Claude Code against the service's gateway. Throws DevelopmentException with the text of the
// failure, DevelopmentRunInterrupted when cancelled, and file-system and process errors as
// they come.
QCoro::Task<DevelopmentAgent> prepareKestrinDevelopmentAgent(DevelopmentPreparation preparation,
                                                             AppClock &clock);
