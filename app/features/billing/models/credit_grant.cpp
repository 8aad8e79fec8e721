/*
 * Reads one granted credit entry: its kind, the points left, and an expiry that stays empty
 * without a date.
 */
#include "features/billing/models/credit_grant.h"

#include "features/billing/models/billing_read.h"

using namespace BillingRead;

using namespace JsonValueRead;

CreditGrant CreditGrant::fromJson(const Json &json)
{
    return {.kind = text(member(json, "kind")),
            .remainingPoints = numberOrZero(member(json, "remainingPoints")),
            .expiresAt = dateValue(member(json, "expiresAt"))};
}
