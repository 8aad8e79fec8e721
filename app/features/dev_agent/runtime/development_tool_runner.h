#pragma once

#include "features/dev_agent/engine/development_exception.h"

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class AppClock;
class DevelopmentRunCancellation;

// Runs one tool of the agent's preparation (npm, Node.js scripts, the agents' own commands)
// with exactly the given environment. Standard output must be UTF-8 (a malformed byte fails the
// run with a FormatException); standard error is read leniently. A non-zero exit is the
// caller's to judge.
class DevelopmentToolRunner
{
public:
    struct Options
    {
        // Written with a line break, then standard input is closed.
        std::optional<QString> input;
        std::function<void(const QString &line)> onOutput;
        std::function<void(const QString &line)> onErrorOutput;
        // Thrown on time-out; "KESTRIN CLI setup timed out" when none.
        std::optional<DevelopmentException> timeoutError;
        QString workingDirectory;
    };

    struct Result
    {
        int exitCode = 0;
        QStringList output;
    };

    // With a cancellation the wait races it (the tree is stopped on cancel), and a time-out
    // cancels it; without one a time-out sends the child SIGTERM. Name the options before
    // awaiting.
    static QCoro::Task<Result> run(QString executable,
                                   QStringList arguments,
                                   DevelopmentRunCancellation *cancellation,
                                   QProcessEnvironment environment,
                                   std::chrono::milliseconds timeout,
                                   Options options,
                                   AppClock &clock);
};
