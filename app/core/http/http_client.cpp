/*
 * Sends HTTP requests and follows redirects itself, hop by hop. request() fills gaps from the base
 * options, runs the request hooks and awaits follow(), which fetches each hop through the adapter,
 * has redirected() check and build the next one, and decodes the final answer. A rejected status
 * leaves as an exception that carries the answer. Hooks see the merged options and run per
 * request, not per hop.
 */
#include "core/http/http_client.h"

using namespace Qt::StringLiterals;

#include "core/http/http_stream.h"
#include "core/http/network_adapter.h"

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A missing port counts as 443 for https and 80 otherwise, so an https address that spells out
// port 443 matches one without a port.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const int defaultA = a.scheme() == u"https"_s ? 443 : 80;
    const int defaultB = b.scheme() == u"https"_s ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultA) == b.port(defaultB);
}

// The request of the next hop, or an exception when the hop is not allowed.
HttpRequestOptions redirected(const HttpRequestOptions &hop, const HttpResponse &response)
{
    const QUrl from = hop.uri();
    const QString location = response.headers.value(QStringLiteral("location")).value_or(QString());
    // A relative location is resolved against the current hop: "b" received from "/v1/a" leads to
    // "/v1/b".
    const QUrl to = from.resolved(QUrl(location));
    if (!to.isValid() || (to.scheme() != u"http"_s && to.scheme() != u"https"_s)) {
        throw HttpException(HttpFailureKind::unknown,
                            hop.method,
                            from,
                            QStringLiteral("Refused a redirect to an unsupported address"));
    }
    if (!hop.followsRedirectsToOtherOrigins && !sameOrigin(from, to)) {
        throw HttpException(HttpFailureKind::unknown,
                            hop.method,
                            from,
                            QStringLiteral("Refused a redirect to another origin"));
    }
    // This matters where other origins are allowed; elsewhere the origin check has already refused
    // the hop, as the schemes differ.
    if (from.scheme() == u"https"_s && to.scheme() == u"http"_s) {
        throw HttpException(HttpFailureKind::unknown,
                            hop.method,
                            from,
                            QStringLiteral("Refused a redirect from https to http"));
    }
    HttpRequestOptions next = hop;
    // The target is absolute and brings its own query, so the base address and the old parameters
    // must not be applied to it again.
    next.path = to.toString(QUrl::FullyEncoded);
    next.baseUrl = {};
    next.queryParameters = Json::object();
    const int status = response.statusCode;
    // A 303 turns every method but HEAD into GET, while 301 and 302 do so just for POST: a POST
    // answered with 302 goes on as a GET without body, a PUT stays a PUT. 307 and 308 keep method
    // and body.
    const bool becomesGet = status == 303
                                ? hop.method != "HEAD"
                                : (status == 301 || status == 302) && hop.method == "POST";
    if (becomesGet) {
        next.method = "GET";
        next.body = std::monostate();
        next.headers.remove(QStringLiteral("content-type"));
        next.headers.remove(QStringLiteral("content-length"));
    }
    // Each hop is built from the one before, so headers dropped here stay dropped even if a later
    // redirect leads back to the first origin.
    if (!sameOrigin(from, to)) {
        for (const QString &name : HttpClient::sessionHeaderNames())
            next.headers.remove(name);
    }
    return next;
}

Json decodedJson(const HttpRequestOptions &options,
                 const HttpResponse &response,
                 const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return nullptr;
    const QString type = response.headers.value(QStringLiteral("content-type")).value_or(QString());
    if (!type.contains(u"json"_s, Qt::CaseInsensitive))
        return QString::fromUtf8(body);
    if (std::optional<Json> json = parseJson(body))
        return *std::move(json);
    // For a rejected status the raw text is kept, so the caller learns of the status and not of a
    // parse error.
    if (!options.acceptsStatus(response.statusCode))
        return QString::fromUtf8(body);
    throw HttpException(HttpFailureKind::unknown,
                        response.method,
                        response.url,
                        QStringLiteral("The answer is not valid JSON"));
}

} // namespace

const QStringList &HttpClient::sessionHeaderNames()
{
    static const QStringList names{
        QStringLiteral("authorization"), QStringLiteral("x-org-id"), QStringLiteral("cookie")};
    return names;
}

HttpClient::HttpClient(QObject *parent)
    : QObject(parent), m_adapter(std::make_unique<NetworkAdapter>())
{}

// Defined here, where NetworkAdapter is a complete type, as the unique_ptr needs to delete it.
HttpClient::~HttpClient() = default;

void HttpClient::addHooks(Hooks hooks)
{
    m_hooks.append(std::move(hooks));
}

// Values set on the request win, and the base options fill the gaps. Options not handled here,
// such as maxRedirects, come from the request alone.
HttpRequestOptions HttpClient::merged(HttpRequestOptions options) const
{
    if (options.baseUrl.isEmpty())
        options.baseUrl = m_baseOptions.baseUrl;
    HttpHeaders headers = m_baseOptions.headers;
    headers.merge(options.headers);
    options.headers = std::move(headers);
    if (!options.responseType)
        options.responseType = m_baseOptions.responseType;
    if (!options.connectTimeout)
        options.connectTimeout = m_baseOptions.connectTimeout;
    if (!options.sendTimeout)
        options.sendTimeout = m_baseOptions.sendTimeout;
    if (!options.receiveTimeout)
        options.receiveTimeout = m_baseOptions.receiveTimeout;
    return options;
}

void HttpClient::close(bool force)
{
    m_adapter->close(force);
}

void HttpClient::notifyError(const HttpRequestOptions &options, const HttpException &error) const
{
    for (const Hooks &hooks : m_hooks) {
        if (hooks.onError)
            hooks.onError(options, error);
    }
}

QCoro::Task<HttpResponse> HttpClient::request(HttpRequestOptions given)
{
    // follow() takes this by reference, so it has to live in this coroutine's frame until the wait
    // ends.
    const HttpRequestOptions options = merged(std::move(given));
    for (const Hooks &hooks : m_hooks) {
        if (hooks.onRequest)
            hooks.onRequest(options);
    }
    const TaskOwner::Guard alive = m_tasks.guard();
    // The outcome is stored first so that success and failure both pass the guard test before any
    // hook runs. Exceptions of other types skip the hooks and go straight to the caller.
    std::optional<HttpException> failure;
    std::optional<HttpResponse> response;
    try {
        response = co_await follow(options);
    } catch (const HttpException &error) {
        failure = error;
    }
    // From here on m_hooks may be gone, so this exit reports the cancellation without calling a
    // hook.
    if (!alive) {
        throw HttpException(HttpFailureKind::cancel,
                            options.method,
                            options.uri(),
                            QStringLiteral("The HTTP client was closed"));
    }
    if (failure) {
        notifyError(options, *failure);
        throw *failure;
    }
    for (const Hooks &hooks : m_hooks) {
        if (hooks.onResponse)
            hooks.onResponse(options, *response);
    }
    co_return *std::move(response);
}

QCoro::Task<HttpResponse> HttpClient::follow(const HttpRequestOptions &options)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    HttpRequestOptions hop = options;
    for (int hops = 0;; ++hops) {
        HttpResponse response = co_await m_adapter->fetch(hop);
        // Returns without touching members; request() makes its own guard test and discards this
        // response.
        if (!alive)
            co_return response;
        const bool redirect = isRedirect(response.statusCode) &&
                              response.headers.contains(QStringLiteral("location"));
        if (redirect) {
            // Nobody will read the body of a redirect, so its stream is ended before the next hop.
            if (std::shared_ptr<HttpStream> stream = response.stream())
                stream->cancel();
            // With maxRedirects at 2, hops 0 and 1 may redirect and a third redirect throws; at 0
            // the first one does.
            if (hops >= hop.maxRedirects) {
                throw HttpException(HttpFailureKind::unknown,
                                    hop.method,
                                    hop.uri(),
                                    QStringLiteral("Too many redirects"));
            }
            hop = redirected(hop, response);
            continue;
        }

        const bool accepted = options.acceptsStatus(response.statusCode);
        if (std::shared_ptr<HttpStream> stream = response.stream(); stream && !accepted) {
            // A rejected answer carries its whole body, undecoded.
            response.data = co_await stream->readAll();
        } else if (options.responseType == HttpResponseType::json) {
            response.data = decodedJson(options, response, response.bytes());
        }
        if (!accepted) {
            const int status = response.statusCode;
            throw HttpException(HttpFailureKind::badResponse,
                                response.method,
                                response.url,
                                QStringLiteral("The request returned the status %1").arg(status),
                                {},
                                std::move(response));
        }
        co_return response;
    }
}
