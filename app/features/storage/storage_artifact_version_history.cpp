/*
 * Reads one entry of a version list from JSON, with "pending" as the fallback status.
 */
#include "features/storage/storage_artifact_version_history.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageArtifactVersionHistory StorageArtifactVersionHistory::fromJson(const Json &json)
{
    // createdAt is a plain date, whereas finalizedAt, the file details and the content URL stay
    // optional, so callers can tell an absent value from an empty one.
    return {
        .id = stringValue(at(json, "id")),
        .number = intValue(at(json, "number")),
        .status = stringValue(at(json, "status"), QStringLiteral("pending")),
        .filename = nullableString(at(json, "filename")),
        .mimeType = nullableString(at(json, "mimeType")),
        .bytes = intValue(at(json, "bytes")),
        .createdAt = dateValue(at(json, "createdAt")),
        .finalizedAt = nullableDateValue(at(json, "finalizedAt")),
        .current = boolValue(at(json, "current")),
        .contentUrl = nullableString(at(json, "contentUrl")),
    };
}
