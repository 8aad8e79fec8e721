#pragma once

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <functional>

class AppClock;
class DevelopmentRunCancellation;

// Installs one npm package of the agent's tools into a private prefix, with npm run as Node.js
// and its launcher script, and without any package's install scripts.
class DevelopmentPackageInstaller
{
public:
    // A progress text in both languages.
    using Progress = std::function<void(const QString &english, const QString &chinese)>;

    struct Request
    {
        QString node;
        // Created with its parents.
        QString prefix;
        // "name@version".
        QString package;
        // Shown unchanged in both languages ("KESTRIN CLI", "Codex runtime").
        QString label;
        QProcessEnvironment environment;
        std::chrono::milliseconds timeout = std::chrono::seconds(180);
        Progress onProgress;
    };

    // Throws the "npm is required" or "Could not install" DevelopmentException, the runner's
    // time-out text, or DevelopmentRunInterrupted.
    static QCoro::Task<>
    install(Request request, DevelopmentRunCancellation *cancellation, AppClock &clock);
};
