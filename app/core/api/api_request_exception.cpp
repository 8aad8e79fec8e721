/*
 * Builds the exceptions of the API client, where the subclasses fix a status and hand everything
 * else to the base. The base holds all the state, so a handler that catches ApiRequestException
 * can read status, bodies and cause whichever subclass was thrown.
 */
#include "core/api/api_request_exception.h"

ApiRequestException::ApiRequestException(QString message,
                                         std::optional<int> statusCode,
                                         std::optional<Json> body,
                                         QByteArray rawBody,
                                         std::optional<HttpException> cause)
    : AppException(std::move(message))
    , m_statusCode(statusCode)
    , m_body(std::move(body))
    , m_rawBody(std::move(rawBody))
    , m_cause(std::move(cause))
{}

QString ApiRequestException::toString() const
{
    const QString status = m_statusCode ? QString::number(*m_statusCode) : QStringLiteral("null");
    // Both places are filled in one pass, so a "%1" inside the server's message is printed as it
    // stands.
    return QStringLiteral("ApiRequestException(%1): %2").arg(status, message());
}

// ApiInsufficientCreditsException inherits this constructor and so carries the same text and 402;
// only its type or the body tells the two apart.
ApiBillingRequiredException::ApiBillingRequiredException(std::optional<Json> body,
                                                         std::optional<HttpException> cause)
    : ApiRequestException(
          QStringLiteral("Billing required"), 402, std::move(body), {}, std::move(cause))
{}

ApiLoginRequiredException::ApiLoginRequiredException(QString message,
                                                     std::optional<Json> body,
                                                     QByteArray rawBody,
                                                     std::optional<HttpException> cause)
    : ApiRequestException(
          std::move(message), 401, std::move(body), std::move(rawBody), std::move(cause))
{}
