/*
 * Looks for an already installed command-line package by going through places in a fixed order and
 * checking each candidate's contents. installedCli drives the search: it follows commands on the
 * search path, then asks npm for its global root, then tries the private folder. isCliPackage is
 * the shared test, so a hit from one place meets the same conditions as a hit from another.
 */
#include "features/dev_agent/runtime/development_cli_lookup.h"

#include "core/json.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "features/dev_agent/runtime/development_tool_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

QStringList DevelopmentCliLookup::searchDirectories()
{
    QStringList directories;
    const QStringList parts = developmentSearchPath().split(u':');
    for (const QString &part : parts) {
        // Empty or relative parts are dropped, since they would be looked up against the current
        // working directory.
        if (QDir::isAbsolutePath(part))
            directories.append(part);
    }
    return directories;
}

std::optional<QString> DevelopmentCliLookup::npmLauncher()
{
    const QStringList directories = searchDirectories();
    for (const QString &directory : directories) {
        // The ending is tested on the resolved name, so a link called npm that leads to a .js file
        // qualifies, while a shell wrapper is passed over and the next directory is tried.
        const QString resolved = QFileInfo(directory + u"/npm"_s).canonicalFilePath();
        if (!resolved.isEmpty() && resolved.endsWith(u".js"_s) && QFileInfo(resolved).isFile())
            return resolved;
    }
    return std::nullopt;
}

bool DevelopmentCliLookup::isCliPackage(const QString &directory)
{
    QFile manifest(directory + u"/package.json"_s);
    if (!manifest.open(QIODevice::ReadOnly))
        return false;
    const std::optional<Json> package = parseJson(manifest.readAll());
    if (!package || !package->is_object())
        return false;
    // The name alone is not enough: an incomplete install with a manifest but without these
    // scripts is refused, and the search goes on.
    const QString name = JsonRead::string(*package, "name");
    return (name == u"@kestrin/cli"_s || name == u"@kestrin-dev/cli"_s) &&
           QFileInfo::exists(directory + u"/src/connect.mjs"_s) &&
           QFileInfo::exists(directory + u"/src/auth.mjs"_s);
}

std::optional<QString> DevelopmentCliLookup::cliPackage(const QString &nodeModules)
{
    for (const QString &name : {u"@kestrin/cli"_s, u"@kestrin-dev/cli"_s}) {
        const QString directory = nodeModules + u'/' + name;
        if (isCliPackage(directory))
            return directory;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>>
DevelopmentCliLookup::installedCli(QString node,
                                   QProcessEnvironment environment,
                                   QString privateNodeModules,
                                   DevelopmentRunCancellation *cancellation,
                                   AppClock &clock)
{
    const QStringList directories = searchDirectories();
    for (const QString &directory : directories) {
        // Resolving comes first because the package is found by going up two levels. A link to
        // /x/cli/bin/run.mjs gives /x/cli; from the link itself the two steps would lead to an
        // unrelated folder. A missing command or dangling link gives an empty path.
        const QString resolved = QFileInfo(directory + u"/kestrin"_s).canonicalFilePath();
        if (resolved.isEmpty())
            continue;
        // A command installed as <package>/bin/<file>.
        const QString package = QFileInfo(QFileInfo(resolved).path()).path();
        if (isCliPackage(package)) {
            const std::optional<QString> found = package;
            co_return found;
        }
    }
    if (const std::optional<QString> npm = npmLauncher()) {
        // A token of its own that follows the run's: its time-out, which is ignored, must not
        // cancel the whole preparation; a cancelled run still stops it.
        std::optional<DevelopmentRunCancellation> query;
        if (cancellation)
            query.emplace(cancellation->token());
        // query lives in the coroutine's frame, so this pointer stays valid while the run is
        // awaited.
        DevelopmentRunCancellation *const queryToken = query ? &*query : nullptr;
        try {
            DevelopmentToolRunner::Options options;
            const QStringList arguments{*npm, u"root"_s, u"-g"_s};
            QCoro::Task<DevelopmentToolRunner::Result> asking = DevelopmentToolRunner::run(
                node, arguments, queryToken, environment, 8s, options, clock);
            const DevelopmentToolRunner::Result result = co_await std::move(asking);
            // The last line is taken as the path, so notices printed before it do no harm. A
            // failing exit code, no output or a root without the package leads on to the private
            // folder.
            if (result.exitCode == 0 && !result.output.isEmpty()) {
                const std::optional<QString> global = cliPackage(result.output.last().trimmed());
                if (global)
                    co_return global;
            }
        } catch (const DevelopmentException &) {
        }
    }
    const std::optional<QString> privateInstall = cliPackage(privateNodeModules);
    co_return privateInstall;
}
