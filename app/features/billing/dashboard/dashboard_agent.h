#pragma once

#include "core/json.h"

#include <QString>

// One agent of the organisation and the tokens it used.
struct DashboardAgent
{
    QString id;
    QString name;
    QString framework;
    QString model;
    // "running", "deploying", "error" or another value.
    QString status;
    qint64 tokensUsed = 0;

    static DashboardAgent fromJson(const Json &json);
};
