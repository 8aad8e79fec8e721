/*
 * Lets the user pick an image or a document, through a supplied picker or the platform dialog, and
 * loads the chosen path into memory as an attachment. The picking coroutine suspends while the
 * dialog is open, so it checks that its widget still exists before reading. The size limit is
 * enforced both before and after the read.
 */
#include "features/chat/chat_attachment_picker.h"

#include "features/chat/chat_attachment_too_large_exception.h"

#include "core/app_exception.h"
#include "platform/controls/select_gallery_image.h"
#include "platform/file_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

ChatAttachment readChatAttachment(ChatAttachmentKind kind,
                                  const QString &path,
                                  const std::optional<QString> &reportedType)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(u"Could not read the attachment: "_s + file.errorString());
    // Before reading: a large pick would otherwise be held whole in memory first.
    if (file.size() > ChatAttachment::kMaxBytes)
        throw ChatAttachmentTooLargeException();
    // The extra byte makes growth after the size check visible: a full read of kMaxBytes + 1 bytes
    // proves the file is over the limit, without loading the rest of it.
    QByteArray bytes = file.read(ChatAttachment::kMaxBytes + 1);
    // A failed read can return short or empty data, so the error is checked before the bytes are
    // used.
    if (file.error() != QFileDevice::NoError)
        throw AppException(u"Could not read the attachment: "_s + file.errorString());
    if (bytes.size() > ChatAttachment::kMaxBytes)
        throw ChatAttachmentTooLargeException();
    ChatAttachment attachment;
    attachment.kind = kind;
    attachment.name = QFileInfo(path).fileName();
    // Taken from the bytes actually read, so the size and the content agree even if the file
    // changed meanwhile.
    attachment.sizeBytes = bytes.size();
    attachment.mimeType = chatAttachmentMimeType(kind, attachment.name, reportedType);
    attachment.bytes = std::move(bytes);
    return attachment;
}

QCoro::Task<std::optional<ChatAttachment>>
pickChatAttachment(QWidget *context, ChatAttachmentKind kind, ChatAttachmentPickers pickers)
{
    // The widget may be destroyed while the dialog is open; the guarded pointer then turns null,
    // whereas context would dangle.
    const QPointer<QWidget> guard = context;
    std::optional<QString> path;
    if (kind == ChatAttachmentKind::image) {
        // The pickers are a by-value parameter and so live in the coroutine frame, which keeps the
        // callable alive across the suspension.
        if (pickers.galleryImage) {
            QCoro::Task<std::optional<QString>> picking = pickers.galleryImage();
            path = co_await std::move(picking);
        } else {
            QCoro::Task<std::optional<QString>> picking = selectGalleryImage(context);
            path = co_await std::move(picking);
        }
    } else if (pickers.document) {
        QCoro::Task<std::optional<QString>> picking = pickers.document();
        path = co_await std::move(picking);
    } else {
        FileDialogOptions options;
        options.objectName = u"chat-page-file-dialog"_s;
        QCoro::Task<std::optional<QString>> picking =
            FileDialogs::openFile(context, std::move(options));
        path = co_await std::move(picking);
    }
    // A null context is allowed, and its guard is null from the start; only a widget that was
    // given and has since gone discards the pick.
    if (!path || (context && !guard))
        co_return std::nullopt;
    co_return readChatAttachment(kind, *path);
}
