/*
 * Turns a preset into two day texts, working only from the date the caller passes in; no clock is
 * read here.
 */
#include "features/billing/usage/usage_range_preset.h"

QString usageIsoDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

UsageRange resolveUsagePreset(UsageRangePreset preset, const QDate &today)
{
    const auto range = [](const QDate &from, const QDate &to) {
        return UsageRange{usageIsoDate(from), usageIsoDate(to)};
    };
    switch (preset) {
    case UsageRangePreset::oneDay:
        return range(today, today);
    case UsageRangePreset::sevenDays:
        // Both ends count, so six days back makes seven: 2024-03-10 gives 2024-03-04 to
        // 2024-03-10.
        return range(today.addDays(-6), today);
    case UsageRangePreset::thirtyDays:
        return range(today.addDays(-29), today);
    case UsageRangePreset::monthToDate:
        return range(QDate(today.year(), today.month(), 1), today);
    case UsageRangePreset::lastMonth: {
        // Starts from day 1, which exists in every month: 2024-03-31 gives 2024-02-01, then 28
        // days on, 2024-02-29.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return range(first, first.addDays(first.daysInMonth() - 1));
    }
    }
    return range(today, today);
}
