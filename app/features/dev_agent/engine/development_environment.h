#pragma once

#include "features/dev_agent/engine/development_proxy_environment.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>

// The environments the coding agent's children start with. Each starts empty and takes from
// the application's environment only what is named here, so that what the application was
// started with (NODE_OPTIONS, LD_PRELOAD, BASH_ENV, GIT_*, tokens) reaches no tool.
// PATH is always the development search path.
class DevelopmentEnvironment
{
public:
    // HOME, USER, LOGNAME, SHELL, LANG, LC_ALL and LC_*, TMPDIR: for ps and git.
    static QProcessEnvironment base(const QProcessEnvironment &application);
    // The base and the desktop session, so a tool can open a browser: DISPLAY,
    // WAYLAND_DISPLAY, DBUS_SESSION_BUS_ADDRESS and XDG_*.
    static QProcessEnvironment tool(const QProcessEnvironment &application);
    // A tool's, with npm's own settings (npm_config_*) and NODE_EXTRA_CA_CERTS.
    static QProcessEnvironment npm(const QProcessEnvironment &application);

    // What every tool of the agent's preparation runs with: npm's environment, the proxy
    // variables, PATH and NODE_USE_ENV_PROXY=1.
    static QProcessEnvironment preparation(const QProcessEnvironment &application,
                                           const DevelopmentProxyVariables &proxies);

    // The base with PATH and git's own settings switched off (system and global configuration,
    // optional locks): no GIT_* of the application, no user configuration.
    static QProcessEnvironment git(const QProcessEnvironment &application);

    // What the coding agent itself runs with, in this order: the application's HOME, USER,
    // LOGNAME, SHELL, LANG, LC_ALL, CODEX_HOME and the Windows profile names (upper-cased
    // name matched, own name kept); the proxy variables; CODEX_HOME and FLUTTER_ROOT when
    // given; Claude's gateway settings when claudeGatewayUrl is given; PATH; TMPDIR as the
    // scratch directory.
    struct Agent
    {
        DevelopmentProxyVariables proxies;
        std::optional<QString> codexHome;
        std::optional<QString> flutterRoot;
        std::optional<QString> claudeGatewayUrl;
        QString scratchDirectory;
    };
    static QProcessEnvironment agent(const QProcessEnvironment &application, const Agent &run);
};
