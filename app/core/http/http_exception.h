#pragma once

#include "core/http/http_response.h"

#include "core/app_exception.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

enum class HttpFailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    // An answer whose status the request does not accept; the answer comes with it.
    badResponse,
    cancel,
    connectionError,
    unknown,
};

// The kind's name as the request log prints it.
QString httpFailureKindName(HttpFailureKind kind);

// What lies under a failure: the platform's error, named by its type and code.
struct HttpFailureCause
{
    QString typeName;
    QString text;
};

// A failed request of the HTTP client.
class HttpException : public AppException
{
public:
    HttpException(HttpFailureKind kind,
                  QByteArray method,
                  QUrl url,
                  std::optional<QString> message = {},
                  std::optional<HttpFailureCause> cause = {},
                  std::optional<HttpResponse> response = {});

    HttpFailureKind kind() const { return m_kind; }
    const QByteArray &method() const { return m_method; }
    const QUrl &url() const { return m_url; }
    // The failure's own message, when it has one (message() always gives a text).
    const std::optional<QString> &failureMessage() const { return m_failureMessage; }
    const std::optional<HttpFailureCause> &cause() const { return m_cause; }
    const std::optional<HttpResponse> &response() const { return m_response; }

private:
    HttpFailureKind m_kind;
    QByteArray m_method;
    QUrl m_url;
    std::optional<QString> m_failureMessage;
    std::optional<HttpFailureCause> m_cause;
    std::optional<HttpResponse> m_response;
};
