/*
 * Builds and prints the log text of HTTP traffic. Static builders turn one event into one string,
 * with "->" for what the client does and "<-" for what comes back; logRequestLifecycle() and
 * logDetails() pass text to the debug printer if the log is enabled. The dump hooks join both
 * halves. Headers, queries and bodies enter the text through debugPayload(), which redacts by key
 * name and encodes as JSON.
 */
#include "core/http/api_request_log.h"

using namespace Qt::StringLiterals;

#include "core/http/http_client.h"
#include "core/http/multipart_form.h"

#include "core/debug_printer.h"

#include <QRegularExpression>

namespace {

const QString kRedacted = QStringLiteral("[redacted]");

// Cuts at the first "?" or "#", so "/items?id=3#top" becomes "/items". A path with neither is
// returned whole.
QString pathOnly(const QString &path)
{
    const qsizetype end = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return end < 0 ? path : path.left(end);
}

QString head(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + u' ' + pathOnly(path);
}

QString statusText(std::optional<int> status)
{
    return status ? QString::number(*status) : QStringLiteral("unknown");
}

QString uriWithoutQuery(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

} // namespace

void ApiRequestLog::installHooks(HttpClient &client) const
{
    if (!m_enabled)
        return;
    // The hooks hold a copy of this small object, so they stay valid after it is gone. A second
    // call on the same client adds a second set, and each dump then prints twice.
    const ApiRequestLog log = *this;
    HttpClient::Hooks hooks;
    hooks.onRequest = [log](const HttpRequestOptions &options) {
        log.logDetails(requestDump(options));
    };
    hooks.onResponse = [log](const HttpRequestOptions &options, const HttpResponse &response) {
        log.logDetails(answerDump(options, response));
    };
    hooks.onError = [log](const HttpRequestOptions &options, const HttpException &failure) {
        // A failure without an answer has nothing to dump.
        if (failure.response())
            log.logDetails(answerDump(options, *failure.response()));
    };
    client.addHooks(std::move(hooks));
}

void ApiRequestLog::logRequestLifecycle(const QString &text) const
{
    if (m_enabled)
        debugPrint(u"[api] "_s + text);
}

void ApiRequestLog::logDetails(const QString &text) const
{
    if (!m_enabled)
        return;
    // Each piece gets the prefix, so a long dump can still be filtered by it. Empty text yields no
    // pieces and prints nothing.
    for (const QString &piece : splitForLog(text))
        debugPrint(u"[api:details] "_s + piece);
}

QString
ApiRequestLog::requestLine(const QByteArray &method, const QString &path, const QString &context)
{
    return head(method, path) + u" -> request "_s + context;
}

QString ApiRequestLog::answerLine(const QByteArray &method,
                                  const QString &path,
                                  std::optional<int> status,
                                  qint64 elapsedMs)
{
    return head(method, path) + u" <- "_s + statusText(status) + u" ("_s +
           QString::number(elapsedMs) + u"ms)"_s;
}

QString ApiRequestLog::networkErrorLine(const QByteArray &method,
                                        const QString &path,
                                        qint64 elapsedMs,
                                        const HttpException &failure)
{
    // Encoding the message as a JSON string turns a line break into an escape, so the entry stays
    // on one log line; a missing message prints as null. Queries are cut first, because redaction
    // by key cannot look inside a string.
    const std::optional<QString> &message = failure.failureMessage();
    const Json detail = message ? Json(withoutQueries(*message)) : Json();
    return head(method, path) + u" <- network_error ("_s + QString::number(elapsedMs) +
           u"ms) type="_s + httpFailureKindName(failure.kind()) + u" cause="_s +
           (failure.cause() ? failure.cause()->typeName : QStringLiteral("none")) + u" detail="_s +
           debugPayload(detail);
}

QString ApiRequestLog::connectionRetryLine(const QByteArray &method, const QString &path)
{
    return head(method, path) + u" -> retry after connection error"_s;
}

QString ApiRequestLog::errorAnswerLine(const QByteArray &method,
                                       const QString &path,
                                       std::optional<int> status,
                                       qint64 elapsedMs,
                                       HttpFailureKind kind)
{
    return head(method, path) + u" <- "_s + statusText(status) + u" ("_s +
           QString::number(elapsedMs) + u"ms) type="_s + httpFailureKindName(kind);
}

QString ApiRequestLog::authRetryLine(const QByteArray &method, const QString &path)
{
    return head(method, path) + u" -> retry after auth refresh"_s;
}

QString ApiRequestLog::requestDebugContext(bool hasAccessToken,
                                           bool hasOrganization,
                                           const QString &baseUrl,
                                           const HttpBody *body,
                                           const Json *query)
{
    QStringList words{u"auth="_s + QString::fromLatin1(hasAccessToken ? "yes" : "no"),
                      u"org="_s + QString::fromLatin1(hasOrganization ? "yes" : "no"),
                      u"base="_s + baseUrl};
    // A null pointer, a JSON null and an empty query all leave the word out. The body is left out
    // just for a null pointer; an HttpBody that holds nothing prints as body=null.
    if (query && !query->is_null() && !query->empty())
        words.append(u"query="_s + debugPayload(*query));
    if (body)
        words.append(u"body="_s + debugPayload(redactForLog(*body)));
    return words.join(u' ');
}

QString ApiRequestLog::requestDump(const HttpRequestOptions &options)
{
    // The query is cut from the address and printed apart, so that debugPayload() can blank
    // parameters by their names.
    return QString::fromLatin1(options.method) + u' ' + uriWithoutQuery(options.uri()) +
           u" -> query="_s + debugPayload(options.queryParameters) + u" baseUrl="_s +
           options.baseUrl.toString(QUrl::FullyEncoded) + u" headers="_s +
           debugPayload(options.headers.toJson()) + u" body="_s +
           debugPayload(redactForLog(options.body));
}

QString ApiRequestLog::answerDump(const HttpRequestOptions &options, const HttpResponse &response)
{
    // Redaction returns a copy, so blanking a field below changes the log text and not the
    // response the caller receives.
    Json body = redactForLog(response.data);
    // A new API key comes back once, under a name too plain for the secret words.
    if (response.method == "POST" && response.url.path().endsWith(u"/api/api-keys") &&
        body.is_object() && body.contains("key"))
        body["key"] = kRedacted;
    // Method and address come from the response, because options holds the request as first sent
    // and a followed redirect can end elsewhere, a POST even as a GET.
    return QString::fromLatin1(response.method) + u' ' + uriWithoutQuery(response.url) + u" <- "_s +
           QString::number(response.statusCode) + u" baseUrl="_s +
           options.baseUrl.toString(QUrl::FullyEncoded) + u" headers="_s +
           debugPayload(response.headers.toJson()) + u" body="_s + debugPayload(body);
}

QStringList ApiRequestLog::splitForLog(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = std::min(start + kPieceLength, text.size());
        // Moves the cut back by one unit when it would split a surrogate pair: with a high
        // surrogate at index 799, the first piece has 799 units and the next starts with the pair.
        // The last condition keeps a piece from becoming empty, which would stop the loop from
        // advancing.
        if (end < text.size() && text.at(end - 1).isHighSurrogate() && end - 1 > start)
            --end;
        pieces.append(text.mid(start, end - start));
        start = end;
    }
    return pieces;
}

QString ApiRequestLog::debugPayload(const Json &value)
{
    // Headers and query parameters arrive here unredacted. For bodies that were redacted before,
    // the second pass does no harm, since the placeholder is a plain string and comes back
    // unchanged.
    const Json redacted = redactForLog(value);
    try {
        return QString::fromStdString(redacted.dump());
    } catch (const Json::exception &) {
        // Text that is not valid UTF-8 cannot be encoded; print it with replacements.
        return QString::fromStdString(
            redacted.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

// Builds a copy by walking objects and arrays recursively. A secret key loses its whole value,
// nested or not: {"auth":{"id":1},"n":2} becomes {"auth":"[redacted]","n":2}. Other values are
// returned as they are, because the decision rests on keys alone.
Json ApiRequestLog::redactForLog(const Json &value)
{
    if (value.is_object()) {
        Json result = Json::object();
        for (const auto &[key, entry] : value.items()) {
            result[key] = shouldRedactLogKey(QString::fromStdString(key)) ? Json(kRedacted)
                                                                          : redactForLog(entry);
        }
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const Json &entry : value)
            result.push_back(redactForLog(entry));
        return result;
    }
    return value;
}

Json ApiRequestLog::redactForLog(const HttpBody &body)
{
    if (const Json *json = std::get_if<Json>(&body))
        return redactForLog(*json);
    if (const QByteArray *bytes = std::get_if<QByteArray>(&body))
        return QStringLiteral("[binary body: %1 bytes]").arg(bytes->size());
    if (const QString *text = std::get_if<QString>(&body))
        return *text;
    if (const MultipartForm *form = std::get_if<MultipartForm>(&body)) {
        // Each field becomes a one-key object in an array, so repeated names and their order
        // survive; a single object would keep one value per name.
        Json fields = Json::array();
        for (const auto &[name, value] : form->fields())
            fields.push_back(
                Json{{name.toStdString(), shouldRedactLogKey(name) ? kRedacted : value}});
        Json files = Json::array();
        // Files are listed by field name and byte count, without their content.
        for (const MultipartForm::File &file : form->files())
            files.push_back(Json{{"field", file.field}, {"bytes", file.length()}});
        return Json{{"fields", fields}, {"files", files}};
    }
    return nullptr;
}

Json ApiRequestLog::redactForLog(const HttpResponse::Data &data)
{
    if (const Json *json = std::get_if<Json>(&data))
        return redactForLog(*json);
    if (const QByteArray *bytes = std::get_if<QByteArray>(&data))
        return QStringLiteral("[binary body: %1 bytes]").arg(bytes->size());
    // A stream gets a fixed label, and its data is left unread for the caller.
    return QStringLiteral("[stream body]");
}

bool ApiRequestLog::shouldRedactLogKey(const QString &key)
{
    // Compared without separators and case, so api_key, API-Key and apiKey read alike.
    static const QRegularExpression separators(QStringLiteral("[-_ ]"));
    static const QStringList secretWords{
        QStringLiteral("password"),
        QStringLiteral("token"),
        QStringLiteral("secret"),
        QStringLiteral("captcha"),
        QStringLiteral("authorization"),
        QStringLiteral("cookie"),
        QStringLiteral("apikey"),
        QStringLiteral("accesskey"),
        QStringLiteral("privatekey"),
        QStringLiteral("secretkey"),
        QStringLiteral("clientsecret"),
        QStringLiteral("signature"),
        QStringLiteral("credential"),
        QStringLiteral("passcode"),
        // A re-authentication challenge stands in for a fresh sign-in; a deletion request's
        // confirmation carries it.
        QStringLiteral("challenge"),
        QStringLiteral("confirmation"),
    };
    // "X-API-Key" becomes "xapikey", which contains "apikey". The words match anywhere in a name,
    // so "max_tokens" is blanked as well.
    const QString normalized = key.toLower().remove(separators);
    // Compared as a whole name, because searching for "auth" inside names would also blank
    // "author".
    if (normalized == u"auth"_s)
        return true;
    for (const QString &word : secretWords) {
        if (normalized.contains(word))
            return true;
    }
    return false;
}

QString ApiRequestLog::withoutQueries(const QString &text)
{
    // The group keeps scheme, host and path up to the first "?" or "#"; the rest, up to the next
    // white space, is dropped. Text without "://", such as a bare path, keeps its query.
    static const QRegularExpression url(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://[^\s?#]*)[?#][^\s]*)"));
    QString result = text;
    result.replace(url, QStringLiteral("\\1"));
    return result;
}
