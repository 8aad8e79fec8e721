/*
 * Runs the agent tools for two jobs: reading which skills the installed Claude Code plugins offer,
 * and carrying out a plugin command for Claude Code or Codex. Both build their variables with
 * toolEnvironment, start the process through DevelopmentToolRunner and read JSON from its output.
 * Loading skills takes two runs in order, first the plugin list, then a control request with those
 * plugins loaded, whose answer commandsOf recognises. A command takes one run and gathers error
 * lines on the side, from which a failure gets its text.
 */
#include "features/dev_agent/runtime/development_plugin_commands.h"

#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/claude_command.h"
#include "features/dev_agent/engine/development_environment.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_proxy_environment.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "features/dev_agent/runtime/development_claude_plugins.h"
#include "features/dev_agent/runtime/development_preparation.h"
#include "features/dev_agent/runtime/development_runtime_scope.h"
#include "features/dev_agent/runtime/development_tool_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Covers the control request alone; the plugin listing before it has its own limit of 20 s.
constexpr std::chrono::milliseconds kDiscoveryLimit = 15s;
constexpr std::chrono::milliseconds kDownloadLimit = 300s;
constexpr std::chrono::milliseconds kCommandLimit = 120s;
constexpr qsizetype kErrorTextLimit = 4096;
// Port 1 of the loopback answers nothing: listing commands must not reach a model.
const QString kUnreachableGateway = u"http://127.0.0.1:1"_s;
const QString kPlaceholderKey = u"kestrin-skill-discovery"_s;

// Without anything the user set for Claude Code or its gateway.
QProcessEnvironment withoutClaudeSettings(const QProcessEnvironment &environment)
{
    QProcessEnvironment kept;
    const QStringList names = environment.keys();
    for (const QString &name : names) {
        // Compared in upper case, so lower-case spellings are dropped as well. CLAUDE_CONFIG_DIR
        // matches neither prefix and passes through; the caller overwrites it afterwards.
        const QString upper = name.toUpper();
        if (!upper.startsWith(u"ANTHROPIC_"_s) && !upper.startsWith(u"CLAUDE_CODE_"_s))
            kept.insert(name, environment.value(name));
    }
    return kept;
}

QCoro::Task<QProcessEnvironment> toolEnvironment(QUrl service)
{
    QCoro::Task<DevelopmentProxyVariables> resolving =
        resolveDevelopmentProxyEnvironment(std::move(service));
    const DevelopmentProxyVariables proxies = co_await std::move(resolving);
    const QProcessEnvironment environment =
        DevelopmentEnvironment::preparation(QProcessEnvironment::systemEnvironment(), proxies);
    co_return environment;
}

// The answer line to the "skills" control request, as Claude Code writes it.
const Json *commandsOf(const Json &line)
{
    // The result points into line, so it is usable just as long as line exists. Null means some
    // other message, not an error.
    if (!line.is_object() || JsonRead::string(line, "type") != u"control_response"_s)
        return nullptr;
    const Json *response = JsonRead::find(line, "response");
    // There are two nested response objects: the outer one carries the request id, the inner one
    // the commands.
    if (!response || !response->is_object() ||
        JsonRead::string(*response, "request_id") != u"skills"_s)
        return nullptr;
    const Json *inner = JsonRead::find(*response, "response");
    if (!inner || !inner->is_object())
        return nullptr;
    const Json *commands = JsonRead::find(*inner, "commands");
    return commands && commands->is_array() ? commands : nullptr;
}

} // namespace

QCoro::Task<QList<DevelopmentPluginSkill>>
loadClaudePluginSkills(QUrl apiBaseUrl, QString orgId, QString userId, AppClock &clock)
{
    const QString root = developmentDataRoot();
    const QString pluginsDirectory = root + u"/claude-plugins/"_s +
                                     developmentRuntimeScope(apiBaseUrl.toString(), userId, orgId);
    // The same test as in DevelopmentClaudePlugins::enabled, made early so that proxies are not
    // resolved when there is nothing to list.
    if (!QFileInfo(pluginsDirectory + u"/plugins/cache"_s).isDir())
        co_return QList<DevelopmentPluginSkill>();
    const QString node = developmentExecutable(u"node"_s);
    // The tool's folder is named by host alone, without a port, while the plugin folder's scope is
    // given the full address, the user and the organisation.
    const QString launcher = DevelopmentClaudePlugins::launcher(
        root + u"/cli/"_s + apiBaseUrl.host() + u"/node_modules"_s);
    QCoro::Task<QProcessEnvironment> building = toolEnvironment(apiBaseUrl);
    const QProcessEnvironment environment = co_await std::move(building);

    // Only the time-out cancels it.
    DevelopmentRunCancellation cancellation;
    QCoro::Task<QStringList> listing = DevelopmentClaudePlugins::enabled(
        node, launcher, pluginsDirectory, environment, &cancellation, clock);
    const QStringList plugins = co_await std::move(listing);
    if (plugins.isEmpty())
        co_return QList<DevelopmentPluginSkill>();

    // Has to outlive the run below, which uses it both as configuration directory and as working
    // directory.
    QTemporaryDir scratch(QDir::tempPath() + u"/kestrin-claude-skills-XXXXXX"_s);
    if (!scratch.isValid())
        throw DevelopmentFileSystemException(QDir::tempPath(), scratch.errorString());
    // With stream-json in both directions the request goes in as input and the answer comes back
    // among other messages on the output.
    QStringList arguments{launcher,
                          u"--bare"_s,
                          u"--print"_s,
                          u"--verbose"_s,
                          u"--no-session-persistence"_s,
                          u"--input-format"_s,
                          u"stream-json"_s,
                          u"--output-format"_s,
                          u"stream-json"_s};
    arguments << ClaudeCommand::pluginArguments(plugins);
    QProcessEnvironment discovery = withoutClaudeSettings(environment);
    // Replaces the account's plugin directory with the scratch folder. The plugins are still found
    // because pluginArguments passes them explicitly. These inserts must follow the filtering,
    // which would remove the ANTHROPIC_ names again.
    discovery.insert(DevelopmentClaudePlugins::environment(scratch.path()));
    discovery.insert(u"ANTHROPIC_BASE_URL"_s, kUnreachableGateway);
    discovery.insert(u"ANTHROPIC_API_KEY"_s, kPlaceholderKey);

    DevelopmentToolRunner::Options options;
    // The request id must stay equal to the one commandsOf looks for, or the answer goes
    // unrecognised and the load fails.
    options.input =
        u"{\"type\":\"control_request\",\"request_id\":\"skills\",\"request\":{\"subtype\":\"initialize\"}}"_s;
    options.timeoutError = DevelopmentException(&DevAgentTexts::pluginListFailed);
    options.workingDirectory = scratch.path();
    QCoro::Task<DevelopmentToolRunner::Result> asking = DevelopmentToolRunner::run(
        node, arguments, &cancellation, discovery, kDiscoveryLimit, options, clock);
    const DevelopmentToolRunner::Result result = co_await std::move(asking);
    if (result.exitCode != 0)
        throw DevelopmentException(&DevAgentTexts::pluginListFailed);

    const Json *commands = nullptr;
    // Declared outside the loop because commands points into it, while decoded ends with each
    // pass.
    Json answer;
    for (const QString &line : result.output) {
        std::optional<Json> decoded = parseJson(line.toUtf8());
        // Claude Code writes one JSON value per line; anything else is a broken answer.
        if (!decoded)
            throw DevelopmentException(&DevAgentTexts::pluginListFailed);
        // Looked up again after the move so that the pointer comes from answer. Lines after the
        // match are not parsed, so a broken one there does not matter.
        if (commandsOf(*decoded)) {
            answer = std::move(*decoded);
            commands = commandsOf(answer);
            break;
        }
    }
    if (!commands)
        throw DevelopmentException(&DevAgentTexts::pluginListFailed);
    // Plugin skills have the form plugin:skill: docs:review passes, while plain review and a:b:c
    // do not. The Unicode option lets letters beyond ASCII count as word characters.
    static const QRegularExpression kSkillName(u"^[\\w-]+:[\\w-]+$"_s,
                                               QRegularExpression::UseUnicodePropertiesOption);
    QList<DevelopmentPluginSkill> skills;
    for (const Json &command : *commands) {
        const Json *name = command.is_object() ? JsonRead::find(command, "name") : nullptr;
        if (!name || !name->is_string())
            continue;
        const QString text = JsonRead::toString(*name);
        if (!kSkillName.match(text).hasMatch())
            continue;
        // A missing or non-text description keeps the skill, with an empty description.
        const Json *description = JsonRead::find(command, "description");
        skills.append({text,
                       description && description->is_string() ? JsonRead::toString(*description)
                                                               : QString()});
    }
    co_return skills;
}

QCoro::Task<Json>
runDevelopmentPluginCommand(DevelopmentAgent agent, QStringList words, AppClock &clock)
{
    const bool claude = agent.claude.has_value();
    const QString runtime = claude ? u"Claude Code"_s : u"Codex"_s;
    // Wrapped in an optional so that one check below covers both tools. A missing or empty home is
    // refused before any process starts.
    const std::optional<QString> home =
        claude ? std::optional<QString>(agent.claude->pluginsDirectory) : agent.codexHome;
    if (!home || home->isEmpty())
        throw DevelopmentException(&DevAgentTexts::pluginManagementUnsupported, runtime);
    // Must be worked out before the rename below, after which add is no longer the first word.
    // value gives an empty string for an absent word, so a short list needs no size check.
    // marketplace add gets 300 s, list gets 120 s.
    const bool downloads = words.value(0) == u"add"_s ||
                           (words.value(0) == u"marketplace"_s && words.value(1) == u"add"_s);
    // Just the first word changes; marketplace add keeps its add.
    if (claude && words.value(0) == u"add"_s)
        words[0] = u"install"_s;
    QStringList arguments = agent.arguments;
    arguments << u"plugin"_s << words;

    QCoro::Task<QProcessEnvironment> building = toolEnvironment(QUrl(agent.origin));
    QProcessEnvironment environment = co_await std::move(building);
    if (claude)
        environment.insert(DevelopmentClaudePlugins::environment(*home));
    else
        environment.insert(u"CODEX_HOME"_s, *home);
    // Needed for Codex, whose branch does not set it: a git password prompt could otherwise wait
    // until the time-out.
    environment.insert(u"GIT_TERMINAL_PROMPT"_s, u"0"_s);

    // Its own: the dialog closing does not stop a command that changes plugins.
    DevelopmentRunCancellation cancellation;
    // Shared with the callback, so the text stays valid for as long as the runner keeps that
    // callback.
    const auto errors = std::make_shared<QString>();
    DevelopmentToolRunner::Options options;
    options.onErrorOutput = [errors](const QString &line) {
        // The size is checked before appending, so the last line goes in whole and may pass the
        // limit: at 4095 characters another line is still added. Lower case matches the phrases
        // searched for below.
        if (errors->size() < kErrorTextLimit)
            *errors += line.toLower() + u'\n';
    };
    options.timeoutError = DevelopmentException(&DevAgentTexts::pluginTimedOut, runtime);
    options.workingDirectory = *home;
    QCoro::Task<DevelopmentToolRunner::Result> running =
        DevelopmentToolRunner::run(agent.executable,
                                   arguments,
                                   &cancellation,
                                   environment,
                                   downloads ? kDownloadLimit : kCommandLimit,
                                   options,
                                   clock);
    const DevelopmentToolRunner::Result result = co_await std::move(running);
    if (result.exitCode == 0) {
        // For Claude Code commands other than list, the last line alone is taken as the answer, so
        // text before it is ignored. Other output is parsed whole and may span lines.
        const QString text = claude && words.value(0) != u"list"_s
                                 ? (result.output.isEmpty() ? QString() : result.output.last())
                                 : result.output.join(u'\n');
        std::optional<Json> answer = parseJson(text.toUtf8());
        // Exit code zero without a JSON object is not a success; it falls through to the error
        // handling below.
        if (answer && answer->is_object()) {
            const Json object = std::move(*answer);
            co_return object;
        }
    }
    const QString &collected = *errors;
    // Network trouble is tested first, so it takes precedence over the message about an old Codex.
    // A line such as "fatal: Could not resolve host" matches through its lower-case copy.
    for (const char *network : {"could not resolve host",
                                "failed to connect",
                                "connection timed out",
                                "early eof",
                                "rpc failed"}) {
        if (collected.contains(QLatin1StringView(network)))
            throw DevelopmentException(&DevAgentTexts::pluginDownloadFailed, runtime);
    }
    // This text means the installed Codex has no plugin command at all, which gets its own message
    // instead of the general failure.
    if (!claude && collected.contains(u"unrecognized subcommand 'plugin'"_s))
        throw DevelopmentException(&DevAgentTexts::codexWithoutPluginCommands);
    throw DevelopmentException(&DevAgentTexts::pluginOperationFailed, runtime);
}
