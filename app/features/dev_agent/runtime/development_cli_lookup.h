#pragma once

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

class AppClock;
class DevelopmentRunCancellation;

// Finding the service's command-line package and npm before anything is installed.
class DevelopmentCliLookup
{
public:
    // The absolute parts of the development search path, in order.
    static QStringList searchDirectories();
    // npm's launcher script: the first "<dir>/npm" that resolves to an existing ".js" file.
    // npm always runs as Node.js with this script, never as a program of its own.
    static std::optional<QString> npmLauncher();
    // directory holds a package.json naming "@kestrin/cli" or "@kestrin-dev/cli" and its
    // src/connect.mjs and src/auth.mjs. No version is compared.
    static bool isCliPackage(const QString &directory);
    // "@kestrin/cli", else "@kestrin-dev/cli", inside nodeModules when it is a package.
    static std::optional<QString> cliPackage(const QString &nodeModules);
    // A "kestrin" command on the search path resolved to its package, else npm's global root,
    // else the private node_modules. The global root is asked with Node.js and npm (8 s);
    // its time-out is ignored.
    static QCoro::Task<std::optional<QString>>
    installedCli(QString node,
                 QProcessEnvironment environment,
                 QString privateNodeModules,
                 DevelopmentRunCancellation *cancellation,
                 AppClock &clock);
};
