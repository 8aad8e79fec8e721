#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One event of the organisation's recent activity.
struct DashboardEvent
{
    QString id;
    std::optional<QString> message;
    std::optional<QString> messageTemplate;
    // From "messageValues".
    std::optional<QString> model;
    std::optional<qint64> tokens;
    // "error", "warn" or another value.
    QString level;
    std::optional<QString> channel;
    // "subaccount" or another value.
    QString scope;
    std::optional<QDateTime> createdAt;

    // "created_at" before "createdAt"; every other pair camel case first.
    static DashboardEvent fromJson(const Json &json);
};
