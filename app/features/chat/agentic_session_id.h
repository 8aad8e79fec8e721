#pragma once

#include <QString>

#include <optional>

// The conversation id of an agent-room thread: "agentic:" + room id + ":" + thread id.
// Every other non-empty id is a classic session id.
struct AgenticSessionId
{
    QString roomId;
    QString threadId;

    // Exactly three parts split at ":", the first "agentic", the others non-empty; ids
    // containing ":" therefore cannot be addressed.
    static std::optional<AgenticSessionId> parse(const QString &sessionId);
    static QString format(const QString &roomId, const QString &threadId);

    QString toString() const { return format(roomId, threadId); }

    // "/api/chat/rooms/" + the encoded room id.
    static QString roomPath(const QString &roomId);
    // The room path + "/threads/" + the encoded thread id + "/turns".
    static QString turnsPath(const QString &roomId, const QString &threadId);

    bool operator==(const AgenticSessionId &) const = default;
};
