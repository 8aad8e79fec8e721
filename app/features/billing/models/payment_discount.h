#pragma once

#include "core/json.h"

#include <QString>

// What a payment saved, and why ("agency", "referral", "coupon").
struct PaymentDiscount
{
    QString kind;
    double amountUsd = 0;

    static PaymentDiscount fromJson(const Json &json);
};
