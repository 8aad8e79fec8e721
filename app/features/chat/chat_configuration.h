#pragma once

#include "features/chat/chat_model_info.h"

#include <QList>
#include <QString>

#include <optional>

// The models and constraints of one conversation.
struct ChatConfiguration
{
    QList<ChatModelInfo> models;
    // The conversation runs (or, when new, will run) in an agent room.
    bool agentic = false;
    // The room's selected model; none for classic conversations.
    std::optional<QString> logicalModelId;
    // The room's session model is sealed; always true for team rooms.
    bool sealed = false;
    // A team room: members choose their own models on the room controls page.
    bool team = false;

    bool operator==(const ChatConfiguration &) const = default;
};
