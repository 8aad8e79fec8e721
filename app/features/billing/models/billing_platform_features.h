#pragma once

#include "core/json.h"

// Which optional billing features the platform has turned on. The default (before the first
// load, after a failed one) has none.
struct BillingPlatformFeatures
{
    bool marketingCoupons = false;

    static BillingPlatformFeatures fromJson(const Json &json);
};
