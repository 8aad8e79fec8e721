/*
 * Reads the applied coupons from the reply's "usages" list, turning each entry into a record in
 * list order.
 */
#include "features/billing/models/coupon_history.h"

#include "features/billing/models/billing_read.h"

CouponHistory CouponHistory::fromJson(const Json &json)
{
    CouponHistory history;
    for (const Json &entry : JsonValueRead::mapList(JsonValueRead::member(json, "usages")))
        history.usages.append(CouponUsageRecord::fromJson(entry));
    return history;
}
