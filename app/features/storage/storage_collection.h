#pragma once

#include "core/json.h"

#include <QString>

// A named set of artifacts, personal or the organisation's.
struct StorageCollection
{
    QString id;
    QString name;
    QString description;
    // "user" for a personal collection, "tenant" for the organisation's.
    QString ownerType = QStringLiteral("user");
    qint64 artifactCount = 0;
    bool canManage = false;

    static StorageCollection fromJson(const Json &json);

    bool operator==(const StorageCollection &) const = default;
};
