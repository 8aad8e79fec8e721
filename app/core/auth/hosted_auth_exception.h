#pragma once

#include "core/app_exception.h"

#include <QString>

#include <optional>

class HttpException;

// A failed call of the hosted authentication service: its error answer, or no answer at all.
// The message is the service's own where it gave one; the sign-in page shows it as it is.
class HostedAuthException : public AppException
{
public:
    explicit HostedAuthException(QString message,
                                 std::optional<int> statusCode = {},
                                 std::optional<QString> errorCode = {},
                                 bool transient = false,
                                 std::optional<QString> retryAfter = {});

    // Reads the service's error answer ("error_code" else "error"; "msg", "message" or
    // "error_description"), or names the transport failure when there was none.
    static HostedAuthException fromHttpFailure(const HttpException &failure);
    // An answer that is not the service's JSON: a proxy's or a captive portal's page.
    static HostedAuthException notJson(std::optional<int> statusCode);

    // None when no answer came.
    const std::optional<int> &statusCode() const { return m_statusCode; }
    const std::optional<QString> &errorCode() const { return m_errorCode; }
    // Worth trying again later: no answer, 5xx, 429, or an answer that is not JSON.
    bool isTransient() const { return m_transient; }
    // The service refused the refresh token or its session; only a new sign-in helps.
    bool rejectsSession() const;
    // The Retry-After header of a 429 or 503 answer, as sent.
    const std::optional<QString> &retryAfter() const { return m_retryAfter; }

private:
    std::optional<int> m_statusCode;
    std::optional<QString> m_errorCode;
    bool m_transient = false;
    std::optional<QString> m_retryAfter;
};
