/*
 * Builds a StorageShareGrant from one JSON object, reading its camel-case keys through the
 * StorageJson helpers.
 */
#include "features/storage/storage_share_grant.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageShareGrant StorageShareGrant::fromJson(const Json &json)
{
    // The fall-back scope "user" matches the struct's own default, so keep the two the same.
    return {
        .id = stringValue(at(json, "id")),
        .scope = stringValue(at(json, "scope"), QStringLiteral("user")),
        .recipientEmail = nullableString(at(json, "recipientEmail")),
        .recipientName = nullableString(at(json, "recipientName")),
        .recipientTenantName = nullableString(at(json, "recipientTenantName")),
        .status = stringValue(at(json, "status")),
        .expiresAt = nullableDateValue(at(json, "expiresAt")),
    };
}
