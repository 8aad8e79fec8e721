#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

// One member's spend in the current cycle, in US dollars: in total, by day and by model, in
// the server's order.
struct MemberActivity
{
    struct Day
    {
        QString day;
        double usd = 0;
    };
    struct Model
    {
        QString model;
        double usd = 0;
    };

    double totalUsd = 0;
    QList<Model> byModel;
    QList<Day> byDay;

    static MemberActivity fromJson(const Json &json);
};
