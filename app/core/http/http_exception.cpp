/*
 * Gives each failure kind its text and builds the exception that carries a failed request's
 * method, address, cause and answer. That text also serves as the base class's message when the
 * failure brings none of its own.
 */
#include "core/http/http_exception.h"

QString httpFailureKindName(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpFailureKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpFailureKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpFailureKind::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpFailureKind::badResponse:
        return QStringLiteral("badResponse");
    case HttpFailureKind::cancel:
        return QStringLiteral("cancel");
    case HttpFailureKind::connectionError:
        return QStringLiteral("connectionError");
    case HttpFailureKind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// The base is initialised before the members, so message is still intact when value_or reads it
// and is moved only afterwards. A cancel failure without a message gives the base "cancel", while
// failureMessage() stays none.
HttpException::HttpException(HttpFailureKind kind,
                             QByteArray method,
                             QUrl url,
                             std::optional<QString> message,
                             std::optional<HttpFailureCause> cause,
                             std::optional<HttpResponse> response)
    : AppException(message.value_or(httpFailureKindName(kind)))
    , m_kind(kind)
    , m_method(std::move(method))
    , m_url(std::move(url))
    , m_failureMessage(std::move(message))
    , m_cause(std::move(cause))
    , m_response(std::move(response))
{}
