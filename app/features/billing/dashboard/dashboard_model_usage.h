#pragma once

#include "core/json.h"

#include <QString>

// One model's share of the month's use.
struct DashboardModelUsage
{
    QString name;
    qint64 value = 0;

    // The name is the first present value of "model", "model_id", "display_name", empty
    // when that is no text; the value the first of "value", "tokens", "requests".
    static DashboardModelUsage fromJson(const Json &json);
};
