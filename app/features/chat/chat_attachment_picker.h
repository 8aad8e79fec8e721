#pragma once

#include "features/chat/chat_attachment.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// Asks for one file: its path, or none when the user cancelled.
using ChatFilePicker = std::function<QCoro::Task<std::optional<QString>>()>;

// Who picks what; an empty picker is the platform's (the gallery's image dialog, the open-file
// dialog for any single file).
struct ChatAttachmentPickers
{
    ChatFilePicker galleryImage;
    ChatFilePicker document;
};

// Reads the file at path into an attachment. Throws ChatAttachmentTooLargeException for a
// file over ChatAttachment::kMaxBytes (its size is checked before reading, and at most one
// byte more than the limit is read, so a file that grew is refused too) and AppException
// when it cannot be read.
ChatAttachment readChatAttachment(ChatAttachmentKind kind,
                                  const QString &path,
                                  const std::optional<QString> &reportedType = std::nullopt);

// Picks one image or file, window-modal over context's window, and reads it; none when the
// user cancelled. Throws as readChatAttachment does.
QCoro::Task<std::optional<ChatAttachment>>
pickChatAttachment(QWidget *context, ChatAttachmentKind kind, ChatAttachmentPickers pickers);
