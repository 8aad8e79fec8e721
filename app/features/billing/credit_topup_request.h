#pragma once

#include "core/json.h"

#include <QMetaType>
#include <QString>

#include <optional>

// What the credit-pack dialog hands the billing page: an amount in US dollars with at most
// two decimals, as a JSON number of the kind it was typed in (an integer without a point),
// and the coupon code trimmed, none when that leaves nothing.
struct CreditTopupRequest
{
    Json amount;
    std::optional<QString> couponCode;
};

Q_DECLARE_METATYPE(CreditTopupRequest)
