/*
 * Builds one listing page from the service's JSON, letting each nested type parse its own part.
 */
#include "features/storage/storage_artifact_page.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageArtifactPage StorageArtifactPage::fromJson(const Json &json)
{
    // The migration state sits one object deeper and is given "ready" as its fallback.
    return {
        .artifacts = records<StorageArtifact>(at(json, "artifacts")),
        .nextCursor = nullableString(at(json, "nextCursor")),
        .capabilities = StorageCapabilities::fromJson(mapValue(at(json, "capabilities"))),
        .migrationState =
            stringValue(at(mapValue(at(json, "migration")), "state"), QStringLiteral("ready")),
    };
}
