/*
 * Builds a StorageArtifact from one JSON object and derives a few values from the finished record.
 * Parsing goes through the StorageJson helpers, and the nested version, user state, permissions
 * and source objects are handed to their own fromJson. The fallback texts passed for kind, title,
 * access scope and lifecycle state match the member defaults in the struct, so a changed default
 * has to be changed in both places.
 */
#include "features/storage/storage_artifact.h"

#include "features/storage/storage_json.h"

#include <algorithm>

using namespace StorageJson;

namespace {

// The first key unless it is absent or null; a blank first value gives none all the same.
std::optional<QString>
urlWithFallback(const Json &json, std::string_view key, std::string_view fallbackKey)
{
    const Json *first = at(json, key);
    if (first != nullptr && !first->is_null())
        return nullableString(first);
    return nullableString(at(json, fallbackKey));
}

} // namespace

StorageArtifact StorageArtifact::fromJson(const Json &json)
{
    const Json &previewUrls = mapValue(at(json, "previewUrls"));
    const Json &dimensions = mapValue(at(json, "previewDimensions"));
    const Json *version = at(json, "version");
    const Json *source = at(json, "source");
    StorageArtifact artifact;
    artifact.id = stringValue(at(json, "id"));
    artifact.kind = stringValue(at(json, "kind"), QStringLiteral("file"));
    artifact.title = stringValue(at(json, "title"), QStringLiteral("Untitled"));
    artifact.description = stringValue(at(json, "description"));
    artifact.tags = stringList(at(json, "tags"));
    artifact.accessScope = stringValue(at(json, "accessScope"), QStringLiteral("owner"));
    artifact.lifecycleState = stringValue(at(json, "lifecycleState"), QStringLiteral("active"));
    artifact.createdAt = dateValue(at(json, "createdAt"));
    artifact.updatedAt = dateValue(at(json, "updatedAt"));
    // Version and source stay disengaged unless the server sent an object, so readers must test
    // them before use, as the menu does with source.
    if (version != nullptr && version->is_object())
        artifact.version = StorageArtifactVersion::fromJson(*version);
    artifact.contentUrl = nullableString(at(json, "contentUrl"));
    artifact.playbackUrl = urlWithFallback(json, "playbackUrl", "playbackFallbackUrl");
    artifact.previewUrl = urlWithFallback(json, "previewUrl", "previewFallbackUrl");
    artifact.listPreviewUrl = urlWithFallback(previewUrls, "list", "fallbackList");
    artifact.cardPreviewUrl = urlWithFallback(previewUrls, "card", "fallbackCard");
    artifact.previewWidth = nullableIntValue(at(dimensions, "width"));
    artifact.previewHeight = nullableIntValue(at(dimensions, "height"));
    artifact.userState = StorageArtifactUserState::fromJson(mapValue(at(json, "userState")));
    artifact.collectionIds = stringList(at(json, "collectionIds"));
    artifact.permissions = StorageArtifactPermissions::fromJson(mapValue(at(json, "permissions")));
    if (source != nullptr && source->is_object())
        artifact.source = StorageArtifactSource::fromJson(*source);
    return artifact;
}

double StorageArtifact::previewAspectRatio() const
{
    // Both sizes must be positive, which also rules out a division by zero. Converting before
    // dividing keeps the fraction: 1920 by 1080 gives about 1.78, while 300 by 3000 gives 0.1 and
    // is raised to 0.45.
    if (previewWidth && previewHeight && *previewWidth > 0 && *previewHeight > 0)
        return std::clamp(double(*previewWidth) / double(*previewHeight), 0.45, 2.4);
    if (isVideo())
        return 16.0 / 9.0;
    if (isImage())
        return 1.0;
    return 4.0 / 3.0;
}

StorageArtifact
StorageArtifact::copyWith(std::optional<QStringList> newCollectionIds,
                          std::optional<StorageArtifactUserState> newUserState) const
{
    // A disengaged argument means "keep"; an engaged but empty list clears the collections.
    StorageArtifact copy = *this;
    if (newCollectionIds)
        copy.collectionIds = std::move(*newCollectionIds);
    if (newUserState)
        copy.userState = *newUserState;
    return copy;
}
