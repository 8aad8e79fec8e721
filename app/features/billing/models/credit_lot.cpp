/*
 * Reads one purchased lot, deriving the paid part and the bonus expiry when the reply leaves them
 * out.
 */
#include "features/billing/models/credit_lot.h"

#include "features/billing/models/billing_read.h"

using namespace BillingRead;

using namespace JsonValueRead;

CreditLot CreditLot::fromJson(const Json &json)
{
    CreditLot lot;
    lot.source = text(member(json, "source"));
    lot.remainingPoints = numberOrZero(member(json, "remainingPoints"));
    lot.remainingBonusPoints = numberOrZero(member(json, "remainingBonusPoints"));
    const Json *paid = member(json, "remainingPaidPoints");
    // With 120 points left, 20 of them bonus, a missing paid part becomes 100.
    lot.remainingPaidPoints =
        paid ? numberOrZero(paid) : lot.remainingPoints - lot.remainingBonusPoints;
    lot.expiresAt = dateValue(member(json, "expiresAt"));
    // Asks find() because member() treats a null like a missing key, and the two differ here.
    lot.bonusExpiresAt = JsonRead::find(json, "bonusExpiresAt")
                             ? dateValue(member(json, "bonusExpiresAt"))
                             : lot.expiresAt;
    return lot;
}
