/*
 * Splits and builds the colon-separated ids of agent-room threads, and builds the request paths
 * for their rooms and turns.
 */
#include "features/chat/agentic_session_id.h"

#include "core/api/encode_path_segment.h"

#include <QStringList>

using namespace Qt::StringLiterals;

std::optional<AgenticSessionId> AgenticSessionId::parse(const QString &sessionId)
{
    // Splitting keeps empty parts, so "agentic::t1" also gives three; the emptiness checks are
    // what refuse it.
    const QStringList parts = sessionId.split(u':');
    if (parts.size() != 3 || parts[0] != u"agentic" || parts[1].isEmpty() || parts[2].isEmpty())
        return std::nullopt;
    return AgenticSessionId{parts[1], parts[2]};
}

QString AgenticSessionId::format(const QString &roomId, const QString &threadId)
{
    // Ids are joined unchecked; one containing ":" gives a text that parse refuses.
    return u"agentic:"_s + roomId + u':' + threadId;
}

QString AgenticSessionId::roomPath(const QString &roomId)
{
    return u"/api/chat/rooms/"_s + encodePathSegment(roomId);
}

QString AgenticSessionId::turnsPath(const QString &roomId, const QString &threadId)
{
    return roomPath(roomId) + u"/threads/"_s + encodePathSegment(threadId) + u"/turns"_s;
}
