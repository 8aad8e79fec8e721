#pragma once

#include "core/app_exception.h"

// A save into the photo library that did not happen; nothing was written.
class PhotoLibraryException : public AppException
{
public:
    enum class Reason {
        // The folder cannot be created or written.
        accessDenied,
        // The file name is empty, names a folder or has no name before its extension.
        invalidName,
        // The bytes are not an image, or not one of the format the name's extension names.
        notAnImage,
        // The bytes are not a video, or the name's extension names no video type.
        notAVideo,
        // The file to add cannot be read.
        sourceUnreadable,
        // Writing the file failed.
        writeFailed,
        // The library's disk has less room than the file needs, or a write ran out of it.
        notEnoughSpace,
    };

    PhotoLibraryException(Reason reason, QString message)
        : AppException(std::move(message)), m_reason(reason)
    {}

    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};
