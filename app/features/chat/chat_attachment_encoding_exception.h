#pragma once

#include "core/app_exception.h"

// Attachments that cannot go into a request: more than five, or one without bytes.
class ChatAttachmentEncodingException : public AppException
{
public:
    ChatAttachmentEncodingException() : AppException(QStringLiteral("attachment_encoding_failed"))
    {}
};
