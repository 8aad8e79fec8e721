#pragma once

#include "core/app_exception.h"

// An answer image that could not be had: a URI of no supported scheme, a failed or oversized
// download, bytes that are no image.
class ChatImageError : public AppException
{
public:
    using AppException::AppException;
};
