/*
 * Reads the body by type; asking for a form it does not hold yields null or empty instead of
 * throwing.
 */
#include "core/http/http_response.h"

const Json &HttpResponse::json() const
{
    // Static because a reference to it is returned.
    static const Json null;
    const Json *value = std::get_if<Json>(&data);
    return value ? *value : null;
}

QByteArray HttpResponse::bytes() const
{
    const QByteArray *value = std::get_if<QByteArray>(&data);
    return value ? *value : QByteArray();
}

std::shared_ptr<HttpStream> HttpResponse::stream() const
{
    const auto *value = std::get_if<std::shared_ptr<HttpStream>>(&data);
    return value ? *value : nullptr;
}
