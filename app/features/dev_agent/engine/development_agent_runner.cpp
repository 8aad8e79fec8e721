/*
 * Runs one turn of a coding agent as a child process and turns its output into activities and a
 * reply. The prompt, proxies and environment come first, then the command line for one of three
 * modes: Claude, Codex app-server or Codex exec. Output passes through line readers to one event
 * handler, either directly, through ClaudeEvents or through the session. At the end the handler's
 * state, and for the one-shot modes the exit status, decide between a reply and an exception. The
 * readers refer to locals of run(), so they must not be fed after it has left.
 */
#include "features/dev_agent/engine/development_agent_runner.h"

#include "core/app_clock.h"
#include "core/async_wakeup.h"
#include "core/json.h"
#include "features/dev_agent/engine/claude_command.h"
#include "features/dev_agent/engine/claude_events.h"
#include "features/dev_agent/engine/codex_app_server_session.h"
#include "features/dev_agent/engine/codex_exec_command.h"
#include "features/dev_agent/engine/development_child.h"
#include "features/dev_agent/engine/development_environment.h"
#include "features/dev_agent/engine/development_event_handler.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_line_reader.h"
#include "features/dev_agent/engine/development_process.h"
#include "features/dev_agent/engine/development_process_exception.h"
#include "features/dev_agent/engine/development_process_wait.h"
#include "features/dev_agent/engine/development_prompt.h"
#include "features/dev_agent/engine/development_proxy_environment.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_search_path.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What the agent's output feeds. Shared with the wait for the agent's end, which may resume
// after the run has left (a stop woke both): it then touches nothing.
struct AgentOutput
{
    // Becomes null once the process is destroyed, since the wait for the end may hold this struct
    // longer.
    QPointer<QProcess> process;
    std::unique_ptr<DevelopmentLineReader> out;
    std::unique_ptr<DevelopmentLineReader> err;
    // Set when run() leaves; from then on the readers' callbacks would refer to destroyed locals.
    bool closed = false;
};

std::optional<Json> decodeAgentLine(const QString &line)
{
    // Text that is no JSON, and JSON that is no object, such as 42 or [1], both give none, and the
    // caller skips the line.
    std::optional<Json> value = parseJson(line.toUtf8());
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

// Completes once the agent has exited and what it wrote has been read.
QCoro::Task<>
agentEnd(std::shared_ptr<AgentOutput> output, QString executable, QStringList arguments)
{
    QCoro::Task<bool> waiting = DevelopmentProcess::waitForEnd(
        output->process, [output] { return output->closed; }, executable, arguments);
    const bool readable = co_await std::move(waiting);
    // A false result means that the readers and the process must be left alone.
    if (!readable)
        co_return;
    QProcess *process = output->process;
    // Takes the bytes that the readyRead handlers have not fetched; finish() follows both feeds
    // because the readers get no input after it.
    output->out->feed(process->readAllStandardOutput());
    output->err->feed(process->readAllStandardError());
    output->out->finish();
    output->err->finish();
}

QString codexHomeFor(const DevelopmentAgentRun &run)
{
    if (run.agent.codexHome)
        return *run.agent.codexHome;
    // Without a prepared home, a folder inside the run's scratch directory serves: /tmp/run gives
    // /tmp/run/codex. One that already exists is accepted.
    const QString home = run.scratchDirectory + u"/codex"_s;
    if (!QDir().mkpath(home))
        throw DevelopmentFileSystemException(home, u"Cannot create the folder"_s);
    return home;
}

} // namespace

QCoro::Task<> DevelopmentAgentRunner::run(DevelopmentAgentRun run,
                                          const DevelopmentRunCancellation &cancellation,
                                          AppClock &clock)
{
    const DevelopmentAgent &agent = run.agent;
    const bool claude = agent.claude.has_value();
    // Claude takes precedence when both are set; with neither, the run uses exec mode.
    const bool appServer = !claude && agent.appServer;
    std::optional<QString> codexHome;
    // Exec mode without a prepared home leaves this unset, the case in which CodexExecCommand adds
    // --ignore-user-config.
    if (agent.codexHome || appServer)
        codexHome = codexHomeFor(run);
    const std::optional<QString> flutterRoot = installedFlutterSdk();
    // The same task text is treated as ordinary text for Codex, or for Claude without plugin
    // directories.
    const bool skillCommand = claude && !agent.claude->pluginDirectories.isEmpty() &&
                              DevelopmentPrompt::startsWithSkillCommand(run.task);
    const QString prompt = DevelopmentPrompt::build({.task = run.task,
                                                     .access = run.access,
                                                     .attachments = run.attachments,
                                                     .context = run.context,
                                                     .flutterSdkRoot = flutterRoot,
                                                     .skillCommand = skillCommand});
    // Written to the one-shot modes further down; the app-server session gets the prompt through
    // its Setup instead.
    const QByteArray input =
        claude ? ClaudeCommand::input(prompt, run.attachments) : prompt.toUtf8();
    QCoro::Task<DevelopmentProxyVariables> resolving =
        resolveDevelopmentProxyEnvironment(QUrl(agent.origin));
    const DevelopmentProxyVariables proxies = co_await std::move(resolving);
    // Notices a stop that came while the proxies were being resolved, before there is a process to
    // end.
    cancellation.check();

    const QProcessEnvironment environment = DevelopmentEnvironment::agent(
        run.application,
        {.proxies = proxies,
         .codexHome = codexHome,
         .flutterRoot = flutterRoot,
         .claudeGatewayUrl =
             claude ? std::optional<QString>(agent.claude->gatewayUrl) : std::nullopt,
         .scratchDirectory = run.scratchDirectory});
    // The entry script has to precede the mode's words: a script main.js gives "main.js app-server
    // --stdio" and then the overrides.
    QStringList arguments = agent.arguments;
    if (claude) {
        // Claude is given the default model when the run names none; the Codex modes receive the
        // optional model as it is.
        arguments << ClaudeCommand::arguments(agent,
                                              *agent.claude,
                                              run.access,
                                              run.model.value_or(agent.defaultModel),
                                              run.scratchDirectory,
                                              run.attachments);
    } else if (appServer) {
        arguments << u"app-server"_s << u"--stdio"_s << agent.configArguments;
    } else {
        arguments << CodexExecCommand::arguments(
            agent, run.access, run.scratchDirectory, run.model, run.attachments);
    }

    // Declared before the child because locals are destroyed in reverse order: the handler must
    // still exist while the child is torn down.
    DevelopmentEventHandler handler(run.onActivity);
    ClaudeEvents claudeEvents([&handler](const Json &event) { handler.handleEvent(event); });
    DevelopmentChild child;
    QProcess &process = child.process();
    process.setWorkingDirectory(run.workingDirectory);
    std::shared_ptr<CodexAppServerSession> session;
    if (appServer) {
        // Needs shared ownership, as the session hands out weak pointers to itself for steering.
        session = std::make_shared<CodexAppServerSession>(
            CodexAppServerSession::Setup{.process = &process,
                                         .access = run.access,
                                         .approveCommand = run.approveCommand,
                                         .attachments = run.attachments,
                                         .model = run.model,
                                         .handler = &handler,
                                         .onSteer = run.onSteer,
                                         .prompt = prompt,
                                         .scratchDirectory = run.scratchDirectory,
                                         .workingDirectory = run.workingDirectory},
            cancellation,
            clock);
    }
    const auto output = std::make_shared<AgentOutput>();
    output->process = &process;
    const auto leaving = qScopeGuard([output] { output->closed = true; });
    output->err = std::make_unique<DevelopmentLineReader>(
        [&handler](const QString &line) { handler.handleDiagnostic(line); });
    // A present session gets the message first, so the order of the branches matters. The raw
    // pointer keeps this reader, which the wait for the end may hold on to, from prolonging the
    // session's life.
    output->out = std::make_unique<DevelopmentLineReader>(
        [&handler, &claudeEvents, claude, raw = session.get()](const QString &line) {
            const std::optional<Json> event = decodeAgentLine(line);
            if (!event)
                return;
            if (raw)
                raw->handleMessage(*event);
            else if (claude)
                claudeEvents.handle(*event);
            else
                handler.handleEvent(*event);
        });
    // Collected so that whichever wait runs below can cancel them when the turn is over.
    QList<QMetaObject::Connection> subscriptions;
    subscriptions << QObject::connect(
        &process, &QProcess::readyReadStandardError, &process, [raw = output.get()] {
            raw->err->feed(raw->process->readAllStandardError());
        });
    subscriptions << QObject::connect(
        &process, &QProcess::readyReadStandardOutput, &process, [raw = output.get()] {
            raw->out->feed(raw->process->readAllStandardOutput());
        });
    if (session) {
        // What the server wrote last is read before its end fails the pending requests.
        const auto ended = [raw = output.get(), server = session.get()] {
            if (raw->closed)
                return;
            raw->out->feed(raw->process->readAllStandardOutput());
            server->handleExit();
        };
        subscriptions << QObject::connect(&process, &QProcess::finished, &process, ended);
        // A program that cannot be started emits no finished signal, so the session would wait for
        // its end in vain. Other errors are passed over: a crash, for one, emits finished as well
        // and would be handled twice.
        subscriptions << QObject::connect(
            &process, &QProcess::errorOccurred, &process, [ended](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart)
                    ended();
            });
    }
    // The run's own scratch directory: nothing outside the agent's tree has it as TMPDIR.
    if (!run.scratchDirectory.isEmpty())
        child.setTreeMark(QByteArray("TMPDIR=") + run.scratchDirectory.toLocal8Bit());
    // Started after the connections are made, so that neither early output nor a failed start goes
    // unnoticed.
    child.start(agent.executable, arguments, environment);
    // Background children, a child deaf to SIGTERM, a daemon in its own session: nothing the
    // agent started outlives its turn (on any way out) or touches the folder under review.
    const auto leftovers = qScopeGuard([&child] { child.stopLeftovers(); });
    if (session) {
        QCoro::Task<> exchange = session->run(subscriptions);
        try {
            co_await std::move(exchange);
        } catch (const DevelopmentException &) {
            // After a failed start the session's own exception is dropped in favour of the one
            // below, which names the program, its arguments and the system's error. Other failures
            // go on to the caller unchanged.
            if (process.error() != QProcess::FailedToStart)
                throw;
        }
        if (process.error() == QProcess::FailedToStart)
            throw DevelopmentProcessException(agent.executable, arguments, process.errorString());
    } else {
        // A run stopped by now sends no prompt, but still closes the input and goes through the
        // wait, which is given the cancellation.
        if (!cancellation.isCancelled()) {
            // A write to an agent that has already exited is no error: the completion rule
            // decides.
            process.write(input);
            process.write("\n", 1);
        }
        // Qt closes the channel after the queued bytes are written, so the prompt is not cut
        // short. The end of input tells the agent that the prompt is complete.
        process.closeWriteChannel();
        QCoro::Task<> ending = agentEnd(output, agent.executable, arguments);
        QCoro::Task<> waiting = waitForDevelopmentProcess(
            cancellation, process, std::move(ending), std::move(subscriptions), clock);
        co_await std::move(waiting);
    }

    // The app-server is closed by the client, so only its turn's end counts.
    const bool completed =
        handler.completed() &&
        (appServer || (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0));
    // In the one-shot modes both signs are needed: a completed turn with exit code 1 fails, and so
    // does exit code 0 without a completed turn.
    if (completed) {
        // The held message becomes the reply; a completed turn without one still succeeds, and
        // onReply is not called.
        const std::optional<QString> reply = handler.takeHeldMessage();
        if (reply && run.onReply)
            run.onReply(*reply);
        co_return;
    }
    // The turn did not complete, so the held message goes back to the handler and is not delivered
    // as a reply.
    handler.releaseHeldMessage();
    throw DevelopmentException(claude ? &DevAgentTexts::claudeDidNotComplete
                                      : &DevAgentTexts::codexDidNotComplete);
}
