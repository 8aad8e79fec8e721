/*
 * Builds one upload status from the server's JSON object, each field read by key through the
 * StorageJson helpers. The fallback for the status is the struct's own default.
 */
#include "features/storage/storage_upload_status.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageUploadStatus StorageUploadStatus::fromJson(const Json &json)
{
    return {
        .id = stringValue(at(json, "id")),
        .artifactId = stringValue(at(json, "artifactId")),
        .filename = stringValue(at(json, "filename")),
        .bytes = intValue(at(json, "bytes")),
        .status = stringValue(at(json, "status"), QStringLiteral("pending")),
        .reason = nullableString(at(json, "reason")),
    };
}
