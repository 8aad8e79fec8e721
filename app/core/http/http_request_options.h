#pragma once

#include "core/cancel_token.h"
#include "core/http/http_headers.h"
#include "core/http/multipart_form.h"

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

enum class HttpResponseType {
    // Decoded when the answer says it is JSON, else its text.
    json,
    bytes,
    // Delivered chunk by chunk as it arrives.
    stream,
};

// No body, a JSON value, raw bytes, a text or a multipart form.
using HttpBody = std::variant<std::monostate, Json, QByteArray, QString, MultipartForm>;

// What one request asks for. Unset values fall back to the client's base options.
struct HttpRequestOptions
{
    using Timeout = std::optional<std::chrono::milliseconds>;

    QByteArray method = "GET";
    // An absolute URL, or a path resolved against baseUrl.
    QString path;
    QUrl baseUrl;
    // An object; array values become repeated parameters, null values are left out.
    Json queryParameters = Json::object();
    HttpHeaders headers;
    HttpBody body;
    std::optional<HttpResponseType> responseType;
    // Until the connection (and its TLS handshake) is up.
    Timeout connectTimeout;
    // Until the request body is written; restarts with every part that goes out.
    Timeout sendTimeout;
    // Longest silence while waiting for the answer or between its bytes; never a total limit.
    Timeout receiveTimeout;
    // Statuses that count as answers; 200 to 299 when unset.
    std::function<bool(int status)> validateStatus;
    std::shared_ptr<CancelToken> cancelToken;
    int maxRedirects = 5;
    // When false, a redirect to another origin fails instead of being followed: for requests
    // whose body holds secrets (a password, a refresh token).
    bool followsRedirectsToOtherOrigins = true;

    // path against baseUrl, with the query parameters added to the query it already has.
    QUrl uri() const;
    bool acceptsStatus(int status) const;
};
