/*
 * Turns a failed HTTP call into the one exception type the authentication client deals in, and
 * classifies it on two separate axes. A failure is transient when asking again later may help, and
 * it rejects the session when the status and error code together say the refresh token is
 * finished. Transport failures and unreadable answers count as transient; a readable error object
 * is judged by its status. Retry-After travels along as unparsed text.
 */
#include "core/auth/hosted_auth_exception.h"

#include "core/http/http_exception.h"
#include "core/json.h"

#include <QStringList>

namespace {

// The order of the keys is their priority, and an empty text counts as missing, so {"msg": "",
// "message": "Slow down"} gives "Slow down".
std::optional<QString> firstText(const Json &body, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        const std::optional<QString> text = JsonRead::optionalString(body, key);
        if (text && !text->isEmpty())
            return text;
    }
    return std::nullopt;
}

QString transportMessage(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::sendTimeout:
    case HttpFailureKind::receiveTimeout:
        return QStringLiteral("The authentication service did not answer in time.");
    case HttpFailureKind::badCertificate:
        return QStringLiteral("The authentication service's certificate is not trusted.");
    case HttpFailureKind::cancel:
        return QStringLiteral("The request to the authentication service was cancelled.");
    case HttpFailureKind::badResponse:
    // A badResponse gets here only when it carries no response object; fromHttpFailure handles the
    // others itself.
    case HttpFailureKind::connectionError:
    case HttpFailureKind::unknown:
        break;
    }
    return QStringLiteral("Could not reach the authentication service.");
}

} // namespace

HostedAuthException::HostedAuthException(QString message,
                                         std::optional<int> statusCode,
                                         std::optional<QString> errorCode,
                                         bool transient,
                                         std::optional<QString> retryAfter)
    : AppException(std::move(message))
    , m_statusCode(statusCode)
    , m_errorCode(std::move(errorCode))
    , m_transient(transient)
    , m_retryAfter(std::move(retryAfter))
{}

HostedAuthException HostedAuthException::fromHttpFailure(const HttpException &failure)
{
    // Without an answer there is no status to judge by, so the failure is transient and both
    // status and error code stay empty.
    if (failure.kind() != HttpFailureKind::badResponse || !failure.response())
        return HostedAuthException(transportMessage(failure.kind()), {}, {}, true);

    const int status = failure.response()->statusCode;
    std::optional<QString> retryAfter;
    // The header is read before the body is looked at, so that a 503 with an HTML page still
    // passes on its wait.
    if (status == 429 || status == 503)
        retryAfter = failure.response()->headers.value(QStringLiteral("retry-after"));
    const Json &body = failure.response()->json();
    // Also true of valid JSON that is an array or a bare value. Such an answer is transient
    // whatever its status: a 404 with a page may be retried, a 404 with an error object may not.
    if (!body.is_object()) {
        HostedAuthException unreadable = notJson(status);
        unreadable.m_retryAfter = std::move(retryAfter);
        return unreadable;
    }
    // For example 429 and 502 are transient, while 400 and 401 are final for this request.
    const bool transient = status >= 500 || status == 429;
    const QString message = firstText(body, {"msg", "message", "error_description"})
                                .value_or(QStringLiteral("The authentication service refused "
                                                         "the request (status %1).")
                                              .arg(status));
    return HostedAuthException(message,
                               status,
                               firstText(body, {"error_code", "error"}),
                               transient,
                               std::move(retryAfter));
}

HostedAuthException HostedAuthException::notJson(std::optional<int> statusCode)
{
    const QString message =
        statusCode ? QStringLiteral("The authentication service sent an unreadable answer "
                                    "(status %1).")
                         .arg(*statusCode)
                   : QStringLiteral("The authentication service sent an unreadable answer.");
    return HostedAuthException(message, statusCode, {}, true);
}

bool HostedAuthException::rejectsSession() const
{
    // Older deployments answer {"error": "invalid_grant"}; newer ones name the reason.
    static const QStringList rejections{
        QStringLiteral("invalid_grant"),
        QStringLiteral("refresh_token_not_found"),
        QStringLiteral("refresh_token_already_used"),
        QStringLiteral("session_not_found"),
        QStringLiteral("session_expired"),
        QStringLiteral("user_not_found"),
        QStringLiteral("user_banned"),
    };
    // Comparing an empty optional with a number gives false, so a failure without an answer never
    // ends the session. A 400 with "invalid_grant" does; a 500 with the same code does not.
    const bool refusal = m_statusCode == 400 || m_statusCode == 401 || m_statusCode == 403;
    return refusal && m_errorCode && rejections.contains(*m_errorCode);
}
