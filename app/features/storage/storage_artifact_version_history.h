#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One entry of an artifact's version list.
struct StorageArtifactVersionHistory
{
    QString id;
    qint64 number = 0;
    QString status = QStringLiteral("pending");
    std::optional<QString> filename;
    std::optional<QString> mimeType;
    qint64 bytes = 0;
    QDateTime createdAt;
    std::optional<QDateTime> finalizedAt;
    // This version is the artifact's current one.
    bool current = false;
    std::optional<QString> contentUrl;

    static StorageArtifactVersionHistory fromJson(const Json &json);

    bool operator==(const StorageArtifactVersionHistory &) const = default;
};
