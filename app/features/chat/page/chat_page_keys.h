#pragma once

#include <QString>

// The object names of the per-message and per-prompt controls of the conversation screen.
namespace ChatPageKeys {

inline QString promptOption(const QString &categoryId, int index)
{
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

} // namespace ChatPageKeys
