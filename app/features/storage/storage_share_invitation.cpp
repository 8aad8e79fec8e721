/*
 * Builds a StorageShareInvitation from one JSON object, with "user" as the fall-back scope, as in
 * the struct's own default.
 */
#include "features/storage/storage_share_invitation.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

StorageShareInvitation StorageShareInvitation::fromJson(const Json &json)
{
    return {
        .id = stringValue(at(json, "id")),
        .email = stringValue(at(json, "email")),
        .scope = stringValue(at(json, "scope"), QStringLiteral("user")),
        .status = stringValue(at(json, "status")),
    };
}
