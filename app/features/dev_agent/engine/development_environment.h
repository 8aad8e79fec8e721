#pragma once

#include <QProcessEnvironment>

// The environments the coding agent's children start with. Each starts empty and takes from
// the application's environment only what is named here, so that what the application was
// started with (NODE_OPTIONS, LD_PRELOAD, BASH_ENV, GIT_*, tokens) reaches no tool.
// PATH is always the development search path.
class DevelopmentEnvironment
{
public:
    // HOME, USER, LOGNAME, SHELL, LANG, LC_ALL and LC_*, TMPDIR: for ps, scutil and git.
    static QProcessEnvironment base(const QProcessEnvironment &application);
    // The base and the desktop session, so a tool can open a browser: DISPLAY,
    // WAYLAND_DISPLAY, DBUS_SESSION_BUS_ADDRESS and XDG_*.
    static QProcessEnvironment tool(const QProcessEnvironment &application);
    // A tool's, with npm's own settings (npm_config_*) and NODE_EXTRA_CA_CERTS.
    static QProcessEnvironment npm(const QProcessEnvironment &application);
};
