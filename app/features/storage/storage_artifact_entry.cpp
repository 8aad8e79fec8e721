/*
 * Maps one JSON object onto a StorageArtifactEntry key by key, with a generic binary MIME type as
 * fallback.
 */
#include "features/storage/storage_artifact_entry.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageArtifactEntry StorageArtifactEntry::fromJson(const Json &json)
{
    // Designated initialisers must follow the order in which the struct declares its members.
    return {
        .id = stringValue(at(json, "id")),
        .path = stringValue(at(json, "path")),
        .filename = stringValue(at(json, "filename")),
        .mimeType = stringValue(at(json, "mimeType"), QStringLiteral("application/octet-stream")),
        .bytes = intValue(at(json, "bytes")),
        .previewable = boolValue(at(json, "previewable")),
        .contentUrl = stringValue(at(json, "contentUrl")),
    };
}
