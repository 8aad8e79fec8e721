#pragma once

#include "core/json.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

// Converts Claude's stream-JSON output into the normalised events of the run driver: texts
// become agent messages (each pair of message id and text once), tool uses become started
// items and their results completed ones, the result event ends the turn.
class ClaudeEvents
{
public:
    using EventHandler = std::function<void(const Json &event)>;

    explicit ClaudeEvents(EventHandler onEvent);

    void handle(const Json &output);

private:
    void handleAssistant(const Json &message, const Json &content);
    void handleUser(const Json &content);
    void handleResult(const Json &output);

    EventHandler m_onEvent;
    // Tool-use id to the item reported as started.
    QHash<QString, Json> m_openToolUses;
    QSet<QPair<QString, QString>> m_seenMessages;
    bool m_messageSeen = false;
};
