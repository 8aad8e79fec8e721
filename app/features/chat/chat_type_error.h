#pragma once

#include "core/app_exception.h"

// A value of the server's answer that is present but of the wrong kind where the chat code
// cannot fall back (a delta or an error text that is not text). Never retried.
class ChatTypeError : public AppException
{
public:
    using AppException::AppException;
};
