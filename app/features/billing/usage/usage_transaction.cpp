/*
 * Builds one transaction from a JSON row, accepting camelCase and snake_case spellings for some of
 * the keys.
 */
#include "features/billing/usage/usage_transaction.h"

#include "features/billing/usage/usage_read.h"

using namespace UsageRead;

UsageTransaction UsageTransaction::fromJson(const Json &json)
{
    UsageTransaction transaction;
    transaction.createdAt = text(member(json, "createdAt", "created_at"));
    transaction.category = usageTransactionCategoryFrom(text(member(json, "category")));
    transaction.resource = text(member(json, "resource"));
    // Stays unset for a missing key, a null or a number, which keeps those apart from an empty
    // text.
    if (const Json *period = member(json, "aggregationPeriod"); period && period->is_string())
        transaction.aggregationPeriod = period->get<QString>();
    transaction.totalTokens = intValue(member(json, "totalTokens", "total_tokens"));
    transaction.valueUsd = numberOrZero(member(json, "valueUsd", "value_usd"));
    // True under either spelling is enough, even when the other one is present and false.
    transaction.fullyIncluded =
        isTrue(member(json, "fullyIncluded")) || isTrue(member(json, "fully_included"));
    return transaction;
}
