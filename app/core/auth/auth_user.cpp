/*
 * Reads a user from JSON, where an optional field that is missing or not a string becomes none,
 * and makes altered copies.
 */
#include "core/auth/auth_user.h"

namespace {

std::optional<QString> text(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    if (value && value->is_string())
        return JsonRead::toString(*value);
    return std::nullopt;
}

} // namespace

AuthUser AuthUser::fromJson(const Json &json)
{
    AuthUser user;
    user.id = JsonRead::string(json, "id");
    user.email = text(json, "email");
    user.displayName = text(json, "displayName");
    const Json *avatar = JsonRead::find(json, "avatarUrl");
    // A non-null "avatarUrl" of another type still blocks the fallback: 5 beside "avatar_url": "a"
    // gives none.
    user.avatarUrl =
        avatar && !avatar->is_null() ? text(json, "avatarUrl") : text(json, "avatar_url");
    return user;
}

AuthUser AuthUser::copyWith(std::optional<QString> newDisplayName,
                            std::optional<QString> newAvatarUrl) const
{
    AuthUser copy = *this;
    // None means keep, so a copy cannot clear a field; an empty string does replace it.
    if (newDisplayName)
        copy.displayName = std::move(newDisplayName);
    if (newAvatarUrl)
        copy.avatarUrl = std::move(newAvatarUrl);
    return copy;
}
