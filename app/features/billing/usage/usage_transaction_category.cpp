/*
 * Converts between categories and their server texts in both directions by scanning one table, so
 * an entry added there serves both.
 */
#include "features/billing/usage/usage_transaction_category.h"

#include <array>
#include <utility>

namespace {

using Entry = std::pair<UsageTransactionCategory, const char16_t *>;

// The size is written out: an eleventh entry needs it raised, and a size larger than the list
// would add pairs of llm and a null text.
constexpr std::array<Entry, 10> kCategories{{
    {UsageTransactionCategory::llm, u"LLM"},
    {UsageTransactionCategory::compute, u"Compute"},
    {UsageTransactionCategory::storage, u"Storage"},
    {UsageTransactionCategory::media, u"Media"},
    {UsageTransactionCategory::appPlatform, u"AppPlatform"},
    {UsageTransactionCategory::marketplace, u"Marketplace"},
    {UsageTransactionCategory::recharge, u"Recharge"},
    {UsageTransactionCategory::refund, u"Refund"},
    {UsageTransactionCategory::adjustment, u"Adjustment"},
    {UsageTransactionCategory::unknown, u"Unknown"},
}};

} // namespace

QString usageTransactionCategoryApiValue(UsageTransactionCategory category)
{
    for (const auto &[member, value] : kCategories) {
        if (member == category)
            return QString::fromUtf16(value);
    }
    return QStringLiteral("Unknown");
}

UsageTransactionCategory usageTransactionCategoryFrom(const QString &value)
{
    for (const auto &[member, text] : kCategories) {
        if (value == QStringView(text))
            return member;
    }
    // A text the table does not know ends here, and so does "llm" in lower case.
    return UsageTransactionCategory::unknown;
}
