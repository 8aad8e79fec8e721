#pragma once

#include "features/storage/storage_artifact_permissions.h"
#include "features/storage/storage_artifact_source.h"
#include "features/storage/storage_artifact_user_state.h"
#include "features/storage/storage_artifact_version.h"

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One stored item of the organisation: a generated or uploaded file and what the user may do
// with it. Immutable; changes come back from the service as a new record.
struct StorageArtifact
{
    QString id;
    // "image", "video", "file" and whatever other kinds the server names.
    QString kind = QStringLiteral("file");
    QString title = QStringLiteral("Untitled");
    QString description;
    QStringList tags;
    // "owner" (private to its owner) or "tenant" (the organisation).
    QString accessScope = QStringLiteral("owner");
    // "active", "archived" or "deleted".
    QString lifecycleState = QStringLiteral("active");
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<StorageArtifactVersion> version;
    std::optional<QString> contentUrl;
    std::optional<QString> playbackUrl;
    std::optional<QString> previewUrl;
    std::optional<QString> listPreviewUrl;
    std::optional<QString> cardPreviewUrl;
    std::optional<qint64> previewWidth;
    std::optional<qint64> previewHeight;
    StorageArtifactUserState userState;
    QStringList collectionIds;
    StorageArtifactPermissions permissions;
    std::optional<StorageArtifactSource> source;

    static StorageArtifact fromJson(const Json &json);

    bool isImage() const { return kind == u"image"; }
    bool isVideo() const { return kind == u"video"; }
    bool isDeleted() const { return lifecycleState == u"deleted"; }
    // Width over height of the preview, kept between 0.45 and 2.4; without a usable size the
    // kind's usual shape.
    double previewAspectRatio() const;

    // A copy with other collections and/or another user state; everything else is kept.
    StorageArtifact copyWith(std::optional<QStringList> newCollectionIds,
                             std::optional<StorageArtifactUserState> newUserState = {}) const;

    bool operator==(const StorageArtifact &) const = default;
};
