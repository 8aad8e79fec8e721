#pragma once

#include "core/json_value_read.h"

#include <QDateTime>

#include <optional>

// The billing records' own reader; the others they share with every lenient record are
// JsonValueRead's.
namespace BillingRead {

// A non-empty ISO 8601 text, or a number: above 100,000,000,000 milliseconds since the epoch,
// else seconds; truncated to whole milliseconds, in UTC. Anything else none. Referral's times
// differ: they are texts only.
std::optional<QDateTime> dateValue(const Json *value);

} // namespace BillingRead
