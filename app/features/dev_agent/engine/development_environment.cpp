/*
 * Builds child process environments from an empty set, copying chosen variables from the
 * application and then adding fixed values. The tool builders form a chain from base through tool
 * and npm to preparation, each extending the one before; git branches off base, and agent starts
 * afresh with its own list. A later insertion replaces an earlier one of the same name, so the
 * order of the steps decides which value wins.
 */
#include "features/dev_agent/engine/development_environment.h"

#include "features/dev_agent/engine/development_search_path.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Names are compared with case, and a key is taken when it is listed or starts with a prefix:
// LC_CTYPE passes by the prefix LC_, lc_ctype does not. Variables already in the target stay
// unless a matching key replaces them.
void copyMatching(const QProcessEnvironment &from,
                  QProcessEnvironment &to,
                  const QStringList &names,
                  const QStringList &prefixes)
{
    const QStringList keys = from.keys();
    for (const QString &key : keys) {
        const bool named = names.contains(key);
        const bool prefixed = std::any_of(prefixes.cbegin(),
                                          prefixes.cend(),
                                          [&key](const QString &p) { return key.startsWith(p); });
        if (named || prefixed)
            to.insert(key, from.value(key));
    }
}

} // namespace

QProcessEnvironment DevelopmentEnvironment::base(const QProcessEnvironment &application)
{
    QProcessEnvironment environment;
    copyMatching(
        application,
        environment,
        {u"HOME"_s, u"USER"_s, u"LOGNAME"_s, u"SHELL"_s, u"LANG"_s, u"LC_ALL"_s, u"TMPDIR"_s},
        {u"LC_"_s});
    environment.insert(u"PATH"_s, developmentSearchPath());
    return environment;
}

QProcessEnvironment DevelopmentEnvironment::tool(const QProcessEnvironment &application)
{
    QProcessEnvironment environment = base(application);
    copyMatching(application,
                 environment,
                 {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"DBUS_SESSION_BUS_ADDRESS"_s},
                 {u"XDG_"_s});
    return environment;
}

QProcessEnvironment DevelopmentEnvironment::npm(const QProcessEnvironment &application)
{
    QProcessEnvironment environment = tool(application);
    copyMatching(application, environment, {u"NODE_EXTRA_CA_CERTS"_s}, {u"npm_config_"_s});
    return environment;
}

QProcessEnvironment DevelopmentEnvironment::preparation(const QProcessEnvironment &application,
                                                        const DevelopmentProxyVariables &proxies)
{
    QProcessEnvironment environment = npm(application);
    for (const auto &[name, value] : proxies)
        environment.insert(name, value);
    // Repeated after the proxies, so that an entry named PATH among them cannot replace the search
    // path.
    environment.insert(u"PATH"_s, developmentSearchPath());
    environment.insert(u"NODE_USE_ENV_PROXY"_s, u"1"_s);
    return environment;
}

QProcessEnvironment DevelopmentEnvironment::git(const QProcessEnvironment &application)
{
    QProcessEnvironment environment = base(application);
    // Git then reads neither the system file nor the user's global one; a repository's own
    // configuration still applies.
    environment.insert(u"GIT_CONFIG_NOSYSTEM"_s, u"1"_s);
    environment.insert(u"GIT_CONFIG_GLOBAL"_s, u"/dev/null"_s);
    // Keeps commands such as git status from taking the index lock just to refresh it.
    environment.insert(u"GIT_OPTIONAL_LOCKS"_s, u"0"_s);
    return environment;
}

// Unlike base, this matches no LC_ prefix, so LC_CTYPE is dropped, and the application's TMPDIR is
// not copied.
QProcessEnvironment DevelopmentEnvironment::agent(const QProcessEnvironment &application,
                                                  const Agent &run)
{
    static const QStringList kNames{u"HOME"_s,
                                    u"USER"_s,
                                    u"LOGNAME"_s,
                                    u"SHELL"_s,
                                    u"USERPROFILE"_s,
                                    u"HOMEDRIVE"_s,
                                    u"HOMEPATH"_s,
                                    u"SYSTEMROOT"_s,
                                    u"WINDIR"_s,
                                    u"COMSPEC"_s,
                                    u"PATHEXT"_s,
                                    u"APPDATA"_s,
                                    u"LOCALAPPDATA"_s,
                                    u"LANG"_s,
                                    u"LC_ALL"_s,
                                    u"CODEX_HOME"_s};
    QProcessEnvironment environment;
    const QStringList keys = application.keys();
    for (const QString &key : keys) {
        // Windows may spell a name in mixed case: windir matches WINDIR and is inserted as windir.
        if (kNames.contains(key.toUpper()))
            environment.insert(key, application.value(key));
    }
    for (const auto &[name, value] : run.proxies)
        environment.insert(name, value);
    // Replaces a CODEX_HOME copied from the application; without a value here, the copied one
    // stays.
    if (run.codexHome)
        environment.insert(u"CODEX_HOME"_s, *run.codexHome);
    if (run.flutterRoot)
        environment.insert(u"FLUTTER_ROOT"_s, *run.flutterRoot);
    if (run.claudeGatewayUrl) {
        // Keeps Claude's configuration for this run inside the scratch directory, apart from the
        // user's own.
        environment.insert(u"CLAUDE_CONFIG_DIR"_s, run.scratchDirectory + u"/claude"_s);
        environment.insert(u"ANTHROPIC_BASE_URL"_s, *run.claudeGatewayUrl);
        environment.insert(u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s, u"1"_s);
        environment.insert(u"CLAUDE_CODE_ENABLE_GATEWAY_MODEL_DISCOVERY"_s, u"1"_s);
    }
    // Set after everything else, so no proxy entry or copied variable can override the search path
    // or the scratch directory.
    environment.insert(u"PATH"_s, developmentSearchPath());
    environment.insert(u"TMPDIR"_s, run.scratchDirectory);
    return environment;
}
