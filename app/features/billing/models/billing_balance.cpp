/*
 * Reads the balance as a number, looking under "amount" when "balance" gives no value.
 */
#include "features/billing/models/billing_balance.h"

#include "features/billing/models/billing_read.h"

BillingBalance BillingBalance::fromJson(const Json &json)
{
    return {.balance =
                JsonValueRead::numberOrZero(JsonValueRead::member(json, "balance", "amount"))};
}
