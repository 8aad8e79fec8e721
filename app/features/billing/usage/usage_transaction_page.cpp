/*
 * Builds one page of transactions from the answer, keeping the rows in the order mapList gives.
 */
#include "features/billing/usage/usage_transaction_page.h"

#include "features/billing/usage/usage_read.h"

using namespace UsageRead;

UsageTransactionPage UsageTransactionPage::fromJson(const Json &json)
{
    UsageTransactionPage page;
    for (const Json &row : mapList(member(json, "rows")))
        page.rows.append(UsageTransaction::fromJson(row));
    // Without a true flag under either spelling, this counts as the last page.
    page.hasNextPage = isTrue(member(json, "hasNextPage")) || isTrue(member(json, "has_next_page"));
    return page;
}
