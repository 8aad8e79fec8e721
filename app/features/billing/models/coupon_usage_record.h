#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A coupon applied to a payment.
struct CouponUsageRecord
{
    QString campaignName;
    QString code;
    // For example "credit_topup".
    QString paymentKind;
    QString status;
    double listAmountUsd = 0;
    double discountAmountUsd = 0;
    double paidAmountUsd = 0;
    std::optional<QDateTime> appliedAt;

    static CouponUsageRecord fromJson(const Json &json);
};
