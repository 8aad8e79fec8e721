/*
 * Reads the secret from a creation answer; a missing or non-text key gives an empty string.
 */
#include "features/developer/keys/created_api_key.h"

CreatedApiKey CreatedApiKey::fromJson(const Json &json)
{
    const Json *key = JsonRead::find(json, "key");
    return {key && key->is_string() ? utf8Text(key->get_ref<const std::string &>()) : QString()};
}
