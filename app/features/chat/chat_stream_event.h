#pragma once

#include "features/chat/chat_send_response.h"

#include "core/json.h"

#include <QString>

#include <optional>

enum class ChatStreamEventType {
    pending,
    heartbeat,
    run,
    delta,
    progress,
    reset,
    artifactReady,
    done,
    error,
    unknown,
};

// One step of a sent turn, the same for classic sessions and agent rooms.
struct ChatStreamEvent
{
    ChatStreamEventType type = ChatStreamEventType::unknown;
    // The text of a delta or progress event.
    std::optional<QString> content;
    // The message of a progress or done event.
    std::optional<ChatSendResponse> response;
    // The failure text of an error event.
    std::optional<QString> error;
    std::optional<Json> data;

    // The event of one frame of the classic answer; object is the frame's data decoded, none
    // when it is not a JSON object. Names are compared exactly.
    static ChatStreamEvent
    fromFrame(const QString &event, const std::optional<Json> &object, const QString &rawData);
};
