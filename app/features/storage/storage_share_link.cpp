/*
 * Builds a StorageShareLink from one JSON object whose keys mix snake case and camel case, so each
 * must stay spelt as it is here.
 */
#include "features/storage/storage_share_link.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageShareLink StorageShareLink::fromJson(const Json &json)
{
    return {
        .id = stringValue(at(json, "id")),
        .status = stringValue(at(json, "status")),
        .maxAccessCount = nullableIntValue(at(json, "max_access_count")),
        .accessCount = intValue(at(json, "access_count")),
        .expiresAt = nullableDateValue(at(json, "expires_at")),
        .passcodeRequired = boolValue(at(json, "passcodeRequired")),
    };
}
