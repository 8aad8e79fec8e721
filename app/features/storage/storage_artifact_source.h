#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// Where an artifact came from.
struct StorageArtifactSource
{
    QString kind;
    // "upload" for a user upload; anything but "upload" and "other" is a workspace output.
    QString category = QStringLiteral("other");
    std::optional<QString> contextUrl;

    static StorageArtifactSource fromJson(const Json &json);

    bool isUpload() const { return category == u"upload"; }
    bool isWorkspaceOutput() const { return category != u"upload" && category != u"other"; }

    bool operator==(const StorageArtifactSource &) const = default;
};
