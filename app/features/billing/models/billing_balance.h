#pragma once

#include "core/json.h"

// The organisation's balance in US dollars.
struct BillingBalance
{
    double balance = 0;

    // "balance", else "amount".
    static BillingBalance fromJson(const Json &json);
};
