/*
 * Folds a run's snapshots and events into one state and renders it as an assistant message. A
 * snapshot replaces status, activity and error; events add output and progress, change the status
 * and record their sequence. The message counts as finished only when the status is terminal and
 * caughtUp() holds, so a terminal status alone does not end streaming.
 */
#include "features/chat/agentic_run_state.h"

#include "features/chat/agentic_json.h"

using namespace Qt::StringLiterals;

namespace {

Json valueOr(const Json &object, std::string_view key)
{
    const Json *value = JsonRead::find(object, key);
    // A missing key becomes JSON null, which statusText reads as empty text and so as not
    // terminal.
    return value != nullptr ? *value : Json();
}

bool isPresent(const Json &object, std::string_view key)
{
    const Json *value = JsonRead::find(object, key);
    // An explicit null counts as absent, so an event with "status": null leaves the status alone.
    return value != nullptr && !value->is_null();
}

// The "message" of "safeError" when that is an object with a text message.
std::optional<QString> safeErrorMessage(const Json &holder)
{
    const Json *safeError = JsonRead::find(holder, "safeError");
    if (safeError == nullptr || !safeError->is_object())
        return std::nullopt;
    return AgenticJson::optionalText(*safeError, "message");
}

} // namespace

AgenticRunState::AgenticRunState(const Json &run,
                                 QString roomId,
                                 QString runId,
                                 QDateTime createdAt)
    : m_run(run)
    , m_roomId(std::move(roomId))
    , m_runId(std::move(runId))
    , m_createdAt(std::move(createdAt))
    , m_status(valueOr(run, "status"))
    , m_activity(valueOr(run, "activity"))
{}

QString AgenticRunState::statusText() const
{
    return m_status.is_string() ? utf8Text(m_status.get_ref<const std::string &>()) : QString();
}

bool AgenticRunState::isTerminal() const
{
    return AgenticJson::isTerminalRunStatus(statusText());
}

void AgenticRunState::applySnapshot(const Json &snapshot)
{
    const Json *runId = JsonRead::find(snapshot, "runId");
    const Json *cursor = JsonRead::find(snapshot, "eventCursor");
    // Checked before any field changes, so a snapshot of another run or without an integer cursor
    // leaves the state as it was.
    if (runId == nullptr || !runId->is_string() ||
        utf8Text(runId->get_ref<const std::string &>()) != m_runId || cursor == nullptr ||
        !cursor->is_number_integer())
        AgenticJson::projectionFailed();
    // The cursor does not move back: at 12, a snapshot with 9 leaves 12, though its status and
    // activity still apply.
    m_eventCursor = std::max(m_eventCursor, cursor->get<qint64>());
    m_status = valueOr(snapshot, "status");
    m_activity = valueOr(snapshot, "activity");
    m_error = safeErrorMessage(snapshot);
}

void AgenticRunState::applyEvent(const Json &event)
{
    const Json payload = AgenticJson::record(event, "payload");
    const QString type = JsonRead::string(event, "type");
    // After a terminal status, a late "accepted" or "claimed" must not revive the run.
    if (!isTerminal()) {
        if (type == u"accepted")
            m_status = "queued";
        else if (type == u"claimed")
            m_status = "running";
        // The payload wins over the type: "accepted" with status "running" gives "running".
        if (isPresent(payload, "status"))
            m_status = payload.at("status");
        if (isPresent(payload, "activity"))
            m_activity = payload.at("activity");
    }
    if (const Json *progress = JsonRead::find(payload, "progress");
        progress && progress->is_object())
        m_progress = *progress;
    // Outside the check above, so output that arrives after a snapshot has reported the end is
    // still collected.
    if (type == u"output_delta") {
        m_output += AgenticJson::optionalText(payload, "delta").value_or(QString());
        m_activity = "streaming";
    } else if (type == u"output_reset") {
        m_output.clear();
        // Also drops progress that came with this same event.
        m_progress.reset();
        m_activity = "replying";
    } else if (AgenticJson::isTerminalRunStatus(type)) {
        // The event's type is itself the status, and it replaces even an earlier terminal one.
        m_status = type.toStdString();
        m_error = safeErrorMessage(payload);
    }
    // Set last, so an event that throws above is not recorded as applied.
    m_lastSequence = JsonRead::integer(event, "sequence");
}

ChatMessage AgenticRunState::message()
{
    const bool finished = caughtUp() && isTerminal();
    // A run that ended badly without a message shows its status as the error, such as "canceled".
    // The text is kept in m_error until a snapshot or terminal event replaces it.
    if (finished && statusText() != u"completed" && !m_error)
        m_error = statusText();

    ChatMessage message;
    message.id = m_runId;
    message.role = ChatMessageRole::assistant;
    message.content = m_output;
    message.createdAt = m_createdAt;
    message.isStreaming = !finished;
    // An error already known is held back while the message still streams.
    if (finished)
        message.error = m_error;

    // Feedback comes from m_run, which neither applySnapshot nor applyEvent updates.
    const Json feedback = AgenticJson::record(m_run, "viewerFeedback");
    const Json *reported = JsonRead::find(feedback, "reported");
    Json metadata = Json::object();
    metadata["agentic_run_id"] = m_runId;
    metadata["agentic_room_id"] = m_roomId;
    metadata["sender_participant_id"] = valueOr(m_run, "participantId");
    metadata["status"] = m_status;
    metadata["activity"] = m_activity;
    if (m_progress)
        metadata["progress"] = *m_progress;
    metadata["viewer_reported"] =
        reported != nullptr && reported->is_boolean() && reported->get<bool>();
    metadata["viewer_rating"] = valueOr(feedback, "rating");
    message.metadata = std::move(metadata);
    return message;
}
