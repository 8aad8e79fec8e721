#pragma once

#include "core/http/http_exception.h"
#include "core/http/http_request_options.h"
#include "core/http/http_response.h"

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

class HttpClient;

// The request log of the service client: one lifecycle line per request event ("[api] ...")
// and full dumps of requests and answers ("[api:details] ...") with secrets blanked out.
// Everything is inert unless the log is enabled (the qa environment). Paths and URLs are
// printed without their query, which for signed URLs holds the signature.
class ApiRequestLog
{
public:
    static constexpr qsizetype kPieceLength = 800;

    explicit ApiRequestLog(bool enabled) : m_enabled(enabled) {}

    bool isEnabled() const { return m_enabled; }

    // Installs the dump hooks: the request before it goes out, every answer, and the answer
    // a failure carries.
    void installHooks(HttpClient &client) const;

    void logRequestLifecycle(const QString &text) const;
    void logDetails(const QString &text) const;

    // The lines of one attempt, given the path as the caller wrote it.
    static QString
    requestLine(const QByteArray &method, const QString &path, const QString &context);
    static QString answerLine(const QByteArray &method,
                              const QString &path,
                              std::optional<int> status,
                              qint64 elapsedMs);
    static QString networkErrorLine(const QByteArray &method,
                                    const QString &path,
                                    qint64 elapsedMs,
                                    const HttpException &failure);
    static QString connectionRetryLine(const QByteArray &method, const QString &path);
    static QString errorAnswerLine(const QByteArray &method,
                                   const QString &path,
                                   std::optional<int> status,
                                   qint64 elapsedMs,
                                   HttpFailureKind kind);
    static QString authRetryLine(const QByteArray &method, const QString &path);

    static QString requestDebugContext(bool hasAccessToken,
                                       bool hasOrganization,
                                       const QString &baseUrl,
                                       const HttpBody *body,
                                       const Json *query);

    static QString requestDump(const HttpRequestOptions &options);
    static QString answerDump(const HttpRequestOptions &options, const HttpResponse &response);

    // Pieces of at most kPieceLength UTF-16 units that never split a surrogate pair.
    static QStringList splitForLog(const QString &text);

    static QString debugPayload(const Json &value);
    static Json redactForLog(const Json &value);
    static Json redactForLog(const HttpBody &body);
    static Json redactForLog(const HttpResponse::Data &data);
    static bool shouldRedactLogKey(const QString &key);

    // The text with the query and fragment of every URL in it removed.
    static QString withoutQueries(const QString &text);

private:
    bool m_enabled;
};
