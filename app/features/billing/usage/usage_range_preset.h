#pragma once

#include "features/billing/usage/usage_range.h"

#include <QDate>
#include <QList>

// The range chips of the usage page, in their order.
enum class UsageRangePreset { oneDay, sevenDays, thirtyDays, monthToDate, lastMonth };

inline const QList<UsageRangePreset> &usageRangePresets()
{
    static const QList<UsageRangePreset> presets = {UsageRangePreset::oneDay,
                                                    UsageRangePreset::sevenDays,
                                                    UsageRangePreset::thirtyDays,
                                                    UsageRangePreset::monthToDate,
                                                    UsageRangePreset::lastMonth};
    return presets;
}

// The preset's days with today the given UTC date.
UsageRange resolveUsagePreset(UsageRangePreset preset, const QDate &todayUtc);
// YYYY-MM-DD, the year padded to four digits.
QString usageIsoDate(const QDate &date);
