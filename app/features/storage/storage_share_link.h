#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A public link to an artifact. The server writes some of its keys in snake case.
struct StorageShareLink
{
    QString id;
    QString status;
    // None for unlimited.
    std::optional<qint64> maxAccessCount;
    qint64 accessCount = 0;
    std::optional<QDateTime> expiresAt;
    bool passcodeRequired = false;

    static StorageShareLink fromJson(const Json &json);

    bool operator==(const StorageShareLink &) const = default;
};
