#pragma once

#include "core/json.h"
#include "features/dev_agent/runtime/development_plugin_runtime.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

// The model catalogue the preparation script read for the account: Codex and Claude Code
// models, id to display name, in the service's order.
struct DevelopmentCatalogue
{
    using Models = QList<QPair<QString, QString>>;

    Models codexModels;
    Models claudeModels;
    std::optional<QString> codexDefault;
    std::optional<QString> claudeDefault;

    // From the script's result object; entries whose name is not text are left out.
    static DevelopmentCatalogue fromResult(const Json &result);

    // Codex entries then Claude entries; a Claude entry takes over a Codex entry of the same id
    // where it stands, with the Claude name.
    Models merged() const;
    QSet<QString> claudeIds() const;
    // The Codex default, else the Claude default, else empty.
    QString defaultModel() const;
    // Claude Code when forced, or when the requested model (else the default) is a Claude model.
    bool choosesClaude(std::optional<DevelopmentPluginRuntime> pluginRuntime,
                       const std::optional<QString> &requestedModel) const;
};
