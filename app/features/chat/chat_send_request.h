#pragma once

#include "features/chat/chat_request_attachment.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class CancelToken;

// One user turn for ChatService::sendMessageStream.
struct ChatSendRequest
{
    // Take the agent-room road even for a session id that is not an agent one (a new chat).
    bool agentic = false;
    QList<ChatRequestAttachment> attachments;
    // Ends the requests in flight and the stream.
    std::shared_ptr<CancelToken> cancelToken;
    // The operation id of an agent turn; a new one when none.
    std::optional<QString> clientOperationId;
    QString content;
    std::optional<QString> model;
    // The session id was made locally for this send.
    bool isNewSession = false;
    std::optional<QString> regenerateMessageId;
    QString sessionId;
};
