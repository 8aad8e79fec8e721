#pragma once

#include "core/app_exception.h"

// A value of a Tavvi answer or document that is present but of the wrong JSON type where the
// record or document rule cannot fall back (a job id that is a number, an episode number that
// is not an integer when numbers are compared by size).
class TavviTypeError : public AppException
{
public:
    using AppException::AppException;
};
