/*
 * Reads a collection from a JSON object, key by key through the StorageJson readers; the fallback
 * passed for ownerType, "user", matches the struct's own default.
 */
#include "features/storage/storage_collection.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageCollection StorageCollection::fromJson(const Json &json)
{
    return {
        .id = stringValue(at(json, "id")),
        .name = stringValue(at(json, "name")),
        .description = stringValue(at(json, "description")),
        .ownerType = stringValue(at(json, "ownerType"), QStringLiteral("user")),
        .artifactCount = intValue(at(json, "artifactCount")),
        .canManage = boolValue(at(json, "canManage")),
    };
}
