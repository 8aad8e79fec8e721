#pragma once

#include "core/json.h"

#include <QString>

// One file inside a multi-file artifact (a code project, a dataset).
struct StorageArtifactEntry
{
    QString id;
    QString path;
    QString filename;
    QString mimeType = QStringLiteral("application/octet-stream");
    qint64 bytes = 0;
    bool previewable = false;
    // Empty when the server sent none; such entries are not listed.
    QString contentUrl;

    static StorageArtifactEntry fromJson(const Json &json);

    bool operator==(const StorageArtifactEntry &) const = default;
};
