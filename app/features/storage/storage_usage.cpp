/*
 * Turns the usage JSON into a StorageUsage, with both amounts passing through byteCount. A used
 * amount that gives no count becomes 0, while a limit that gives none stays empty.
 */
#include "features/storage/storage_usage.h"

#include "features/storage/storage_json.h"

#include <cmath>

using namespace StorageJson;

namespace {

// A count from a number or a numeric text ("1.5e9" included), truncated.
std::optional<qint64> byteCount(const Json *value)
{
    if (std::optional<qint64> count = nullableIntValue(value))
        return count;
    const std::optional<double> real = nullableDoubleValue(value);
    // Casting a double outside the qint64 range is undefined, so magnitudes from 9.2e18, just
    // under 2^63, give no count.
    if (!real || !std::isfinite(*real) || std::fabs(*real) >= 9.2e18)
        return std::nullopt;
    return qint64(std::trunc(*real));
}

} // namespace

StorageUsage StorageUsage::fromJson(const Json &json)
{
    const Json &plan = mapValue(at(json, "plan"));
    std::optional<double> percentage = nullableDoubleValue(at(json, "percentage"));
    // NaN never equals itself, so keeping it would make identical usages compare unequal.
    if (percentage && std::isnan(*percentage))
        percentage.reset();
    return {
        .usedBytes = byteCount(at(json, "usedBytes")).value_or(0),
        .limitBytes = byteCount(at(json, "limitBytes")),
        .percentage = percentage,
        .unlimited = boolValue(at(json, "unlimited")),
        .overLimit = boolValue(at(json, "overLimit")),
        .planName = stringValue(at(plan, "name")),
    };
}
