/*
 * Reads a shared app's usage figures, which may come as numbers or as texts, with 0 for missing
 * ones. The call count is read as a double and then cut to a whole number.
 */
#include "features/marketplace/catalog/marketplace_shared_app_usage.h"

#include "features/marketplace/catalog/marketplace_json.h"

#include <algorithm>
#include <cmath>

namespace {

qint64 truncated(double value)
{
    // NaN would pass through the clamp below, and casting it to an integer is undefined.
    if (!std::isfinite(value))
        return 0;
    // The largest qint64 is about 9.22e18, so the limit keeps the cast in range; 12.9 becomes 12.
    constexpr double kLimit = 9.0e18;
    return static_cast<qint64>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

} // namespace

MarketplaceSharedAppUsage MarketplaceSharedAppUsage::fromJson(const Json &json)
{
    using namespace MarketplaceJson;
    return {.pricingMode = text(json, "pricing_mode"),
            .freeUnitsUsedPeriod = numValue(value(json, "free_units_used_period")),
            .freeQuota = numValue(value(json, "free_quota")),
            .freeUnit = text(json, "free_unit"),
            .customUnitName = nullableText(json, "custom_unit_name"),
            .totalChargedUsdPeriod = numValue(value(json, "total_charged_usd_period")),
            .callCountPeriod = truncated(numValue(value(json, "call_count_period")))};
}
