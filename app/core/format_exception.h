#pragma once

#include "core/app_exception.h"

// Input that breaks a format rule: a configuration value, a malformed channel message.
class FormatException : public AppException
{
public:
    using AppException::AppException;
};
