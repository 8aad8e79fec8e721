#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// The signed-in user as the application shows it.
struct AuthUser
{
    QString id;
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;

    // "avatarUrl", else "avatar_url".
    static AuthUser fromJson(const Json &json);
    // The values given replace the current ones; the others stay.
    AuthUser copyWith(std::optional<QString> newDisplayName,
                      std::optional<QString> newAvatarUrl) const;

    bool operator==(const AuthUser &) const = default;
};
