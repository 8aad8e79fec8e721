#pragma once

#include "core/app_exception.h"

// An attachment larger than ChatAttachment::kMaxBytes.
class ChatAttachmentTooLargeException : public AppException
{
public:
    ChatAttachmentTooLargeException() : AppException(QStringLiteral("attachment_too_large")) {}
};
