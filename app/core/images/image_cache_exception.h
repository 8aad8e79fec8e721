#pragma once

#include "core/app_exception.h"

// A failure of the image cache itself rather than of the network: an empty answer, an entry
// that cannot be written, read or decoded, a directory that cannot be deleted.
class ImageCacheException : public AppException
{
public:
    using AppException::AppException;
};
