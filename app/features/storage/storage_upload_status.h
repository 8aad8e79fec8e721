#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// One upload session the server keeps for the organisation.
struct StorageUploadStatus
{
    QString id;
    QString artifactId;
    QString filename;
    qint64 bytes = 0;
    QString status = QStringLiteral("pending");
    std::optional<QString> reason;

    static StorageUploadStatus fromJson(const Json &json);

    bool operator==(const StorageUploadStatus &) const = default;
};
