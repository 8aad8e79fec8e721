#include "features/billing/models/credit_lot.h"

#include "features/billing/models/billing_read.h"

using namespace BillingRead;

using namespace JsonMemberRead;

CreditLot CreditLot::fromJson(const Json &json)
{
    CreditLot lot;
    lot.source = text(member(json, "source"));
    lot.remainingPoints = numberValue(member(json, "remainingPoints"));
    lot.remainingBonusPoints = numberValue(member(json, "remainingBonusPoints"));
    const Json *paid = member(json, "remainingPaidPoints");
    lot.remainingPaidPoints =
        paid ? numberValue(paid) : lot.remainingPoints - lot.remainingBonusPoints;
    lot.expiresAt = dateValue(member(json, "expiresAt"));
    lot.bonusExpiresAt = JsonRead::find(json, "bonusExpiresAt")
                             ? dateValue(member(json, "bonusExpiresAt"))
                             : lot.expiresAt;
    return lot;
}
