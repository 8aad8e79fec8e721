#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

enum class ChatMessageRole { user, system, assistant };

// The signed-in user's rating of an answer ("viewer_rating" "up" or "down").
enum class ChatFeedbackRating { up, down };

// One message of a conversation, classic or agent room. Immutable: every change is a copy.
struct ChatMessage
{
    QString id;
    ChatMessageRole role = ChatMessageRole::assistant;
    // Markdown for answers; may be empty.
    QString content;
    QDateTime createdAt;
    bool isStreaming = false;
    std::optional<QString> error;
    // "viewer_rating", "viewer_reported", "status", "response_status" and the run keys.
    std::optional<Json> metadata;
    // The structured parts as the server sent them.
    std::optional<Json> contentParts;

    // Never fails; a message without a text id gets fallbackId().
    static ChatMessage fromJson(const Json &json);

    // "message-", the microseconds since the epoch, "-" and a process-wide count: ids made in
    // the same microsecond stay distinct, so hiding one reported message never hides another.
    static QString fallbackId();

    struct Changes
    {
        std::optional<QString> content;
        std::optional<QDateTime> createdAt;
        std::optional<QString> error;
        std::optional<bool> isStreaming;
        std::optional<Json> metadata;
    };
    // A copy with every given value in place; what is not given is kept (so error and
    // metadata cannot be cleared this way). Id, role and content parts always stay.
    ChatMessage copyWith(const Changes &changes) const;

    // The trimmed "url" of every image part, in order.
    QList<QString> imageUrls() const;

    // The key a report of this message hides it under; the message id.
    QString reportReference() const { return id; }

    bool operator==(const ChatMessage &) const = default;
};

// "up" and "down"; anything else is none.
std::optional<ChatFeedbackRating> chatFeedbackRatingFrom(const QString &value);
QString chatFeedbackRatingName(ChatFeedbackRating rating);
