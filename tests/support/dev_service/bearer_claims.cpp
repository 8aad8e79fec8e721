/*
 * Decodes the payload of a JWT bearer token into a JSON object; a wrong scheme, part count or
 * payload yields an empty object, so claim lookups need no error handling.
 */
#include "dev_service/bearer_claims.h"

using Json = nlohmann::ordered_json;

Json bearerClaims(const RecordedRequest &request)
{
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer "))
        return Json::object();
    const QList<QByteArray> parts = authorization.mid(7).split('.');
    if (parts.size() != 3)
        return Json::object();
    // With exceptions off, unparsable text becomes a discarded value, which the object check below
    // turns into an empty object.
    const Json claims = Json::parse(
        QByteArray::fromBase64(parts.at(1), QByteArray::Base64UrlEncoding).toStdString(),
        nullptr,
        false);
    return claims.is_object() ? claims : Json::object();
}

std::string bearerClaim(const RecordedRequest &request, const char *name)
{
    const Json claims = bearerClaims(request);
    const auto found = claims.find(name);
    return found != claims.end() && found->is_string() ? found->get<std::string>() : std::string();
}
