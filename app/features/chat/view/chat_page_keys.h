/*
 * Builds the object names that tie a control to the message, prompt or run it belongs to. Each
 * function is a pure join of a fixed prefix and the caller's id, so equal arguments give equal
 * names, and a name is only as unique as the id passed in.
 */
#pragma once

#include <QString>

// The object names of the per-message and per-prompt controls of the conversation screen.
namespace ChatPageKeys {

inline QString promptOption(const QString &categoryId, int index)
{
    // The index keeps prompts of one category apart: "draft" and 2 give
    // "chat-page-prompt-draft-2".
    return QStringLiteral("chat-page-prompt-") + categoryId + u'-' + QString::number(index);
}
inline QString reportMessage(const QString &messageId)
{
    return QStringLiteral("chat-page-report-") + messageId;
}
inline QString dislikeMessage(const QString &messageId)
{
    return QStringLiteral("chat-page-dislike-") + messageId;
}
inline QString likeMessage(const QString &messageId)
{
    return QStringLiteral("chat-page-like-") + messageId;
}
inline QString regenerateMessage(const QString &messageId)
{
    return QStringLiteral("chat-page-regenerate-") + messageId;
}

inline QString copyMessage(const QString &messageId)
{
    return QStringLiteral("chat-page-copy-") + messageId;
}
inline QString quoteMessage(const QString &messageId)
{
    return QStringLiteral("chat-page-quote-") + messageId;
}
inline QString retryMessage(const QString &messageId)
{
    return QStringLiteral("chat-page-retry-") + messageId;
}
inline QString saveMessageImage(const QString &messageId)
{
    return QStringLiteral("chat-page-save-image-") + messageId;
}
inline QString runMedia(const QString &runId)
{
    // Unlike the other names here, this prefix has no "chat-page-" part.
    return QStringLiteral("media-") + runId;
}

} // namespace ChatPageKeys
