#pragma once

#include "core/json.h"

// The requested metric over all models.
struct DashboardModelAnalyticsTotals
{
    qint64 value = 0;

    static DashboardModelAnalyticsTotals fromJson(const Json &json);
};
