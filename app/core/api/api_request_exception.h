#pragma once

#include "core/app_exception.h"
#include "core/http/http_exception.h"
#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A failed call of the API client. The message is the server's or one of the client's own
// texts; other parts raise it with a short snake_case code and no status
// ("request_scope_changed").
class ApiRequestException : public AppException
{
public:
    explicit ApiRequestException(QString message,
                                 std::optional<int> statusCode = {},
                                 std::optional<Json> body = {},
                                 QByteArray rawBody = {},
                                 std::optional<HttpException> cause = {});

    const std::optional<int> &statusCode() const { return m_statusCode; }
    // The decoded answer body of a JSON request.
    const std::optional<Json> &body() const { return m_body; }
    // The undecoded body of a byte or streamed request.
    const QByteArray &rawBody() const { return m_rawBody; }
    const std::optional<HttpException> &cause() const { return m_cause; }

    // "ApiRequestException(401): Login required"; "null" without a status.
    QString toString() const;

private:
    std::optional<int> m_statusCode;
    std::optional<Json> m_body;
    QByteArray m_rawBody;
    std::optional<HttpException> m_cause;
};

// 402 with a billing code: the page opens billing.
class ApiBillingRequiredException : public ApiRequestException
{
public:
    ApiBillingRequiredException(std::optional<Json> body, std::optional<HttpException> cause);
};

// 402 with "insufficient_credits".
class ApiInsufficientCreditsException : public ApiBillingRequiredException
{
public:
    using ApiBillingRequiredException::ApiBillingRequiredException;
};

// 401 that a refresh did not cure: the page opens the sign-in page.
class ApiLoginRequiredException : public ApiRequestException
{
public:
    explicit ApiLoginRequiredException(QString message = QStringLiteral("Login required"),
                                       std::optional<Json> body = {},
                                       QByteArray rawBody = {},
                                       std::optional<HttpException> cause = {});
};
