#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// How much of the organisation's artifact storage is used.
struct StorageUsage
{
    qint64 usedBytes = 0;
    // None: no limit.
    std::optional<qint64> limitBytes;
    std::optional<double> percentage;
    bool unlimited = false;
    bool overLimit = false;
    QString planName;

    static StorageUsage fromJson(const Json &json);

    bool operator==(const StorageUsage &) const = default;
};
