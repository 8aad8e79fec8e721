#pragma once

#include "features/chat/chat_model_info.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

enum class ChatGenerationMode { text, image };

// Why a message went to another model than the chosen one.
enum class ChatRoutingNotice {
    // A text model is chosen; the message goes to an image model.
    imageOnText,
    // An image model is chosen; the message goes to a text model.
    textOnImage,
};

// Where one outgoing message goes: by keywords in Chinese and English, a message asking for
// the other kind than the chosen model's goes to the default model of that kind.
struct ChatGenerationRouting
{
    ChatGenerationMode mode = ChatGenerationMode::text;
    std::optional<QString> modelId;
    std::optional<ChatRoutingNotice> notice;

    // Image when only an image pattern matches, text when only a text pattern does; none
    // for both, neither or a blank text.
    static std::optional<ChatGenerationMode> keywordMode(const QString &text);
    // Agent chats are never routed.
    static ChatGenerationRouting resolve(const QString &prompt,
                                         bool agentic,
                                         const QList<ChatModelInfo> &models,
                                         const std::optional<QString> &selectedModelId);

    bool operator==(const ChatGenerationRouting &) const = default;
};

// A model type "image", or without a type the category "image".
bool isImageGenerationModel(const ChatModelInfo &model);
// The first available model the predicate accepts that is a default, else the first one.
std::optional<ChatModelInfo>
defaultModelWhere(const QList<ChatModelInfo> &models,
                  const std::function<bool(const ChatModelInfo &)> &accepts);
std::optional<ChatModelInfo> defaultTextModel(const QList<ChatModelInfo> &models);
std::optional<ChatModelInfo> defaultImageModel(const QList<ChatModelInfo> &models);
// The first model with the id; none for a missing or empty id.
std::optional<ChatModelInfo> modelForId(const QList<ChatModelInfo> &models,
                                        const std::optional<QString> &id);
