#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// The current version of an artifact: its file and the state of its security scan.
struct StorageArtifactVersion
{
    QString id;
    // "pending" until the scan moves it to "ready", "failed" or "quarantined".
    QString status = QStringLiteral("pending");
    std::optional<QString> filename;
    std::optional<QString> mimeType;
    qint64 bytes = 0;

    static StorageArtifactVersion fromJson(const Json &json);

    bool operator==(const StorageArtifactVersion &) const = default;
};
