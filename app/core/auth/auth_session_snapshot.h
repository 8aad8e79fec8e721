#pragma once

#include "core/auth/auth_user.h"

#include <QString>

#include <optional>

// What the application takes from a session of the hosted authentication service.
struct AuthSessionSnapshot
{
    QString accessToken;
    AuthUser user;

    bool operator==(const AuthSessionSnapshot &) const = default;
};

struct AuthSignInResult
{
    AuthSessionSnapshot session;
};

// No session while the service waits for the address to be confirmed.
struct AuthSignUpResult
{
    std::optional<AuthSessionSnapshot> session;
};
