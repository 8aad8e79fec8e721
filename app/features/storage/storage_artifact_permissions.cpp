/*
 * Reads an artifact's permissions from JSON; the three rights have no explicit fallback, whereas
 * the source is given "owner" as its own.
 */
#include "features/storage/storage_artifact_permissions.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageArtifactPermissions StorageArtifactPermissions::fromJson(const Json &json)
{
    return {
        .download = boolValue(at(json, "download")),
        .manage = boolValue(at(json, "manage")),
        .share = boolValue(at(json, "share")),
        .source = stringValue(at(json, "source"), QStringLiteral("owner")),
    };
}
