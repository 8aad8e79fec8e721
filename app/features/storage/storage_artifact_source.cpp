/*
 * Reads an artifact's origin from JSON, with "other" as the fallback category, which
 * isWorkspaceOutput() does not count as an output.
 */
#include "features/storage/storage_artifact_source.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageArtifactSource StorageArtifactSource::fromJson(const Json &json)
{
    return {
        .kind = stringValue(at(json, "kind")),
        .category = stringValue(at(json, "category"), QStringLiteral("other")),
        .contextUrl = nullableString(at(json, "contextUrl")),
    };
}
