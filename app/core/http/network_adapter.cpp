#include "core/http/network_adapter.h"

#include "core/http/http_stream.h"
#include "core/http/one_shot_upload.h"
#include "core/http/reply_watcher.h"

#include "core/app_exception.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QRandomGenerator>

namespace {

class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QNetworkRequest networkRequest(const HttpRequestOptions &options)
{
    QNetworkRequest request(options.uri());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    std::chrono::milliseconds inactivity = NetworkAdapter::kRequestTimeout;
    if (options.receiveTimeout)
        inactivity = std::min(inactivity, *options.receiveTimeout);
    request.setTransferTimeout(int(inactivity.count()));
    for (const auto &[name, value] : options.headers.entries())
        request.setRawHeader(name.toLatin1(), value.toUtf8());
    return request;
}

void setDefaultContentType(QNetworkRequest &request,
                           const HttpRequestOptions &options,
                           const char *type)
{
    if (!options.headers.contains(QStringLiteral("content-type")))
        request.setRawHeader("content-type", type);
}

QByteArray multipartBoundary()
{
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray bytes(reinterpret_cast<const char *>(random), sizeof random);
    return "kestrin-" + bytes.toHex();
}

// The body's pieces; sets the content type when the caller gave none.
QList<OneShotUpload::Piece> bodyPieces(QNetworkRequest &request, const HttpRequestOptions &options)
{
    if (const Json *json = std::get_if<Json>(&options.body)) {
        setDefaultContentType(request, options, "application/json");
        return {{QByteArray::fromStdString(json->dump()), {}}};
    }
    if (const QByteArray *bytes = std::get_if<QByteArray>(&options.body)) {
        setDefaultContentType(request, options, "application/octet-stream");
        return {{*bytes, {}}};
    }
    if (const QString *text = std::get_if<QString>(&options.body)) {
        setDefaultContentType(request, options, "text/plain; charset=utf-8");
        return {{text->toUtf8(), {}}};
    }
    if (const MultipartForm *form = std::get_if<MultipartForm>(&options.body)) {
        const QByteArray boundary = multipartBoundary();
        request.setRawHeader("content-type", "multipart/form-data; boundary=" + boundary);
        return form->encoded(boundary);
    }
    return {};
}

// Every request, GET included, goes with a one-shot body so that Qt cannot send it again
// by itself (see OneShotUpload).
QNetworkReply *send(QNetworkAccessManager &manager,
                    const HttpRequestOptions &options,
                    const std::optional<QSslConfiguration> &ssl)
{
    QNetworkRequest request = networkRequest(options);
    if (ssl)
        request.setSslConfiguration(*ssl);
    auto body = std::make_unique<OneShotUpload>(bodyPieces(request, options));
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
    QNetworkReply *reply = manager.sendCustomRequest(request, options.method, body.get());
    OneShotUpload *const upload = body.release();
    upload->setParent(reply);
    // Qt's thread tells the headers before it asks to rewind for a 307 or 308, so the
    // device knows in time.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, upload, [upload, reply] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0)
            upload->markAnswered();
    });
    return reply;
}

void cancelWith(ReplyWatcher *watcher, CancelToken *token)
{
    QObject::connect(token, &CancelToken::cancelled, watcher, [watcher, token] {
        watcher->cancel(token->reason());
    });
}

} // namespace

NetworkAdapter::NetworkAdapter(QObject *parent) : QObject(parent)
{
    m_manager.setCookieJar(new NoCookieJar(&m_manager));
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager.setAutoDeleteReplies(false);
}

NetworkAdapter::~NetworkAdapter() = default;

QCoro::Task<HttpResponse> NetworkAdapter::fetch(HttpRequestOptions options)
{
    const QUrl url = options.uri();
    // Qt would also read "file:", "data:" and "qrc:" addresses: no server-supplied reference
    // may make the program read a local file.
    if (url.scheme() != u"http" && url.scheme() != u"https") {
        throw HttpException(
            HttpFailureKind::unknown,
            options.method,
            url,
            QStringLiteral("Refused a request to an address that is not http or https"));
    }
    if (m_closed) {
        throw HttpException(HttpFailureKind::connectionError,
                            options.method,
                            url,
                            QStringLiteral("The transport is closed"));
    }
    if (options.cancelToken && options.cancelToken->isCancelled())
        throw HttpException(HttpFailureKind::cancel,
                            options.method,
                            url,
                            QStringLiteral("The request was cancelled"));

    QNetworkReply *reply = nullptr;
    try {
        reply = send(m_manager, options, m_sslConfiguration);
    } catch (const AppException &error) {
        throw HttpException(HttpFailureKind::unknown, options.method, url, error.message());
    }
    if (options.responseType == HttpResponseType::stream) {
        // Back-pressure: a slow reader stops Qt from reading further, so a long stream never
        // piles up in memory. Queued, because a size set before Qt's HTTP thread has taken
        // the request is lost there, and the thread then reads the whole body as fast as it
        // comes.
        QMetaObject::invokeMethod(
            reply, [reply] { reply->setReadBufferSize(kStreamBufferBytes); }, Qt::QueuedConnection);
    }
    auto watcher = std::make_unique<ReplyWatcher>(reply, options);
    ReplyWatcher *const raw = watcher.get();
    if (options.cancelToken)
        cancelWith(raw, options.cancelToken.get());
    // The caller's token covers the whole request, the adapter's only the wait below.
    const std::shared_ptr<CancelToken> owned = m_tasks.token();
    cancelWith(raw, owned.get());
    const bool streamed = options.responseType == HttpResponseType::stream;
    while (!(streamed ? raw->hasHeaders() || raw->isFinished() : raw->isFinished()))
        co_await raw->progressed();

    if (raw->failure())
        throw *raw->failure();

    HttpResponse response;
    response.statusCode = raw->statusCode();
    response.headers = raw->headers();
    response.method = options.method;
    response.url = url;
    if (streamed) {
        // The reply stays a child of the manager, so closing the transport still ends it.
        response.data = std::make_shared<HttpStream>(std::move(watcher));
    } else {
        response.data = raw->takeAvailable();
    }
    co_return response;
}

void NetworkAdapter::setSslConfiguration(const QSslConfiguration &configuration)
{
    m_sslConfiguration = configuration;
}

void NetworkAdapter::close(bool force)
{
    m_closed = true;
    if (force)
        m_tasks.cancelAll({});
}
