#pragma once

#include "core/format_exception.h"

// The device is one the desktop catalogue serves nothing for (Linux): no catalogue answer
// can change that during the run, so it is told as a fact, not retried.
class DesktopPlatformNotOffered : public FormatException
{
public:
    using FormatException::FormatException;
};
