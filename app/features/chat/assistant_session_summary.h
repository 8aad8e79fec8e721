#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

// One entry of the conversation history: a classic session or an agent-room thread.
struct AssistantSessionSummary
{
    QString id;
    QString title;
    QDateTime updatedAt;
    QString preview;

    // The reader of a classic session entry; never fails.
    static AssistantSessionSummary fromJson(const Json &json);

    bool operator==(const AssistantSessionSummary &) const = default;
};
