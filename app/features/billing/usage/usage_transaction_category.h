#pragma once

#include <QString>

// What a transaction was for, in the server's order.
enum class UsageTransactionCategory {
    llm,
    compute,
    storage,
    media,
    appPlatform,
    marketplace,
    recharge,
    refund,
    adjustment,
    unknown,
};

// "LLM", "Compute", ... "Unknown": the text the server sends and the string table translates.
QString usageTransactionCategoryApiValue(UsageTransactionCategory category);
// The category whose text equals value exactly, else unknown.
UsageTransactionCategory usageTransactionCategoryFrom(const QString &value);
