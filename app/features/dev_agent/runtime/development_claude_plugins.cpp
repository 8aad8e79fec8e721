/*
 * Asks Claude Code for its plugin list and reduces the answer to folders that can be given back to
 * it as plugins. launcher and environment supply the script path and the variables that tie a run
 * to one configuration directory; enabled combines them in a Node.js run, then filters the JSON
 * entries. An entry that does not qualify is skipped, while a list that cannot be read as a whole
 * throws.
 */
#include "features/dev_agent/runtime/development_claude_plugins.h"

#include "core/json.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/runtime/development_tool_runner.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

QString DevelopmentClaudePlugins::launcher(const QString &nodeModules)
{
    return nodeModules + u"/@anthropic-ai/claude-code/cli-wrapper.cjs"_s;
}

QProcessEnvironment DevelopmentClaudePlugins::environment(const QString &configDirectory)
{
    // Starts empty rather than from the system's variables, so it is meant to be inserted over a
    // fuller environment; alone it carries no PATH.
    QProcessEnvironment environment;
    environment.insert(u"CLAUDE_CONFIG_DIR"_s, configDirectory);
    environment.insert(u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s, u"1"_s);
    environment.insert(u"GIT_TERMINAL_PROMPT"_s, u"0"_s);
    return environment;
}

QCoro::Task<QStringList> DevelopmentClaudePlugins::enabled(QString node,
                                                           QString launcher,
                                                           QString pluginsDirectory,
                                                           QProcessEnvironment environment,
                                                           DevelopmentRunCancellation *cancellation,
                                                           AppClock &clock)
{
    const QString cache = pluginsDirectory + u"/plugins/cache"_s;
    if (!QFileInfo(cache).isDir())
        co_return QStringList();
    // Install paths are resolved below, so the cache must be too: if it is reached through a link,
    // the unresolved prefix would reject plugins that do lie inside it.
    const QString resolvedCache = QFileInfo(cache).canonicalFilePath();
    // Inserted over the caller's variables, so a CLAUDE_CONFIG_DIR already present is replaced.
    environment.insert(DevelopmentClaudePlugins::environment(pluginsDirectory));
    DevelopmentToolRunner::Options options;
    options.timeoutError = DevelopmentException(&DevAgentTexts::pluginListFailed);
    options.workingDirectory = pluginsDirectory;
    QCoro::Task<DevelopmentToolRunner::Result> listing =
        DevelopmentToolRunner::run(node,
                                   {launcher, u"plugin"_s, u"list"_s, u"--json"_s},
                                   cancellation,
                                   environment,
                                   20s,
                                   options,
                                   clock);
    const DevelopmentToolRunner::Result result = co_await std::move(listing);
    // The lines are joined first because the array may be spread over several of them.
    const std::optional<Json> listed = parseJson(result.output.join(u'\n').toUtf8());
    if (result.exitCode != 0 || !listed || !listed->is_array())
        throw DevelopmentException(&DevAgentTexts::pluginListFailed);

    QStringList paths;
    for (const Json &plugin : *listed) {
        const Json *enabled = JsonRead::find(plugin, "enabled");
        const Json *scope = JsonRead::find(plugin, "scope");
        const Json *installPath = JsonRead::find(plugin, "installPath");
        // Strict types: a flag written "true" or a numeric path is not a plugin to load.
        if (!enabled || *enabled != Json(true) || !scope || *scope != Json("user") ||
            !installPath || !installPath->is_string())
            continue;
        const QString path = JsonRead::toString(*installPath);
        if (!QDir::isAbsolutePath(path))
            continue;
        const QFileInfo install(path);
        if (!install.isDir())
            continue;
        // Resolved, so a link inside the cache cannot hand Claude Code a folder elsewhere.
        const QString resolved = install.canonicalFilePath();
        // The added slash keeps a sibling such as cache-old from passing as part of cache, and
        // also excludes the cache folder itself. Two entries that resolve to one folder keep the
        // first position.
        if (!resolved.startsWith(resolvedCache + u'/') || paths.contains(resolved))
            continue;
        paths.append(resolved);
    }
    co_return paths;
}
