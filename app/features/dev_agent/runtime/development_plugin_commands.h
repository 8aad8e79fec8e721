#pragma once

#include "core/json.h"
#include "features/dev_agent/engine/development_agent.h"
#include "features/dev_agent/runtime/development_plugin_skill.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class AppClock;

// The skills of the enabled user plugins of the account scope's Claude Code, in Claude Code's
// order. Nothing runs without a plugin cache or an enabled plugin. Claude Code is asked for its
// command list in a folder of its own (removed on every path), with a gateway that cannot
// answer and none of the user's Claude settings; 15 s, on a token of its own.
QCoro::Task<QList<DevelopmentPluginSkill>>
loadClaudePluginSkills(QUrl apiBaseUrl, QString orgId, QString userId, AppClock &clock);

// Runs one plugin command of the tool an agent was prepared for (the words after "plugin";
// ids and sources after "--") in its plugin home and returns the tool's JSON object answer.
// "add" is Claude Code's "install". A token of its own: a caller that goes away does not stop
// it. Failures are DevelopmentException: unsupported, timed out, download, old Codex, failed.
QCoro::Task<Json>
runDevelopmentPluginCommand(DevelopmentAgent agent, QStringList words, AppClock &clock);
