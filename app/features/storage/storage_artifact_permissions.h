#pragma once

#include "core/json.h"

#include <QString>

// What the current user may do with an artifact, and how they hold it.
struct StorageArtifactPermissions
{
    bool download = false;
    bool manage = false;
    bool share = false;
    // "owner", "tenant" or "resource" (through the organisation), "grant" (shared with them).
    QString source = QStringLiteral("owner");

    static StorageArtifactPermissions fromJson(const Json &json);

    bool operator==(const StorageArtifactPermissions &) const = default;
};
