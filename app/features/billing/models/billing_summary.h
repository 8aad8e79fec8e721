#pragma once

#include "features/billing/models/billing_balance.h"
#include "features/billing/models/credit_lots.h"

#include "core/json.h"

#include <optional>

// The reply of the billing summary, with the credit lots in the credit-pack route.
struct BillingSummary
{
    BillingBalance balance;
    std::optional<CreditLots> creditLots;
    // Never 0 or below: 100 then.
    double creditsPerUsd = 100;
    // Credits are bought as packs that become lots (else at the fixed rate).
    bool creditPackRoute = false;

    // Throws FormatException when "currentPlan" is present but not an object, or the credit
    // lots are malformed.
    static BillingSummary fromJson(const Json &json);
    // Whether "currentPlan" → "plan" → "key" is "credit_pack_route".
    static bool isCreditPackRoute(const Json &json);
};
