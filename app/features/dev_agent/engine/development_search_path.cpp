/*
 * Finds the command-line tools and the Flutter SDK that the coding agent uses. The search path is
 * computed once and shared, executables are looked up along it in order, and the SDK search starts
 * from the flutter executable found that way. A tool that is absent and a path that cannot be
 * checked are reported as different exceptions; the SDK search absorbs both and simply gives none.
 */
#include "features/dev_agent/engine/development_search_path.h"

#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_process_exception.h"

#include <QDir>
#include <QStringList>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

#if defined(Q_OS_MACOS)
// The agent's own copy inside the desktop chat application, used when none is on the path.
// Only a Mac has that application bundle.
const QString kBundledCodex =
    u"/Applications/ChatGPT.app/Contents/Resources/codex-cli/CodexCLI.app/Contents/MacOS/codex"_s;
#endif

// The extra folders go last, so the user's PATH takes precedence. "/usr/bin::/bin" gives
// "/usr/bin:/bin:/opt/homebrew/bin:/usr/local/bin"; the empty part, which a shell reads as the
// current folder, is dropped.
QString computeSearchPath()
{
    QStringList parts = qEnvironmentVariable("PATH").split(u':');
    parts << u"/opt/homebrew/bin"_s << u"/usr/local/bin"_s;
    parts.removeAll(QString());
    return parts.join(u':');
}

// Returns a reference so that the test hook can overwrite the kept value.
QString &storedSearchPath()
{
    static QString path = computeSearchPath();
    return path;
}

std::filesystem::path fileSystemPath(const QString &path)
{
    return std::filesystem::path(path.toStdString());
}

// The type of path with links followed; not_found when it (or a link's target) is missing.
std::filesystem::file_type followedType(const QString &path)
{
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(fileSystemPath(path), error);
    // Tested before error, since status() can set error for a missing path too, and a missing path
    // is an ordinary answer here.
    if (status.type() == std::filesystem::file_type::not_found)
        return status.type();
    if (error)
        throw DevelopmentFileSystemException(path, error);
    return status.type();
}

bool existsAsNonDirectory(const QString &path)
{
    const std::filesystem::file_type type = followedType(path);
    return type != std::filesystem::file_type::not_found &&
           type != std::filesystem::file_type::directory;
}

bool holdsFlutter(const QString &root)
{
    if (!QDir::isAbsolutePath(root))
        return false;
    std::error_code error;
    return std::filesystem::exists(fileSystemPath(root + u"/packages/flutter/pubspec.yaml"_s),
                                   error);
}

} // namespace

QString developmentSearchPath()
{
    return storedSearchPath();
}

void recomputeDevelopmentSearchPathForTests()
{
    storedSearchPath() = computeSearchPath();
}

QString developmentExecutable(const QString &name)
{
    const QStringList parts = developmentSearchPath().split(u':');
    // The first match wins and a directory of that name is passed over. A part that cannot be
    // checked ends the search with an exception instead of being skipped.
    for (const QString &part : parts) {
        const QString candidate = part + u'/' + name;
        if (!QDir::isAbsolutePath(candidate))
            continue;
        if (existsAsNonDirectory(candidate))
            return candidate;
    }
#if defined(Q_OS_MACOS)
    if (name == u"codex"_s && existsAsNonDirectory(kBundledCodex))
        return kBundledCodex;
#endif
    throw DevelopmentProcessException(name, {}, DevelopmentProcessException::kExecutableNotFound);
}

std::optional<QString> installedFlutterSdk()
{
    QStringList candidates;
    try {
        const QString flutter = developmentExecutable(u"flutter"_s);
        std::error_code error;
        // Links are resolved first, since the executable on the path may be a link into the SDK:
        // one leading to /opt/flutter/bin/flutter gives /opt/flutter.
        const std::filesystem::path resolved =
            std::filesystem::canonical(fileSystemPath(flutter), error);
        if (!error)
            candidates << QString::fromStdString(resolved.parent_path().parent_path().string());
    } catch (const DevelopmentProcessException &) {
    } catch (const DevelopmentFileSystemException &) {
    }
    if (qEnvironmentVariableIsSet("FLUTTER_ROOT"))
        candidates << qEnvironmentVariable("FLUTTER_ROOT");
    // The SDK of the executable comes first, then FLUTTER_ROOT. An empty or relative FLUTTER_ROOT
    // is refused by holdsFlutter().
    for (const QString &candidate : std::as_const(candidates)) {
        if (holdsFlutter(candidate))
            return candidate;
    }
    return std::nullopt;
}
