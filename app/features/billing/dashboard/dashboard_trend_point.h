#pragma once

#include "core/json.h"

#include <QString>

// One day of the token trend; the date as the server writes it.
struct DashboardTrendPoint
{
    QString date;
    qint64 tokens = 0;

    static DashboardTrendPoint fromJson(const Json &json);
};
