/*
 * Runs one git command as a child process without blocking the event loop. Handlers gather both
 * output streams while the coroutine sleeps on a wakeup that the end or an error of the process
 * triggers. The exit status then decides between a Result and an exception. Buffers, wakeup and
 * child live in the coroutine's frame, so they last across its suspensions.
 */
#include "features/dev_agent/engine/development_git.h"

#include "core/async_wakeup.h"
#include "core/utf8_text.h"
#include "features/dev_agent/engine/development_child.h"
#include "features/dev_agent/engine/development_environment.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_process.h"
#include "features/dev_agent/engine/development_process_exception.h"
#include "features/dev_agent/engine/development_search_path.h"

#include <QProcess>

using namespace Qt::StringLiterals;

QCoro::Task<DevelopmentGit::Result> DevelopmentGit::run(QString workingDirectory,
                                                        QStringList arguments,
                                                        bool allowExitOne,
                                                        QProcessEnvironment application)
{
    const QString git = developmentExecutable(u"git"_s);
    // Git reads -c only before the subcommand, so these options precede the caller's arguments.
    // With quotePath off, non-ASCII paths come out as they are instead of as octal escapes.
    const QStringList all =
        QStringList{u"-c"_s, u"core.fsmonitor=false"_s, u"-c"_s, u"core.quotePath=false"_s} +
        arguments;
    const DevelopmentChild child;
    QProcess &process = child.process();
    process.setWorkingDirectory(workingDirectory);
    // Output may be large (a numstat of thousands of files): gather it as it comes.
    QByteArray output;
    QByteArray error;
    // Context object of the connections below. Declared after the child and the buffers, it is
    // destroyed first, which drops the handlers before what they refer to goes.
    AsyncWakeup wakeup;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &wakeup, [&process, &output] {
        output.append(process.readAllStandardOutput());
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &wakeup, [&process, &error] {
        error.append(process.readAllStandardError());
    });
    QObject::connect(&process, &QProcess::finished, &wakeup, [&wakeup] { wakeup.wake(); });
    QObject::connect(&process,
                     &QProcess::errorOccurred,
                     &wakeup,
                     [&wakeup](QProcess::ProcessError) { wakeup.wake(); });
    // A git command that reads standard input meets its end at once instead of waiting for input
    // that never comes.
    process.setStandardInputFile(QProcess::nullDevice());
    DevelopmentProcess::start(process, git, all, DevelopmentEnvironment::git(application));
    // The state is what counts: errorOccurred can also wake this for an error that leaves the
    // process running.
    while (process.state() != QProcess::NotRunning)
        co_await wakeup.wait();
    if (process.error() == QProcess::FailedToStart)
        throw DevelopmentProcessException(git, all, process.errorString());
    output.append(process.readAllStandardOutput());
    error.append(process.readAllStandardError());
    // A crash counts as -1, so allowExitOne cannot let it pass as an ordinary exit code 1.
    Result result{.exitCode =
                      process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                  .output = utf8Text(output),
                  .error = utf8Text(error)};
    if (result.exitCode == 0 || (allowExitOne && result.exitCode == 1))
        co_return result;
    throw DevelopmentException(&DevAgentTexts::gitFailed, result.error.trimmed());
}
