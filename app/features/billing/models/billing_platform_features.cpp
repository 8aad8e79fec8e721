/*
 * Reads the platform's optional billing switches, at present the one for marketing coupons, from
 * the reply.
 */
#include "features/billing/models/billing_platform_features.h"

#include "features/billing/models/billing_read.h"

BillingPlatformFeatures BillingPlatformFeatures::fromJson(const Json &json)
{
    return {.marketingCoupons =
                JsonValueRead::isTrue(JsonValueRead::member(json, "marketing_coupons"))};
}
