#include "features/billing/models/credit_grant.h"

#include "features/billing/models/billing_read.h"

using namespace BillingRead;

using namespace JsonMemberRead;

CreditGrant CreditGrant::fromJson(const Json &json)
{
    return {.kind = text(member(json, "kind")),
            .remainingPoints = numberValue(member(json, "remainingPoints")),
            .expiresAt = dateValue(member(json, "expiresAt"))};
}
