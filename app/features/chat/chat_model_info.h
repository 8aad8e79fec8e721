#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// One model the user can pick: an entry of the model catalogue or of an agent room's
// execution profile. The reader derives a display name, a provider logo key, a category and
// a type from whatever the server sends.
struct ChatModelInfo
{
    QString id;
    QString displayName;
    bool isDefault = false;
    // Selects the provider logo of the model picker; "generic" when nothing matches.
    QString providerKey;
    // One of "general", "coding", "image", "video", "audio", "embedding".
    QString category;
    std::optional<QString> modelType;
    bool flagship = false;
    bool supportsImageInput = false;
    bool unavailable = false;

    // Never fails: missing or mistyped values fall back; an entry without an id gets "".
    static ChatModelInfo fromJson(const Json &json);

    bool operator==(const ChatModelInfo &) const = default;
};

// The lenient readers the chat code shares for flags and counts.
namespace ChatJson {
// true and false as they are; a text "true" (trimmed, any case) is true; all else false.
bool boolValue(const Json *value);
// Integers as they are, other numbers truncated, integer texts parsed; all else 0.
qint64 intValue(const Json *value);
} // namespace ChatJson
