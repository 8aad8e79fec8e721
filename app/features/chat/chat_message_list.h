#pragma once

#include "features/chat/chat_message.h"

#include <QList>

#include <memory>

// Messages are shared immutable records: a new list copies pointers, never the messages.
using ChatMessagePtr = std::shared_ptr<const ChatMessage>;
using ChatMessageList = QList<ChatMessagePtr>;
