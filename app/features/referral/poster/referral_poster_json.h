#pragma once

#include "core/json.h"

#include <cmath>

namespace ReferralPosterJson {

// A whole number is written as a JSON integer, as the server writes it; others as reals.
inline Json number(double value)
{
    constexpr double kLargestExact = 9007199254740992.0; // 2^53
    if (std::trunc(value) == value && std::abs(value) <= kLargestExact)
        return Json(static_cast<qint64>(value));
    return Json(value);
}

} // namespace ReferralPosterJson
