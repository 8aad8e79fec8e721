/*
 * Loads one room's controls and carries out its changes, telling the page through the changed
 * signal when to read again. Reads go through load, called by start, the timer, the page and a
 * finished change. Writes go through change, which lets one run at a time, then calls m_onChanged
 * and loads afresh. m_loading and m_busy keep each kind from overlapping itself. Coroutines that
 * use members after an await first test a guard and m_disposed, as the object may be gone by then.
 */
#include "features/chat/room/room_controls_state.h"

#include "features/chat/agentic_json.h"
#include "features/chat/chat_service.h"

#include "core/api/api_request_exception.h"
#include "core/detached_task.h"

using namespace Qt::StringLiterals;

namespace {

QString textIn(const Json &record, std::string_view key)
{
    const Json *value = JsonRead::find(record, key);
    return value && value->is_string() ? utf8Text(value->get_ref<const std::string &>())
                                       : QString();
}

} // namespace

RoomControlsState::RoomControlsState(ChatService &chat,
                                     QString sessionId,
                                     std::function<void()> onChanged,
                                     AppClock &clock,
                                     QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_sessionId(std::move(sessionId))
    , m_onChanged(std::move(onChanged))
    , m_clock(clock)
    , m_scope(chat.requestScope())
{}

RoomControlsState::~RoomControlsState()
{
    m_disposed = true;
    m_timer.cancel();
}

void RoomControlsState::start()
{
    runDetached(load(), u"room controls: load"_s);
    scheduleRefresh();
}

void RoomControlsState::scheduleRefresh()
{
    if (m_stopped)
        return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_timer = m_clock.startTimer(kRefreshInterval, [this, guard] {
        if (!guard || m_disposed)
            return;
        // The next round is armed before the load, so a slow or failed load does not end the
        // polling. If that load finds the scope changed, it cancels the timer just armed.
        scheduleRefresh();
        // A change in progress holds the timer's loads back.
        if (!m_busy)
            runDetached(load(), u"room controls: refresh"_s);
    });
}

bool RoomControlsState::scopeHolds() const
{
    return m_chat.requestScope() == m_scope;
}

std::optional<Json> RoomControlsState::data() const
{
    // Data of the old scope is hidden as soon as the scope differs, without waiting for the next
    // load to drop it.
    return scopeHolds() ? m_data : std::nullopt;
}

QList<Json> RoomControlsState::activeRuns(const Json &data)
{
    QList<Json> runs;
    for (const Json &turn : AgenticJson::records(data, "turns")) {
        for (const Json &run : AgenticJson::records(turn, "runs")) {
            const QString status = textIn(run, "status");
            // These statuses must match those in RoomMemberModelCard::busyParticipantsOf, or the
            // task list and the disabled selects would disagree.
            if (status == u"queued" || status == u"running" || status == u"cancel_requested")
                runs.append(run);
        }
    }
    return runs;
}

QCoro::Task<> RoomControlsState::load()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // This ends the polling for good: m_stopped keeps scheduleRefresh from arming again, and no
    // request goes out under the new scope.
    if (!scopeHolds()) {
        m_data.reset();
        m_error = u"request_scope_changed"_s;
        m_stopped = true;
        m_timer.cancel();
        Q_EMIT changed();
        co_return;
    }
    // A second call returns at once; it does not wait for the load in progress.
    if (m_loading)
        co_return;
    m_loading = true;
    try {
        QCoro::Task<Json> request = m_chat.loadRoomControls(m_sessionId);
        Json loaded = co_await std::move(request);
        // The guard is a local and is tested first, so m_disposed, a member, is not read once the
        // guard has failed.
        if (!guard || m_disposed)
            co_return;
        m_data = std::move(loaded);
        m_error.reset();
    } catch (const ApiRequestException &failure) {
        if (!guard || m_disposed)
            co_return;
        // The last data stays under the error.
        m_error = failure.message();
    } catch (...) {
        // Freed before the failure is passed on, or each later load would return at the m_loading
        // test.
        if (guard && !m_disposed)
            m_loading = false;
        throw;
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> RoomControlsState::change(std::function<QCoro::Task<>()> action)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // A call during another change, or under another scope, is dropped without an error.
    if (m_busy || !scopeHolds())
        co_return;
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    try {
        QCoro::Task<> run = action();
        co_await std::move(run);
        if (guard && !m_disposed && m_onChanged)
            m_onChanged();
        // Tested again because m_onChanged is the caller's code and may have ended this object.
        // load catches its own request failures, so the catch below is for those of the action.
        if (guard && !m_disposed) {
            QCoro::Task<> reload = load();
            co_await std::move(reload);
        }
    } catch (const ApiRequestException &failure) {
        if (guard && !m_disposed)
            m_error = failure.message();
    }
    if (!guard || m_disposed)
        co_return;
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<> RoomControlsState::saveMemberModel(Json member, QString logicalModelId)
{
    const Json room = m_data.value_or(Json::object());
    const Json *version = JsonRead::find(room, "version");
    // The version last loaded goes along with the change; 0 is sent when it is missing or not a
    // whole number.
    const qint64 roomVersion = version && version->is_number_integer() ? version->get<qint64>() : 0;
    QCoro::Task<> save = m_chat.selectMemberModel(logicalModelId,
                                                  textIn(member, "participantId"),
                                                  textIn(room, "roomId"),
                                                  roomVersion,
                                                  textIn(room, "activeThreadId"));
    co_await std::move(save);
}

QCoro::Task<> RoomControlsState::requestCancel(QString runId)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<QString> cancel = m_chat.cancelRun(runId);
    const QString status = co_await std::move(cancel);
    if (!guard || m_disposed || !m_data)
        co_return;
    // The answer shows at once, before the next load.
    const auto turns = m_data->find("turns");
    if (turns != m_data->end() && turns->is_array()) {
        for (Json &turn : *turns) {
            const auto runs = turn.is_object() ? turn.find("runs") : turn.end();
            if (runs == turn.end() || !runs->is_array())
                continue;
            for (Json &run : *runs) {
                if (run.is_object() && textIn(run, "runId") == runId)
                    run["status"] = status;
            }
        }
    }
    // Ids are added and not taken out again, so the request is remembered even if a later load
    // still reports the run as running.
    if (status == u"cancel_requested")
        m_cancelRequested.insert(runId);
    Q_EMIT changed();
}

QCoro::Task<> RoomControlsState::selectMemberModel(Json member, QString logicalModelId)
{
    // The lambda is no coroutine itself: it returns one that holds copies of its arguments, so the
    // captures need not outlive the call.
    QCoro::Task<> run =
        change([this, member, logicalModelId] { return saveMemberModel(member, logicalModelId); });
    co_await std::move(run);
}

QCoro::Task<> RoomControlsState::cancelRun(QString runId)
{
    QCoro::Task<> run = change([this, runId] { return requestCancel(runId); });
    co_await std::move(run);
}
