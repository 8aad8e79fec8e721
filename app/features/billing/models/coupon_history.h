#pragma once

#include "features/billing/models/coupon_usage_record.h"

#include "core/json.h"

#include <QList>

// The coupons the organisation applied; empty before the first load and after a failed one.
struct CouponHistory
{
    QList<CouponUsageRecord> usages;

    static CouponHistory fromJson(const Json &json);
};
