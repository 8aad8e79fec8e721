#pragma once

#include "core/json_value_read.h"

#include <QDateTime>

#include <optional>

// The referral records' own readers, over JsonValueRead's: every reader takes a JSON null
// like a missing value.
namespace ReferralRead {

// An integer itself; a real or a numeric text truncated toward zero (held in range); else 0.
qint64 intValue(const Json *value);
// The integer reading when above 0, else fallback.
qint64 positiveIntValue(const Json *value, qint64 fallback);
// fallback when missing; else the integer reading, or fallback when that is negative.
qint64 nonNegativeIntValue(const Json *value, qint64 fallback);
// None when missing; a number; a non-empty numeric text; anything else none.
std::optional<double> nullableNumValue(const Json *value);
// A non-empty ISO 8601 text that parses, else none. Billing's dates differ: they also read
// epoch numbers, which a referral record never takes for a time.
std::optional<QDateTime> dateTime(const Json *value);

// Dollars to whole credits at 100 a dollar, halves away from zero.
qint64 usdToCredits(double usd);

} // namespace ReferralRead
