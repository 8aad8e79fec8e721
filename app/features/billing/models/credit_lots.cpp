/*
 * Reads the credit standing from one object: total, debt, spending order, then the grants and
 * lots. Both lists go through entriesOf, which tells a missing list from a malformed one.
 */
#include "features/billing/models/credit_lots.h"

#include "features/billing/models/billing_read.h"

#include "core/format_exception.h"

using namespace BillingRead;

using namespace JsonValueRead;

namespace {

template <typename T> QList<T> entriesOf(const Json &json, std::string_view key)
{
    const Json *list = member(json, key);
    // A missing or null list passes as empty; an object or a string here throws instead of looking
    // like no credits.
    if (list && !list->is_array())
        throw FormatException(QStringLiteral("Malformed credit lots: \"%1\" is not a list")
                                  .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
    QList<T> entries;
    for (const Json &entry : mapList(list))
        entries.append(T::fromJson(entry));
    return entries;
}

} // namespace

CreditLots CreditLots::fromJson(const Json &json)
{
    CreditLots lots;
    // Stays unset without a total, so "unknown" and 0 remain distinct.
    if (const Json *total = member(json, "totalUsd"))
        lots.totalUsd = numberOrZero(total);
    lots.debtPoints = numberOrZero(member(json, "debtPoints"));
    lots.bonusFirst = text(member(json, "consumptionOrder")) == u"bonus_first";
    lots.grants = entriesOf<CreditGrant>(json, "grants");
    lots.lots = entriesOf<CreditLot>(json, "lots");
    return lots;
}
