#pragma once

#include "core/app_exception.h"

// A poster that could not be painted or encoded. The page shows its own message for it.
class ReferralPosterException : public AppException
{
public:
    using AppException::AppException;
};
