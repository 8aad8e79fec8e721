/*
 * Reads an artifact's current version from JSON, with "pending" as the fallback status, so a
 * missing status is not taken for a finished scan.
 */
#include "features/storage/storage_artifact_version.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageArtifactVersion StorageArtifactVersion::fromJson(const Json &json)
{
    return {
        .id = stringValue(at(json, "id")),
        .status = stringValue(at(json, "status"), QStringLiteral("pending")),
        .filename = nullableString(at(json, "filename")),
        .mimeType = nullableString(at(json, "mimeType")),
        .bytes = intValue(at(json, "bytes")),
    };
}
