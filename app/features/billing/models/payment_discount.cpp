/*
 * Reads the kind and amount of a discount, accepting the amount under a camel-case or snake-case
 * key.
 */
#include "features/billing/models/payment_discount.h"

#include "features/billing/models/billing_read.h"

using namespace BillingRead;

using namespace JsonValueRead;

PaymentDiscount PaymentDiscount::fromJson(const Json &json)
{
    return {.kind = text(member(json, "kind")),
            .amountUsd = numberOrZero(member(json, "amountUsd", "amount_usd"))};
}
