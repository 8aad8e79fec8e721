#pragma once

#include "core/json.h"

#include <QString>

// What one model spent on one day, in US dollars.
struct UsageDailyBucket
{
    QString day;
    QString model;
    double spendUsd = 0;

    static UsageDailyBucket fromJson(const Json &json);
};
