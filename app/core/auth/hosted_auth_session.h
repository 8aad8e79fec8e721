#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// The user part of a hosted authentication session.
struct HostedAuthUser
{
    QString id;
    std::optional<QString> email;
    // "user_metadata": what the user gave at sign-up (names, registration data), always an object.
    Json userMetadata = Json::object();

    static HostedAuthUser fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const HostedAuthUser &) const = default;
};

// A session of the hosted authentication service, in the shape of its token answer, which is
// also what the session store keeps.
struct HostedAuthSession
{
    QString accessToken;
    QString tokenType;
    // Lifetime of the access token in seconds, as issued.
    qint64 expiresIn = 0;
    // When the access token expires, in seconds since the epoch; 0 when unknown.
    qint64 expiresAt = 0;
    QString refreshToken;
    HostedAuthUser user;

    static HostedAuthSession fromJson(const Json &json);
    Json toJson() const;

    // Both tokens are present: the session can be used and refreshed.
    bool hasTokens() const { return !accessToken.isEmpty() && !refreshToken.isEmpty(); }
    // True when the access token expires within marginSeconds of nowSeconds, or when its expiry
    // is unknown.
    bool isExpired(qint64 nowSeconds, qint64 marginSeconds = 0) const;

    bool operator==(const HostedAuthSession &) const = default;
};
