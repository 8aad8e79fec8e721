/*
 * Runs one child process to its end and returns its exit code with its standard output split into
 * lines; a non-zero code is left to the caller to judge. The signal handlers, the wait for the end
 * and the run work on one shared record. With a cancellation token, a time-out cancels that token;
 * without one, it terminates the process and wakes the run. A time-out is reported ahead of
 * malformed output.
 */
#include "features/dev_agent/runtime/development_tool_runner.h"

#include "core/app_clock.h"
#include "core/async_wakeup.h"
#include "core/format_exception.h"
#include "core/shared_task.h"
#include "core/strict_utf8_validator.h"
#include "features/dev_agent/engine/development_child.h"
#include "features/dev_agent/engine/development_line_reader.h"
#include "features/dev_agent/engine/development_process.h"
#include "features/dev_agent/engine/development_process_exception.h"
#include "features/dev_agent/engine/development_process_wait.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_run_interrupted.h"

#include <QPointer>
#include <QProcess>
#include <QScopeGuard>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shared with the wait for the tool's end, which may resume after the run has left.
struct ToolOutput
{
    QPointer<QProcess> process;
    StrictUtf8Validator validator;
    std::unique_ptr<DevelopmentLineReader> out;
    std::unique_ptr<DevelopmentLineReader> err;
    QStringList lines;
    bool malformed = false;
    // Set when the run is left, by return or exception; the wait for the end queries it.
    bool closed = false;

    void takeOutput(const QByteArray &bytes)
    {
        if (malformed)
            return;
        // Fewer accepted bytes than given means invalid UTF-8. From then on output is dropped, and
        // the run throws at its end.
        if (validator.check(bytes) != bytes.size()) {
            malformed = true;
            return;
        }
        out->feed(bytes);
    }
};

QCoro::Task<> toolEnd(std::shared_ptr<ToolOutput> output, QString executable, QStringList arguments)
{
    QCoro::Task<bool> waiting = DevelopmentProcess::waitForEnd(
        output->process, [output] { return output->closed; }, executable, arguments);
    const bool readable = co_await std::move(waiting);
    if (!readable)
        co_return;
    QProcess *process = output->process;
    // Collects what is still buffered when the process has ended, before the readers are finished.
    output->takeOutput(process->readAllStandardOutput());
    output->err->feed(process->readAllStandardError());
    // Output that stops in the middle of a character is malformed too, which only shows once
    // everything has been read.
    if (!output->malformed && !output->validator.finish())
        output->malformed = true;
    if (!output->malformed)
        output->out->finish();
    output->err->finish();
}

} // namespace

QCoro::Task<DevelopmentToolRunner::Result>
DevelopmentToolRunner::run(QString executable,
                           QStringList arguments,
                           DevelopmentRunCancellation *cancellation,
                           QProcessEnvironment environment,
                           std::chrono::milliseconds timeout,
                           Options options,
                           AppClock &clock)
{
    if (cancellation)
        cancellation->check();
    const DevelopmentChild child;
    QProcess &process = child.process();
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    const auto output = std::make_shared<ToolOutput>();
    output->process = &process;
    const auto leaving = qScopeGuard([output] { output->closed = true; });
    // The callback holds a raw pointer because the record owns this reader; a shared pointer would
    // form a cycle and never be freed.
    output->out = std::make_unique<DevelopmentLineReader>(
        [raw = output.get(), onOutput = options.onOutput](const QString &line) {
            raw->lines.append(line);
            if (onOutput)
                onOutput(line);
        });
    // Error output is only forwarded: it is neither collected nor checked for UTF-8.
    output->err = std::make_unique<DevelopmentLineReader>(
        [onErrorOutput = options.onErrorOutput](const QString &line) {
            if (onErrorOutput)
                onErrorOutput(line);
        });
    QList<QMetaObject::Connection> subscriptions;
    subscriptions << QObject::connect(
        &process, &QProcess::readyReadStandardOutput, &process, [raw = output.get()] {
            raw->takeOutput(raw->process->readAllStandardOutput());
        });
    subscriptions << QObject::connect(
        &process, &QProcess::readyReadStandardError, &process, [raw = output.get()] {
            raw->err->feed(raw->process->readAllStandardError());
        });

    bool timedOut = false;
    const auto expiry = std::make_shared<AsyncWakeup>();
    const AppClock::Timer limit =
        clock.startTimer(timeout, [&timedOut, raw = expiry.get(), cancellation, &process] {
            // Set before the token is cancelled, so that the resulting interruption can be told
            // from a cancellation by the user.
            timedOut = true;
            if (cancellation)
                cancellation->cancel();
            else if (process.state() != QProcess::NotRunning)
                process.terminate();
            raw->wake();
        });

    DevelopmentProcess::start(process, executable, arguments, environment);
    // The input is sent as one line, then the channel is closed so that a tool reading to the end
    // of its input can go on.
    if (options.input) {
        process.write(options.input->toUtf8() + '\n');
        process.closeWriteChannel();
    }
    QCoro::Task<> ending = toolEnd(output, executable, arguments);
    if (cancellation) {
        QCoro::Task<> waiting = waitForDevelopmentProcess(
            *cancellation, process, std::move(ending), std::move(subscriptions), clock);
        try {
            co_await std::move(waiting);
        } catch (const DevelopmentRunInterrupted &) {
            // An interruption caused by the limit is swallowed here and becomes the time-out error
            // below.
            if (!timedOut)
                throw;
        }
    } else {
        const SharedTask<void> pending(std::move(ending));
        if (!pending.isFinished()) {
            // Wakes the run when the process ends. Errors are ignored here because awaiting the
            // pending task below delivers them, and the weak pointer lets this helper outlive the
            // run.
            [](SharedTask<void> task, std::weak_ptr<AsyncWakeup> weak) -> QCoro::Task<> {
                try {
                    co_await task;
                } catch (...) {
                }
                if (const std::shared_ptr<AsyncWakeup> alive = weak.lock())
                    alive->wake();
            }(pending, expiry);
        }
        // Either the end or the limit may have woken the run, so both are tested again.
        while (!pending.isFinished() && !timedOut)
            co_await expiry->wait();
        if (!timedOut)
            co_await pending;
    }
    if (timedOut)
        throw options.timeoutError.value_or(DevelopmentException(&DevAgentTexts::setupTimedOut));
    if (output->malformed)
        throw FormatException(u"The tool's output is not UTF-8"_s);
    const Result result{.exitCode = process.exitCode(), .output = output->lines};
    co_return result;
}
