#include "features/storage/storage_capabilities.h"

#include "features/storage/storage_json.h"

using namespace StorageJson;

namespace {

// A flag of its own when the server sends one, else the general "share".
bool shareFlag(const Json &json, std::string_view key)
{
    const Json *value = at(json, key);
    if (value != nullptr && value->is_boolean())
        return value->get<bool>();
    return boolValue(at(json, "share"));
}

} // namespace

StorageCapabilities StorageCapabilities::fromJson(const Json &json)
{
    return {
        .upload = boolValue(at(json, "upload")),
        .directShare = shareFlag(json, "directShare"),
        .linkShare = shareFlag(json, "linkShare"),
    };
}
