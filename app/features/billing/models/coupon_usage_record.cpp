/*
 * Turns one entry of the coupon list into a record, field by field, with a missing amount read
 * through numberOrZero.
 */
#include "features/billing/models/coupon_usage_record.h"

#include "features/billing/models/billing_read.h"

using namespace BillingRead;

using namespace JsonValueRead;

CouponUsageRecord CouponUsageRecord::fromJson(const Json &json)
{
    // Designated initialisers must follow the declaration order of the struct, so moving a field
    // there means moving it here.
    return {.campaignName = text(member(json, "campaignName")),
            .code = text(member(json, "code")),
            .paymentKind = text(member(json, "paymentKind")),
            .status = text(member(json, "status")),
            .listAmountUsd = numberOrZero(member(json, "listAmountUsd")),
            .discountAmountUsd = numberOrZero(member(json, "discountAmountUsd")),
            .paidAmountUsd = numberOrZero(member(json, "paidAmountUsd")),
            .appliedAt = dateValue(member(json, "appliedAt"))};
}
