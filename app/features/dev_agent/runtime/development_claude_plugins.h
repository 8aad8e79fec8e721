#pragma once

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class AppClock;
class DevelopmentRunCancellation;

// Claude Code as the preparation starts it: its launcher in the private prefix, the
// environment of a plugin configuration directory and the user plugins it may load.
class DevelopmentClaudePlugins
{
public:
    // nodeModules + "/@anthropic-ai/claude-code/cli-wrapper.cjs".
    static QString launcher(const QString &nodeModules);
    // CLAUDE_CONFIG_DIR = configDirectory, no non-essential traffic, no git prompts.
    static QProcessEnvironment environment(const QString &configDirectory);
    // The resolved install paths of enabled user plugins that lie inside the plugin cache,
    // each once, in the order Claude Code lists them. No cache: none, without running anything.
    // A failed, timed-out or malformed list throws the "Could not read installed plugins" text.
    static QCoro::Task<QStringList> enabled(QString node,
                                            QString launcher,
                                            QString pluginsDirectory,
                                            QProcessEnvironment environment,
                                            DevelopmentRunCancellation *cancellation,
                                            AppClock &clock);
};
