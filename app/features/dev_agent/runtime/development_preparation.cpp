/*
 * Builds the description of a ready-to-run coding agent from an account's service address and ids.
 * The steps fill one shared record in a fixed order: Node.js, the paths, the child environment and
 * the service's command-line package come first, because the sign-in script is started with all of
 * them. The last line that script prints is a JSON object holding the catalogue and the credential
 * path, or an error code. The catalogue then decides whether the Claude Code or the Codex branch
 * completes the agent. Failures leave as exceptions, so a returned agent has passed the checks of
 * its route.
 */
#include "features/dev_agent/runtime/development_preparation.h"

#include "core/app_config.h"
#include "core/json.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_environment.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_process_exception.h"
#include "features/dev_agent/engine/development_proxy_environment.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "features/dev_agent/runtime/development_catalogue.h"
#include "features/dev_agent/runtime/development_claude_plugins.h"
#include "features/dev_agent/runtime/development_cli_lookup.h"
#include "features/dev_agent/runtime/development_codex_config.h"
#include "features/dev_agent/runtime/development_package_installer.h"
#include "features/dev_agent/runtime/development_preparation_progress.h"
#include "features/dev_agent/runtime/development_runtime_scope.h"
#include "features/dev_agent/runtime/development_scripts.h"
#include "features/dev_agent/runtime/development_tool_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Eleven minutes for the sign-in script, which may have to wait for the user to approve in the
// browser.
constexpr std::chrono::milliseconds kPreparationLimit = 660s;
constexpr std::chrono::milliseconds kCodexConfigurationLimit = 30s;
constexpr std::chrono::milliseconds kVersionProbeLimit = 10s;
// Twenty minutes, against the 180 seconds given to the Codex and command-line packages.
constexpr std::chrono::milliseconds kClaudeInstallLimit = 1200s;
// Begins with "@" because it is appended directly to a package name to form npm's name@version.
const QString kCliVersion = u"@0.1.25"_s;
const QString kClaudePackage = u"@anthropic-ai/claude-code@2.1.319"_s;
// Carries no version, unlike the other two packages, so this code does not fix which Codex gets
// installed.
const QString kCodexPackage = u"@openai/codex"_s;
// Must equal the file name under which the sign-in script stores the credential script; any other
// name ends the preparation as a failed connection.
const QString kCredentialName = u"kestrin-task-credential.mjs"_s;

// What the branches of one preparation share.
struct Prepared
{
    QString root;
    QString node;
    // Root + "/cli/" + host, so packages installed for different service hosts are kept apart.
    QString prefix;
    QString nodeModules;
    QString cliPackage;
    // Relative path of three levels, used below both the sessions and the Claude plugins folder.
    QString scope;
    QString sessionHome;
    // Base URL without trailing slashes, so that a path such as "/api/anthropic" can be appended
    // as it is.
    QString origin;
    // Filled only after the catalogue-only return; the two agent branches can rely on it being
    // checked.
    QString credential;
    QProcessEnvironment environment;
    DevelopmentCatalogue catalogue;
};

// The exception type serves here as a carrier for one text in two languages; nothing is thrown.
void report(const DevelopmentPreparation &preparation, const DevelopmentException &text)
{
    if (preparation.onProgress)
        preparation.onProgress(text.english(), text.chinese());
}

// The failure the preparation script's error code names; unknown codes read as a failed
// connection.
DevelopmentException scriptFailure(const QString &code, const QString &label)
{
    // The label goes only into the two mismatch texts, where the user has to know which
    // organisation was meant.
    if (code == u"account_mismatch"_s)
        return DevelopmentException(&DevAgentTexts::accountMismatch, label);
    if (code == u"org_mismatch"_s)
        return DevelopmentException(&DevAgentTexts::organizationMismatch, label);
    if (code == u"authorization_expired"_s)
        return DevelopmentException(&DevAgentTexts::authorizationExpired);
    if (code == u"no_models"_s)
        return DevelopmentException(&DevAgentTexts::noDevelopmentModels);
    if (code == u"node_version"_s)
        return DevelopmentException(&DevAgentTexts::nodeTooOld);
    return DevelopmentException(&DevAgentTexts::connectFailed);
}

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// An existing folder counts as success, so repeated preparations can call this on the same path.
void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw DevelopmentFileSystemException(path, u"Cannot create the folder"_s);
}

// Every level from top down to path made owner-only: session homes hold sign-ins.
void makePrivateFolder(const QString &top, const QString &path)
{
    makeFolder(path);
    // The execute bit has to stay for the owner: without it the folder could not be entered.
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Walks upwards from the deepest folder. With top "/d/sessions" and path "/d/sessions/a/b/c",
    // the levels c, b, a and sessions are restricted in that order, and "/d" is left alone.
    QString level = path;
    // Each parent path is shorter than its child, so the length test ends the walk even if path
    // does not lie below top.
    while (level.size() >= top.size()) {
        if (!QFile::setPermissions(level, ownerOnly))
            throw DevelopmentFileSystemException(level, u"Cannot restrict the folder"_s);
        if (level == top)
            break;
        level = QFileInfo(level).path();
    }
}

// Tells whether the launcher starts under Node.js by running it with "--version"; exit code 0
// means yes. A probe that runs out of time throws from the tool runner instead of returning false,
// so it does not lead to an installation.
QCoro::Task<bool> claudeReady(const Prepared &prepared,
                              QString launcher,
                              DevelopmentRunCancellation *cancellation,
                              AppClock &clock)
{
    if (!QFileInfo(launcher).isFile())
        co_return false;
    DevelopmentToolRunner::Options options;
    QStringList arguments{launcher, u"--version"_s};
    QCoro::Task<DevelopmentToolRunner::Result> probing =
        DevelopmentToolRunner::run(prepared.node,
                                   arguments,
                                   cancellation,
                                   prepared.environment,
                                   kVersionProbeLimit,
                                   options,
                                   clock);
    const DevelopmentToolRunner::Result result = co_await std::move(probing);
    co_return result.exitCode == 0;
}

// The installs share the prefix, environment, token and progress callback, and differ only in
// package, label and time limit. The preparation and the prepared record are held by reference
// across the suspension, so a caller must keep both alive until the task has ended; the callers
// here do so by awaiting it at once.
QCoro::Task<> install(const DevelopmentPreparation &preparation,
                      const Prepared &prepared,
                      QString package,
                      QString label,
                      std::chrono::milliseconds timeout,
                      AppClock &clock)
{
    DevelopmentPackageInstaller::Request request{.node = prepared.node,
                                                 .prefix = prepared.prefix,
                                                 .package = package,
                                                 .label = label,
                                                 .environment = prepared.environment,
                                                 .timeout = timeout,
                                                 .onProgress = preparation.onProgress};
    QCoro::Task<> installing =
        DevelopmentPackageInstaller::install(request, preparation.cancellation, clock);
    co_await std::move(installing);
}

// Fills what both tools and a catalogue load have in common. Node.js stands as the executable: the
// Claude branch keeps it and adds the launcher as argument, while the Codex branch replaces it.
DevelopmentAgent catalogueAgent(const Prepared &prepared)
{
    DevelopmentAgent agent;
    agent.executable = prepared.node;
    agent.models = prepared.catalogue.merged();
    agent.claudeModels = prepared.catalogue.claudeIds();
    agent.defaultModel = prepared.catalogue.defaultModel();
    agent.origin = prepared.origin;
    return agent;
}

// Checks the catalogue before the disk, so that an account without Claude models does not trigger
// a long installation.
QCoro::Task<DevelopmentAgent>
prepareClaude(const DevelopmentPreparation &preparation, const Prepared &prepared, AppClock &clock)
{
    if (prepared.catalogue.claudeIds().isEmpty())
        throw DevelopmentException(&DevAgentTexts::noClaudeModels);
    // Only the private installation: a Claude Code found elsewhere is never used.
    const QString launcher = DevelopmentClaudePlugins::launcher(prepared.nodeModules);
    QCoro::Task<bool> probing = claudeReady(prepared, launcher, preparation.cancellation, clock);
    if (!co_await std::move(probing)) {
        QCoro::Task<> installing = install(preparation,
                                           prepared,
                                           kClaudePackage,
                                           u"Claude Code runtime"_s,
                                           kClaudeInstallLimit,
                                           clock);
        co_await std::move(installing);
        // The same probe again: an installer that returned normally does not prove that the
        // launcher runs. There is one attempt only, and a second failure is reported to the user.
        QCoro::Task<bool> again = claudeReady(prepared, launcher, preparation.cancellation, clock);
        if (!co_await std::move(again))
            throw DevelopmentException(&DevAgentTexts::claudeNotVerified);
    }
    const QString pluginsDirectory = prepared.root + u"/claude-plugins/"_s + prepared.scope;
    QStringList plugins;
    // Plugin management only needs the folder to exist and gets an empty plugin list. Otherwise
    // the enabled plugins are listed and passed on with the agent.
    if (preparation.pluginRuntime) {
        makeFolder(pluginsDirectory);
    } else {
        QCoro::Task<QStringList> listing =
            DevelopmentClaudePlugins::enabled(prepared.node,
                                              launcher,
                                              pluginsDirectory,
                                              prepared.environment,
                                              preparation.cancellation,
                                              clock);
        plugins = co_await std::move(listing);
    }
    DevelopmentAgent agent = catalogueAgent(prepared);
    // The launcher is a script, so it is the first argument to Node.js, which remains the
    // executable.
    agent.arguments = {launcher};
    agent.claude = ClaudeDevelopmentConfig{.gatewayUrl = prepared.origin + u"/api/anthropic"_s,
                                           .credential = prepared.credential,
                                           .sessionsDirectory = prepared.root + u"/sessions"_s,
                                           .pluginsDirectory = pluginsDirectory,
                                           .pluginDirectories = plugins};
    co_return agent;
}

// The picked Codex, else "codex" on the search path, else the npm package's entry script run
// by Node.js (installed when missing).
QCoro::Task<std::pair<QString, QStringList>>
codexProgram(const DevelopmentPreparation &preparation, const Prepared &prepared, AppClock &clock)
{
    if (preparation.codexExecutable) {
        // The second half of the pair holds arguments that must precede all others. It is empty
        // when Codex is a program of its own and holds the entry script when Node.js runs it.
        const std::pair<QString, QStringList> picked{*preparation.codexExecutable, {}};
        co_return picked;
    }
    try {
        const std::pair<QString, QStringList> found{developmentExecutable(u"codex"_s), {}};
        co_return found;
    } catch (const DevelopmentProcessException &error) {
        // Only "not found" leads on to the npm package; any other process error is passed to the
        // caller.
        if (!error.isExecutableNotFound())
            throw;
    }
    // The presence of this file is the whole test, both before and after installing; unlike Claude
    // Code, Codex is not started as a probe.
    const QString entry = prepared.nodeModules + u"/@openai/codex/bin/codex.js"_s;
    if (!QFileInfo(entry).isFile()) {
        QCoro::Task<> installing =
            install(preparation, prepared, kCodexPackage, u"Codex runtime"_s, 180s, clock);
        co_await std::move(installing);
        if (!QFileInfo(entry).isFile())
            throw DevelopmentException(&DevAgentTexts::codexNotVerified);
    }
    const std::pair<QString, QStringList> script{prepared.node, {entry}};
    co_return script;
}

// Requires a default Codex model before looking for a program, so nothing is installed for an
// account that has none. The configuration script then produces the model catalogue file whose
// path goes into the agent's arguments.
QCoro::Task<DevelopmentAgent>
prepareCodex(const DevelopmentPreparation &preparation, const Prepared &prepared, AppClock &clock)
{
    const std::optional<QString> model = prepared.catalogue.codexDefault;
    if (!model)
        throw DevelopmentException(&DevAgentTexts::noCodexModels);
    QCoro::Task<std::pair<QString, QStringList>> finding =
        codexProgram(preparation, prepared, clock);
    const std::pair<QString, QStringList> program = co_await std::move(finding);
    const QString &codex = program.first;
    const QStringList &leading = program.second;

    // The leading arguments travel as one JSON array, which keeps the script's argument positions
    // fixed whether there are none or one, and needs no quoting of paths with spaces.
    Json leadingJson = Json::array();
    for (const QString &argument : leading)
        leadingJson.push_back(argument.toStdString());
    const QString script =
        QDir(preparation.workDirectory)
            .filePath(QLatin1StringView(DevelopmentScripts::kCodexConfigurationName));
    QStringList arguments{script,
                          prepared.cliPackage,
                          preparation.workDirectory,
                          prepared.origin,
                          codex,
                          QString::fromUtf8(toJsonBytes(leadingJson)),
                          prepared.credential};
    DevelopmentToolRunner::Options options;
    QCoro::Task<DevelopmentToolRunner::Result> configuring =
        DevelopmentToolRunner::run(prepared.node,
                                   arguments,
                                   preparation.cancellation,
                                   prepared.environment,
                                   kCodexConfigurationLimit,
                                   options,
                                   clock);
    const DevelopmentToolRunner::Result result = co_await std::move(configuring);
    // Both conditions are needed: a script that ends with 0 but prints nothing has given no
    // catalogue path, and last() must not be called on an empty list.
    if (result.exitCode != 0 || result.output.isEmpty())
        throw DevelopmentException(&DevAgentTexts::connectFailed);
    // Only the last line counts, so earlier output does not disturb the result.
    const QString catalogPath = result.output.last();

    const QString codexHome = prepared.sessionHome + u"/codex"_s;
    // Top and path are the same, so only this one level is restricted; the levels above it were
    // already made private before this branch was entered.
    makePrivateFolder(codexHome, codexHome);
    DevelopmentAgent agent = catalogueAgent(prepared);
    // For the npm package this is Node.js again, with the entry script in the arguments set next.
    agent.executable = codex;
    agent.arguments = leading;
    agent.configArguments = developmentCodexConfigArguments(
        *model, catalogPath, prepared.origin, prepared.node, prepared.credential);
    agent.codexHome = codexHome;
    agent.appServer = true;
    co_return agent;
}

} // namespace

// Qt builds AppDataLocation from the organisation and application names, so these must be set
// before the first call, or the tree lies in another place.
QString developmentDataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/ai-development"_s;
}

// The preparation is taken by value and so lives in this coroutine's frame, which keeps the
// references given to the branches valid across suspensions. The clock is only referenced and must
// outlive the task.
QCoro::Task<DevelopmentAgent> prepareKestrinDevelopmentAgent(DevelopmentPreparation preparation,
                                                             AppClock &clock)
{
    DevelopmentRunCancellation *const cancellation = preparation.cancellation;
    // An already cancelled run stops here, before any folder is made or process started.
    if (cancellation)
        cancellation->check();
    Prepared prepared;
    try {
        prepared.node = developmentExecutable(u"node"_s);
    } catch (const DevelopmentProcessException &error) {
        // A missing Node.js gets its own text, since the user can act on it; other process errors
        // pass unchanged.
        if (!error.isExecutableNotFound())
            throw;
        throw DevelopmentException(&DevAgentTexts::nodeMissing);
    }

    const QString host = preparation.apiBaseUrl.host();
    // Compares hosts only, so scheme, port and path play no part in choosing between the two
    // package names.
    const bool production = host == envProdConfig().apiBaseUrl.host();
    prepared.root = developmentDataRoot();
    prepared.prefix = prepared.root + u"/cli/"_s + host;
    prepared.nodeModules = prepared.prefix + u"/node_modules"_s;

    QCoro::Task<DevelopmentProxyVariables> resolving =
        resolveDevelopmentProxyEnvironment(preparation.apiBaseUrl);
    const DevelopmentProxyVariables proxies = co_await std::move(resolving);
    // Has to be complete before the package lookup, because the child processes from there on
    // receive this environment.
    prepared.environment =
        DevelopmentEnvironment::preparation(QProcessEnvironment::systemEnvironment(), proxies);

    QCoro::Task<std::optional<QString>> looking = DevelopmentCliLookup::installedCli(
        prepared.node, prepared.environment, prepared.nodeModules, cancellation, clock);
    std::optional<QString> cli = co_await std::move(looking);
    // An installation that was found is reused. After a fresh one only the private node_modules
    // folder is consulted, and a package that still cannot be found there ends the preparation.
    if (!cli) {
        const QString package =
            (production ? u"@kestrin/cli"_s : u"@kestrin-dev/cli"_s) + kCliVersion;
        QCoro::Task<> installing = install(
            preparation, prepared, package, u"KESTRIN CLI"_s, std::chrono::seconds(180), clock);
        co_await std::move(installing);
        cli = DevelopmentCliLookup::cliPackage(prepared.nodeModules);
        if (!cli)
            throw DevelopmentException(&DevAgentTexts::cliNotVerified);
    }
    prepared.cliPackage = *cli;

    prepared.scope = developmentRuntimeScope(
        preparation.apiBaseUrl.toString(), preparation.userId, preparation.orgId);
    const QString sessions = prepared.root + u"/sessions"_s;
    prepared.sessionHome = sessions + u'/' + prepared.scope;
    // Restricts the sessions folder and the scope levels below it, but not the data root.
    makePrivateFolder(sessions, prepared.sessionHome);

    // Must come before the sign-in run and the Codex configuration run, which both start their
    // script from this folder.
    if (!DevelopmentScripts::writeTo(preparation.workDirectory))
        throw DevelopmentFileSystemException(preparation.workDirectory,
                                             u"Cannot write the preparation scripts"_s);
    prepared.origin = withoutTrailingSlashes(preparation.apiBaseUrl.toString());
    const QString label = DevelopmentPreparationProgress::organizationLabel(
        preparation.orgName.value_or(QString()), preparation.orgId);
    report(preparation, DevelopmentException(&DevAgentTexts::connectingCli));

    const DevelopmentPreparationProgress progress(label, preparation.onProgress);
    DevelopmentToolRunner::Options options;
    // The progress object is captured by reference; it is declared in this frame and the run is
    // awaited here, so it outlasts the callbacks.
    options.onOutput = [&progress](const QString &line) {
        progress.read(line);
    };
    // The script receives these by position, so their order is part of the agreement with it.
    QStringList arguments{QDir(preparation.workDirectory)
                              .filePath(QLatin1StringView(DevelopmentScripts::kPreparationName)),
                          prepared.cliPackage,
                          preparation.workDirectory,
                          prepared.sessionHome,
                          prepared.origin,
                          preparation.userId,
                          preparation.orgId};
    QCoro::Task<DevelopmentToolRunner::Result> signingIn =
        DevelopmentToolRunner::run(prepared.node,
                                   arguments,
                                   cancellation,
                                   prepared.environment,
                                   kPreparationLimit,
                                   options,
                                   clock);
    const DevelopmentToolRunner::Result result = co_await std::move(signingIn);
    // Read before the exit code is looked at, because a failing script also explains itself in its
    // last line. Exit code 1 with {"error":"no_models"} gives the text about missing models;
    // without a JSON object it is a failed connection, whatever the exit code.
    const std::optional<Json> answer =
        result.output.isEmpty() ? std::nullopt : parseJson(result.output.last().toUtf8());
    if (!answer || !answer->is_object())
        throw DevelopmentException(&DevAgentTexts::connectFailed);
    if (result.exitCode != 0)
        throw scriptFailure(JsonRead::string(*answer, "error"), label);

    prepared.catalogue = DevelopmentCatalogue::fromResult(*answer);
    // Returns before the requested model and the credential are examined, so neither can make a
    // catalogue load fail.
    if (preparation.catalogOnly) {
        const DevelopmentAgent agent = catalogueAgent(prepared);
        co_return agent;
    }
    if (preparation.requestedModel) {
        const QString requested = *preparation.requestedModel;
        // The merged list is searched because the tool has not been chosen yet.
        const DevelopmentCatalogue::Models models = prepared.catalogue.merged();
        const bool offered =
            std::any_of(models.cbegin(), models.cend(), [&requested](const auto &model) {
                return model.first == requested;
            });
        if (!offered)
            throw DevelopmentException(&DevAgentTexts::modelUnavailable);
    }
    // The tools run this path: only the credential script the preparation wrote is taken.
    prepared.credential = JsonRead::string(*answer, "credential");
    // Both sides are cleaned as text, so "/w/./a.mjs" equals "/w/a.mjs", while a path leading into
    // another folder does not match.
    const QString expected =
        QDir::cleanPath(QDir(preparation.workDirectory).filePath(kCredentialName));
    if (QDir::cleanPath(prepared.credential) != expected ||
        !QFileInfo(prepared.credential).isFile())
        throw DevelopmentException(&DevAgentTexts::connectFailed);

    if (prepared.catalogue.choosesClaude(preparation.pluginRuntime, preparation.requestedModel)) {
        QCoro::Task<DevelopmentAgent> claude = prepareClaude(preparation, prepared, clock);
        const DevelopmentAgent agent = co_await std::move(claude);
        co_return agent;
    }
    QCoro::Task<DevelopmentAgent> codex = prepareCodex(preparation, prepared, clock);
    const DevelopmentAgent agent = co_await std::move(codex);
    co_return agent;
}
