#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// The organisation's use of one shared app in the current billing period.
struct MarketplaceSharedAppUsage
{
    QString pricingMode;
    double freeUnitsUsedPeriod = 0;
    double freeQuota = 0;
    QString freeUnit;
    std::optional<QString> customUnitName;
    // US dollars.
    double totalChargedUsdPeriod = 0;
    qint64 callCountPeriod = 0;

    static MarketplaceSharedAppUsage fromJson(const Json &json);
};
