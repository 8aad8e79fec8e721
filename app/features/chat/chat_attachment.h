#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

enum class ChatAttachmentKind { image, file };

// One picked image or file of the composer, read whole when it was picked.
struct ChatAttachment
{
    // The same limit for images and files.
    static constexpr qint64 kMaxBytes = 6'291'456;
    static constexpr int kMaxCount = 5;

    ChatAttachmentKind kind = ChatAttachmentKind::file;
    QString name;
    qint64 sizeBytes = 0;
    QString mimeType;
    QByteArray bytes;

    QString sizeLabel() const;
    // "notes.txt (2 KB)"; the name alone when the size label is empty.
    QString summary() const;

    bool operator==(const ChatAttachment &) const = default;
};

// "512 B", "2 KB", "6.0 MB", "12 MB"; empty below one byte.
QString formatAttachmentSize(qint64 bytes);
// text trimmed and, when longer than maxLength (4 or more), cut in the middle with "…":
// at most maxLength characters, shorter where separators ("-", "_", ".", spaces) at the cut
// are dropped.
QString middleEllipsize(const QString &text, int maxLength);
// The reported type when it names one ("type/subtype", parameters dropped), else a type from
// the name's extension.
QString chatAttachmentMimeType(ChatAttachmentKind kind,
                               const QString &name,
                               const std::optional<QString> &reportedType);
