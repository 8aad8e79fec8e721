#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_capabilities.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// One page of a listing.
struct StorageArtifactPage
{
    QList<StorageArtifact> artifacts;
    // None on the last page.
    std::optional<QString> nextCursor;
    StorageCapabilities capabilities;
    // "ready", or anything else while older artifacts are still being indexed.
    QString migrationState = QStringLiteral("ready");

    static StorageArtifactPage fromJson(const Json &json);

    bool operator==(const StorageArtifactPage &) const = default;
};
