#pragma once

#include "core/http/http_headers.h"
#include "core/http/http_request_options.h"

#include "core/json.h"

#include <QByteArray>
#include <QUrl>

#include <memory>
#include <variant>

class HttpStream;

// An answer: status, headers and the body in the form the request asked for.
struct HttpResponse
{
    using Data = std::variant<Json, QByteArray, std::shared_ptr<HttpStream>>;

    int statusCode = 0;
    HttpHeaders headers;
    Data data;
    // The request that got the answer (after redirects).
    QByteArray method;
    QUrl url;

    bool isJson() const { return std::holds_alternative<Json>(data); }
    bool isBytes() const { return std::holds_alternative<QByteArray>(data); }
    bool isStream() const { return std::holds_alternative<std::shared_ptr<HttpStream>>(data); }
    // The decoded body; null for byte and stream answers.
    const Json &json() const;
    // The raw body; empty for JSON and stream answers.
    QByteArray bytes() const;
    std::shared_ptr<HttpStream> stream() const;
};
