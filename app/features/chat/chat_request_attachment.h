#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>

enum class ChatRequestAttachmentKind { image, file };

// One attachment as a classic turn carries it: the bytes as a data URL.
struct ChatRequestAttachment
{
    QString id;
    QString name;
    QString mimeType;
    qint64 sizeBytes = 0;
    ChatRequestAttachmentKind kind = ChatRequestAttachmentKind::file;
    QString dataUrl;

    static ChatRequestAttachment fromBytes(const QByteArray &bytes,
                                           const QString &id,
                                           ChatRequestAttachmentKind kind,
                                           const QString &mimeType,
                                           const QString &name);
    // id, name, mime_type, size_bytes, kind, data_url, in this order.
    Json toJson() const;

    bool operator==(const ChatRequestAttachment &) const = default;
};
