#pragma once

#include "features/billing/usage/usage_transaction.h"

#include "core/json.h"

#include <QList>

// One page of the range's transactions.
struct UsageTransactionPage
{
    QList<UsageTransaction> rows;
    bool hasNextPage = false;

    static UsageTransactionPage fromJson(const Json &json);
};
