/*
 * Builds an attachment from raw bytes and writes it as JSON, with the content embedded as a base64
 * data URL.
 */
#include "features/chat/chat_request_attachment.h"

using namespace Qt::StringLiterals;

ChatRequestAttachment ChatRequestAttachment::fromBytes(const QByteArray &bytes,
                                                       const QString &id,
                                                       ChatRequestAttachmentKind kind,
                                                       const QString &mimeType,
                                                       const QString &name)
{
    ChatRequestAttachment attachment;
    attachment.id = id;
    attachment.name = name;
    attachment.mimeType = mimeType;
    // Counts the raw bytes, not the longer encoded text: 3 bytes give sizeBytes 3 but 4 base64
    // characters.
    attachment.sizeBytes = bytes.size();
    attachment.kind = kind;
    // Base64 output is plain ASCII, so reading it as Latin-1 loses nothing.
    attachment.dataUrl =
        u"data:"_s + mimeType + u";base64,"_s + QString::fromLatin1(bytes.toBase64());
    return attachment;
}

Json ChatRequestAttachment::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["mime_type"] = mimeType;
    json["size_bytes"] = sizeBytes;
    json["kind"] = kind == ChatRequestAttachmentKind::image ? "image" : "file";
    json["data_url"] = dataUrl;
    return json;
}
