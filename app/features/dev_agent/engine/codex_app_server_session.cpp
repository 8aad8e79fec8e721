/*
 * Runs one turn against a Codex app server, writing JSON lines to its process. run() wraps
 * runTurn(), which sends initialize, thread/start and turn/start in that order and then sleeps
 * until m_done is cancelled. Meanwhile handleMessage() resumes waiting requests, answers the
 * server's own requests and passes notifications to the event handler. The end of the turn or of
 * the process cancels m_done, which wakes runTurn(). No state is locked, so calls belong on one
 * thread, and the coroutines need the session to be owned by a shared_ptr.
 */
#include "features/dev_agent/engine/codex_app_server_session.h"

#include "core/app_clock.h"
#include "core/async_wakeup.h"
#include "core/cancel_token.h"
#include "core/detached_task.h"
#include "features/dev_agent/engine/development_attachment_staging.h"
#include "features/dev_agent/engine/development_event_handler.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_process.h"
#include "features/dev_agent/engine/development_process_wait.h"
#include "features/dev_agent/engine/development_prompt.h"
#include "features/dev_agent/engine/development_run_cancellation.h"

#include <chrono>
#include <coroutine>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Applies to each request by itself, not to the turn, which has no limit here.
constexpr std::chrono::milliseconds kRequestLimit = 30s;
// How long run() lets the server exit by itself, once its input is closed, before stopping it.
constexpr std::chrono::milliseconds kExitLimit = 2s;

std::optional<QString> textAt(const Json &json, std::string_view key)
{
    return JsonRead::optionalString(json, key);
}

// An explicit JSON null counts as absent.
bool isPresent(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    return value && !value->is_null();
}

// The policy for turn/start. runTurn() also names the sandbox mode in thread/start with other
// spellings, so a new access level has to be added in both places.
Json sandboxPolicy(DevelopmentAccess access,
                   const QString &workingDirectory,
                   const QString &scratchDirectory)
{
    if (access == DevelopmentAccess::fullAccess)
        return Json{{"type", "dangerFullAccess"}};
    if (access == DevelopmentAccess::readOnly)
        return Json{{"type", "readOnly"}, {"networkAccess", false}};
    // Writing is limited to the two roots: the temporary folders, which the server would otherwise
    // allow, are excluded, and there is no network.
    return Json{{"type", "workspaceWrite"},
                {"writableRoots", Json::array({workingDirectory, scratchDirectory})},
                {"networkAccess", false},
                {"excludeTmpdirEnvVar", true},
                {"excludeSlashTmp", true}};
}

} // namespace

// A request waiting for its response. The waiting coroutine resumes at once, from the line
// that answered it, before the next line is handled: the turn id of a "turn/start" answer is
// known to the notification that follows it in the same chunk.
struct CodexAppServerSession::Pending
{
    // Holds the whole message, so that request() can tell a result from an error.
    std::optional<Json> response;
    // The server went before it answered, or the limit passed.
    bool ended = false;
    std::coroutine_handle<> waiting;

    void settle()
    {
        // The handle is cleared before the resume, so a second settle() does nothing; resuming the
        // same suspension twice would be undefined behaviour.
        if (const std::coroutine_handle<> handle = std::exchange(waiting, {}))
            handle.resume();
    }

    struct Awaiter
    {
        Pending *pending;
        // An answer or an exit that came before the wait began must not suspend, as nothing would
        // resume it later.
        bool await_ready() const noexcept { return pending->response || pending->ended; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiting = handle; }
        void await_resume() const noexcept {}
    };
};

// Members are initialised in the order the class declares them, so m_setup has to be declared
// before m_process, which reads from it.
CodexAppServerSession::CodexAppServerSession(Setup setup,
                                             const DevelopmentRunCancellation &cancellation,
                                             AppClock &clock)
    : m_setup(std::move(setup))
    , m_process(m_setup.process)
    , m_cancellation(cancellation)
    , m_cancelToken(cancellation.token())
    , m_clock(clock)
    , m_done(CancelToken::create())
{}

// Images go as paths, not as data, so the files must still exist when the server reads them. Other
// attachments are not listed here.
Json CodexAppServerSession::input(const QString &text,
                                  const QList<DevelopmentAttachment> &attachments)
{
    Json list = Json::array();
    list.push_back(Json{{"type", "text"}, {"text", text}, {"text_elements", Json::array()}});
    for (const DevelopmentAttachment &attachment : attachments) {
        if (attachment.kind == DevelopmentAttachmentKind::image)
            list.push_back(Json{{"type", "localImage"}, {"path", attachment.path}});
    }
    return list;
}

// Works on a copy that keeps the server's fields and adds the names the event handler uses:
// exitCode 0 stays and exit_code 0 joins it. Missing values become null, and an unknown type keeps
// its name.
Json CodexAppServerSession::normalizeItem(const Json &item)
{
    static const QHash<QString, const char *> kTypes{{u"commandExecution"_s, "command_execution"},
                                                     {u"agentMessage"_s, "agent_message"},
                                                     {u"mcpToolCall"_s, "mcp_tool_call"},
                                                     {u"webSearch"_s, "web_search"},
                                                     {u"fileChange"_s, "file_change"}};
    Json normalized = item;
    const QString type = JsonRead::string(item, "type");
    if (const auto renamed = kTypes.constFind(type); renamed != kTypes.cend())
        normalized["type"] = *renamed;
    const Json *exitCode = JsonRead::find(item, "exitCode");
    normalized["exit_code"] = exitCode ? *exitCode : Json();
    const Json *output = JsonRead::find(item, "aggregatedOutput");
    normalized["aggregated_output"] = output ? *output : Json();
    const Json *changes = JsonRead::find(item, "changes");
    if (changes && changes->is_array()) {
        Json entries = Json::array();
        for (const Json &change : *changes) {
            if (!change.is_object())
                continue;
            Json entry = change;
            const Json *kind = JsonRead::find(change, "kind");
            // Flattens the kind: {"type":"update"} becomes "update", while a plain string stays as
            // it is.
            if (kind && kind->is_object() && kind->contains("type"))
                entry["kind"] = (*kind)["type"];
            entries.push_back(std::move(entry));
        }
        normalized["changes"] = std::move(entries);
    }
    return normalized;
}

bool CodexAppServerSession::cancelled() const
{
    return m_cancelToken->isCancelled();
}

void CodexAppServerSession::send(const Json &message)
{
    // A server that has gone is no error here: its requests fail on their own. One still
    // starting takes the line once it runs.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    QByteArray line = toJsonBytes(message);
    line.append('\n');
    m_process->write(line);
}

// Reached from the end of the turn, from the process exit and from run(), so it must bear repeated
// calls. Approval questions receive m_done too, so one that is still open can learn of the end.
void CodexAppServerSession::finish()
{
    m_steerable = false;
    if (!m_done->isCancelled())
        m_done->cancel();
}

void CodexAppServerSession::handleExit()
{
    if (m_exited)
        return;
    m_exited = true;
    m_failedToStart = m_process && m_process->error() == QProcess::FailedToStart;
    // settle() resumes request() inside this loop, and request() removes its entry from m_pending.
    // Taking the map out first keeps the iteration valid, and the local copy keeps each entry
    // alive.
    const QHash<qint64, std::shared_ptr<Pending>> pending = std::exchange(m_pending, {});
    for (const std::shared_ptr<Pending> &request : pending) {
        request->ended = true;
        request->settle();
    }
    finish();
}

// Returns the result object of the answer. Throws appServerStopped when the server exits or the
// limit passes, and appServerRefused when the answer holds no result object. The parameters are
// values because references could dangle once the coroutine suspends.
QCoro::Task<Json> CodexAppServerSession::request(QString method, Json params)
{
    // Keeps the session alive while the coroutine is suspended; the other coroutines hold it for
    // the same reason.
    const std::shared_ptr<CodexAppServerSession> self = shared_from_this();
    if (m_exited)
        throw DevelopmentException(&DevAgentTexts::appServerStopped);
    const qint64 id = m_nextId++;
    const auto pending = std::make_shared<Pending>();
    // Registered before sending, so that an answer or an exit finds the entry however early it
    // comes.
    m_pending.insert(id, pending);
    send(Json{{"id", id}, {"method", method}, {"params", std::move(params)}});
    // The raw pointer stays valid because the timer is declared after pending and so is destroyed
    // first.
    const AppClock::Timer limit = m_clock.startTimer(kRequestLimit, [raw = pending.get()] {
        raw->ended = true;
        raw->settle();
    });
    co_await Pending::Awaiter{pending.get()};
    // After a timeout this makes a late answer an unknown id, which handleMessage() ignores.
    m_pending.remove(id);
    if (!pending->response)
        throw DevelopmentException(&DevAgentTexts::appServerStopped);
    const Json *result = JsonRead::find(*pending->response, "result");
    // A result that is no object counts as refused: {"id":3,"result":null} throws with the detail
    // "null", as there is no error to quote.
    if (result && result->is_object()) {
        const Json answer = *result;
        co_return answer;
    }
    const Json *error = JsonRead::find(*pending->response, "error");
    const DevelopmentException refused(&DevAgentTexts::appServerRefused);
    throw DevelopmentException(refused.english(),
                               refused.chinese(),
                               error ? DevelopmentEventHandler::valueText(*error) : u"null"_s);
}

void CodexAppServerSession::handleMessage(const Json &message)
{
    const Json *id = JsonRead::find(message, "id");
    const bool hasId = id && !id->is_null();
    const bool hasMethod = JsonRead::find(message, "method") != nullptr;
    // An id without a method answers one of our requests, an id with a method is a request from
    // the server, and no id means a notification. A null id counts as none.
    if (hasId && !hasMethod) {
        // The ids given out in request() are integers, so another type cannot match.
        if (!id->is_number_integer())
            return;
        const auto pending = m_pending.constFind(id->get<qint64>());
        if (pending == m_pending.cend())
            return;
        // Resuming request() removes the map entry, so this copy keeps the object alive until
        // settle() returns.
        const std::shared_ptr<Pending> answered = *pending;
        answered->response = message;
        answered->settle();
    } else if (hasId) {
        const Json *params = JsonRead::find(message, "params");
        if (JsonRead::string(message, "method") == u"item/commandExecution/requestApproval"_s &&
            params && params->is_object()) {
            // Runs detached, so that later messages are handled while the question is open. The
            // coroutine takes its own copies of the id and the parameters, as the message does not
            // outlive this call.
            QCoro::Task<> responding = respondToCommandApproval(*id, *params);
            runDetached(std::move(responding), u"command approval"_s);
        } else {
            // A request needs some answer, or the server could wait for it indefinitely. The code
            // is JSON-RPC's "method not found".
            send(Json{{"id", *id},
                      {"error", {{"code", -32601}, {"message", "Unsupported client request"}}}});
        }
    } else {
        handleNotification(message);
    }
}

void CodexAppServerSession::handleNotification(const Json &message)
{
    const Json *params = JsonRead::find(message, "params");
    if (!params || !params->is_object())
        return;
    const std::optional<QString> threadId = textAt(*params, "threadId");
    // Before the thread id is known, only notifications that name no thread pass. Afterwards the
    // id must match, and one without an id is dropped.
    if (m_threadId ? threadId != m_threadId : isPresent(*params, "threadId"))
        return;
    // Looser than the thread test: a notification without a turn id passes, and so does any turn
    // until ours is known.
    if (m_turnId && isPresent(*params, "turnId") && textAt(*params, "turnId") != m_turnId)
        return;
    DevelopmentEventHandler &handler = *m_setup.handler;
    const QString method = JsonRead::string(message, "method");
    if (method == u"item/started"_s || method == u"item/completed"_s) {
        const Json *item = JsonRead::find(*params, "item");
        if (item && item->is_object()) {
            handler.handleEvent(
                Json{{"type", method == u"item/started"_s ? "item.started" : "item.completed"},
                     {"item", normalizeItem(*item)}});
        }
    } else if (method == u"error"_s) {
        // An error is only reported; the turn goes on until turn/completed arrives.
        const Json *error = JsonRead::find(*params, "error");
        handler.handleEvent(Json{{"type", "error"}, {"error", error ? *error : Json()}});
    } else if (method == u"turn/completed"_s) {
        const Json *turn = JsonRead::find(*params, "turn");
        const bool isObject = turn && turn->is_object();
        // Here the id sits inside the turn object, which the test above does not look at. The end
        // of another turn must not end this one.
        if (isObject && m_turnId && textAt(*turn, "id") != m_turnId)
            return;
        if (isObject) {
            if (JsonRead::string(*turn, "status") == u"completed"_s) {
                handler.handleEvent(Json{{"type", "turn.completed"}});
            } else {
                // Any status but "completed" is reported as a failure, an interrupted turn
                // included.
                const Json *error = JsonRead::find(*turn, "error");
                handler.handleEvent(
                    Json{{"type", "turn.failed"}, {"error", error ? *error : Json()}});
            }
        }
        // Also reached when the turn object is missing: no event is sent then, but the wait in
        // runTurn() still ends.
        finish();
    }
}

QCoro::Task<> CodexAppServerSession::respondToCommandApproval(Json id, Json params)
{
    const std::shared_ptr<CodexAppServerSession> self = shared_from_this();
    const QString command = JsonRead::string(params, "command");
    const std::optional<QString> kind = textAt(params, "kind");
    // The user is asked only at workspace write, the one level started with the "on-request"
    // policy, and only for a command of this thread and turn while it runs. Anything else is
    // declined unasked. The turn id is compared only once it is known, since a request may come
    // before the answer to turn/start.
    const bool askable =
        m_setup.access == DevelopmentAccess::workspaceWrite && !command.isEmpty() && m_threadId &&
        textAt(params, "threadId") == m_threadId &&
        (!m_turnId || textAt(params, "turnId") == m_turnId) && !m_done->isCancelled() &&
        !cancelled() && (!isPresent(params, "kind") || kind == u"command"_s);
    bool accept = false;
    if (askable && m_setup.approveCommand) {
        try {
            QCoro::Task<bool> asking = m_setup.approveCommand(
                command, textAt(params, "cwd"), textAt(params, "reason"), m_done);
            accept = co_await std::move(asking);
        } catch (...) {
            // A question that fails counts as a refusal, as does a missing callback.
            accept = false;
        }
    }
    // The wait may have outlasted the turn or the process; then no answer is sent, not even a
    // decline.
    if (m_exited || m_done->isCancelled() || cancelled())
        co_return;
    send(Json{{"id", id}, {"result", {{"decision", accept ? "accept" : "decline"}}}});
}

// Adds text and attachments to the running turn. True means that the server's answer named this
// turn; false covers a turn that is not running, a refusal, a timeout and attachments that could
// not be staged.
QCoro::Task<bool> CodexAppServerSession::steer(QString text,
                                               QList<DevelopmentAttachment> attachments)
{
    const std::shared_ptr<CodexAppServerSession> self = shared_from_this();
    if (!m_steerable || cancelled())
        co_return false;
    // Taken before staging, so that each update gets its own folder: update-3, then update-4, even
    // if the first fails.
    const int update = m_nextUpdate++;
    try {
        const QList<DevelopmentAttachment> staged = stageDevelopmentAttachments(
            m_setup.scratchDirectory + u"/update-"_s + QString::number(update), attachments);
        if (!m_steerable || cancelled())
            co_return false;
        // Both ids are set by now, as runTurn() sets m_steerable only after it has them.
        // expectedTurnId lets the server refuse when another turn is active.
        Json params{{"threadId", *m_threadId},
                    {"expectedTurnId", *m_turnId},
                    {"input", input(DevelopmentPrompt::attachmentContext(staged) + text, staged)}};
        QCoro::Task<Json> asking = request(u"turn/steer"_s, std::move(params));
        const Json result = co_await std::move(asking);
        co_return textAt(result, "turnId") == m_turnId;
    } catch (const DevelopmentException &) {
        co_return false;
    } catch (const DevelopmentFileSystemException &) {
        co_return false;
    }
}

// Locks the session only for the length of a call, so whoever keeps the steer callback does not
// keep the session alive.
QCoro::Task<bool> CodexAppServerSession::steerThrough(std::weak_ptr<CodexAppServerSession> session,
                                                      QString text,
                                                      QList<DevelopmentAttachment> attachments)
{
    const std::shared_ptr<CodexAppServerSession> self = session.lock();
    if (!self)
        co_return false;
    // The shared task lets two sides await one call: the caller here, and run() through
    // m_lastSteer before it closes the process.
    const SharedTask<bool> call(self->steer(std::move(text), std::move(attachments)));
    self->m_lastSteer = call;
    co_return co_await call;
}

QCoro::Task<> CodexAppServerSession::runTurn()
{
    const std::shared_ptr<CodexAppServerSession> self = shared_from_this();
    m_cancellation.check();
    Json clientInfo{
        {"clientInfo",
         {{"name", "kestrin_desktop"}, {"title", "Kestrin Desktop"}, {"version", "1.0.0"}}}};
    QCoro::Task<Json> initializing = request(u"initialize"_s, std::move(clientInfo));
    co_await std::move(initializing);
    // A notification without an id, so no answer is awaited. It has to follow the initialize
    // answer and precede the other requests.
    send(Json{{"method", "initialized"}});

    const DevelopmentAccess access = m_setup.access;
    Json threadParams{
        {"cwd", m_setup.workingDirectory},
        {"ephemeral", true},
        {"approvalPolicy", access == DevelopmentAccess::workspaceWrite ? "on-request" : "never"}};
    // Without a chosen model the key is left out and the server uses its default.
    if (m_setup.model)
        threadParams["model"] = *m_setup.model;
    threadParams["sandbox"] = access == DevelopmentAccess::fullAccess ? "danger-full-access"
                              : access == DevelopmentAccess::readOnly ? "read-only"
                                                                      : "workspace-write";
    QCoro::Task<Json> starting = request(u"thread/start"_s, std::move(threadParams));
    const Json thread = co_await std::move(starting);
    const Json &threadObject = JsonRead::object(thread, "thread");
    // Must be set before turn/start is sent, because handleNotification() drops messages that name
    // a thread while this is empty.
    m_threadId = textAt(threadObject, "id");
    if (!m_threadId)
        throw DevelopmentException(&DevAgentTexts::appServerStopped);

    Json turnParams{{"threadId", *m_threadId},
                    {"input", input(m_setup.prompt, m_setup.attachments)},
                    {"sandboxPolicy",
                     sandboxPolicy(access, m_setup.workingDirectory, m_setup.scratchDirectory)}};
    QCoro::Task<Json> turning = request(u"turn/start"_s, std::move(turnParams));
    const Json turn = co_await std::move(turning);
    m_turnId = textAt(JsonRead::object(turn, "turn"), "id");
    if (!m_turnId)
        throw DevelopmentException(&DevAgentTexts::appServerStopped);

    // The turn can be over already, if its end or the exit was handled before this point. Steering
    // is then not offered, and the loop below does not wait.
    if (!m_done->isCancelled()) {
        m_steerable = true;
        if (m_setup.onSteer) {
            const std::weak_ptr<CodexAppServerSession> weak = weak_from_this();
            m_setup.onSteer(DevelopmentAgentRun::Steer(
                [weak](QString text, QList<DevelopmentAttachment> attachments) {
                    return steerThrough(weak, std::move(text), std::move(attachments));
                }));
        }
    }
    AsyncWakeup wakeup;
    QObject::connect(m_done.get(), &CancelToken::cancelled, &wakeup, [&wakeup] { wakeup.wake(); });
    // The loop tests the token and not the wake-up, so a cancel from before the connection is not
    // missed and a stray wake-up does no harm.
    while (!m_done->isCancelled())
        co_await wakeup.wait();
}

QCoro::Task<> CodexAppServerSession::run(QList<QMetaObject::Connection> subscriptions)
{
    const std::shared_ptr<CodexAppServerSession> self = shared_from_this();
    // C++ allows no co_await inside a catch block, so the failure is stored, the clean-up runs and
    // the failure is rethrown at the end.
    std::exception_ptr failure;
    try {
        QCoro::Task<> turn = runTurn();
        QCoro::Task<> waiting = waitForDevelopmentProcess(
            m_cancellation, *m_process, std::move(turn), subscriptions, m_clock);
        co_await std::move(waiting);
    } catch (...) {
        failure = std::current_exception();
    }
    // Needed after a failure or a cancellation, when no turn/completed has called it: it stops
    // steering and withdraws an open approval.
    finish();
    // Tells the receiver that the callback it was given no longer applies.
    if (m_setup.onSteer)
        m_setup.onSteer(std::nullopt);
    if (m_lastSteer) {
        try {
            // An update may still await its answer, which needs the process, so it is awaited
            // before the input is closed. Its outcome belongs to its caller and is ignored here.
            // The local copy matters because a late call to steerThrough() can replace m_lastSteer
            // during the wait.
            const SharedTask<bool> last = *m_lastSteer;
            co_await last;
        } catch (...) {
        }
    }
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // The end of its input is the server's cue to exit; if it is still running after
        // kExitLimit, it is stopped below.
        m_process->closeWriteChannel();
        AsyncWakeup wakeup;
        QObject::connect(m_process, &QProcess::finished, &wakeup, [&wakeup] { wakeup.wake(); });
        bool timedOut = false;
        // The callback refers to two locals declared before the timer, which is therefore
        // destroyed first and cannot fire into them.
        const AppClock::Timer limit = m_clock.startTimer(kExitLimit, [&wakeup, &timedOut] {
            timedOut = true;
            wakeup.wake();
        });
        // The process is tested for null again after each wait, as it may be gone by then.
        while (m_process && m_process->state() != QProcess::NotRunning && !timedOut)
            co_await wakeup.wait();
        if (m_process && m_process->state() != QProcess::NotRunning) {
            QCoro::Task<> stopping = DevelopmentProcess::stop(*m_process, m_clock);
            co_await std::move(stopping);
        }
    }
    // Disconnected only after the process has ended, so that signals during the shutdown still
    // reach their receivers.
    for (const QMetaObject::Connection &subscription : std::as_const(subscriptions))
        QObject::disconnect(subscription);
    if (failure)
        std::rethrow_exception(failure);
}
