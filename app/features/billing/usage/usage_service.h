#pragma once

#include "features/billing/usage/usage_range.h"
#include "features/billing/usage/usage_summary.h"
#include "features/billing/usage/usage_transaction_page.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// The client of the organisation's usage figures. Created once by the root; pages borrow it.
// Adds no failures of its own and catches none.
class UsageService
{
public:
    static constexpr int kPageSize = 20;

    explicit UsageService(ApiClient &apiClient);

    QCoro::Task<UsageSummary> loadSummary(UsageRange range);
    // page counts from 1.
    QCoro::Task<UsageTransactionPage> loadRecentTransactions(UsageRange range, int page);
    // The range's transactions as the server's CSV, written unchanged to path.
    QCoro::Task<> exportCsv(UsageRange range, QString path);

private:
    ApiClient &m_apiClient;
};
