/*
 * Converts a session and its user between the service's JSON and the structs, and decides whether
 * an access token has run out. Both directions use the same keys, so what toJson writes fromJson
 * can read back.
 */
#include "core/auth/hosted_auth_session.h"

HostedAuthUser HostedAuthUser::fromJson(const Json &json)
{
    HostedAuthUser user;
    user.id = JsonRead::string(json, "id");
    user.email = JsonRead::optionalString(json, "email");
    user.userMetadata = JsonRead::object(json, "user_metadata");
    return user;
}

Json HostedAuthUser::toJson() const
{
    Json json = {{"id", id}};
    // The key is left out rather than written as null when there is no address.
    if (email)
        json["email"] = *email;
    json["user_metadata"] = userMetadata;
    return json;
}

HostedAuthSession HostedAuthSession::fromJson(const Json &json)
{
    HostedAuthSession session;
    session.accessToken = JsonRead::string(json, "access_token");
    session.tokenType = JsonRead::string(json, "token_type");
    session.expiresIn = JsonRead::integer(json, "expires_in");
    session.expiresAt = JsonRead::integer(json, "expires_at");
    session.refreshToken = JsonRead::string(json, "refresh_token");
    session.user = HostedAuthUser::fromJson(JsonRead::object(json, "user"));
    return session;
}

Json HostedAuthSession::toJson() const
{
    return {{"access_token", accessToken},
            {"token_type", tokenType},
            {"expires_in", expiresIn},
            {"expires_at", expiresAt},
            {"refresh_token", refreshToken},
            {"user", user.toJson()}};
}

bool HostedAuthSession::isExpired(qint64 nowSeconds, qint64 marginSeconds) const
{
    // The boundary counts as expired. With expiresAt 1000 and now 950, a margin of 60 gives 1000
    // <= 1010, so expired; with no margin the token is still good.
    return expiresAt <= 0 || expiresAt <= nowSeconds + marginSeconds;
}
