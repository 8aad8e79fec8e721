#pragma once

#include "features/chat/chat_message.h"

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What one watch knows of an agent run: the events applied so far and the answer they
// build. The watcher feeds it snapshots and run events in order.
class AgenticRunState
{
public:
    // run is the run object of a turn (or of a sent turn); runId and createdAt are checked by
    // the caller.
    AgenticRunState(const Json &run, QString roomId, QString runId, QDateTime createdAt);

    // Throws "agentic_chat_projection_failed" for another run or a cursor that is not an
    // integer, ChatTypeError for a safe error message that is not text.
    void applySnapshot(const Json &snapshot);
    // The event must carry the next sequence number.
    void applyEvent(const Json &event);

    qint64 lastSequence() const { return m_lastSequence; }
    qint64 eventCursor() const { return m_eventCursor; }
    const Json &status() const { return m_status; }
    QString statusText() const;
    bool isTerminal() const;
    bool caughtUp() const { return m_lastSequence >= m_eventCursor; }

    // The run's answer as it stands; sets the error text of a run that ended badly without
    // one, once caught up.
    ChatMessage message();

private:
    Json m_run;
    QString m_roomId;
    QString m_runId;
    QDateTime m_createdAt;
    qint64 m_lastSequence = 0;
    qint64 m_eventCursor = 0;
    Json m_status;
    Json m_activity;
    std::optional<Json> m_progress;
    QString m_output;
    std::optional<QString> m_error;
};
