#pragma once

#include "core/app_exception.h"

// A key of a desktop catalogue entry or installer that the desktop code needs and that is
// missing or of the wrong kind. Never retried: the same data fails the same way.
class DesktopTypeError : public AppException
{
public:
    using AppException::AppException;
};
