#pragma once

#include <QString>

// A skill of an enabled Claude plugin, started by beginning a Claude Code task with "/" + name.
struct DevelopmentPluginSkill
{
    // Plugin name, ":", skill name.
    QString name;
    // Empty when Claude Code gives none.
    QString description;

    bool operator==(const DevelopmentPluginSkill &) const = default;
};
