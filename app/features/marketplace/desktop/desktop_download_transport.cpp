/*
 * Carries installer downloads over the application's network adapter. NetworkTransport turns a URL
 * into a streaming request with the transport's time-outs and cancel token, then copies status and
 * headers into an Answer. The body is not read there: StreamBody hands out its chunks as the
 * caller asks for them.
 */
#include "features/marketplace/desktop/desktop_download_transport.h"

#include "core/http/http_stream.h"
#include "core/http/network_adapter.h"

namespace {

class StreamBody : public DesktopDownloadTransport::Body
{
public:
    // Shares ownership of the stream, so the body stays readable after get() has returned and its
    // response is gone.
    explicit StreamBody(std::shared_ptr<HttpStream> stream) : m_stream(std::move(stream)) {}

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        std::optional<QByteArray> chunk = co_await m_stream->next();
        co_return chunk;
    }

private:
    std::shared_ptr<HttpStream> m_stream;
};

class NetworkTransport : public DesktopDownloadTransport
{
public:
    explicit NetworkTransport(const std::optional<QSslConfiguration> &tls)
    {
        // Set once, before any request; without tls the adapter keeps its own configuration.
        if (tls)
            m_adapter.setSslConfiguration(*tls);
    }

    QCoro::Task<Answer> get(QUrl url, std::shared_ptr<CancelToken> cancelToken) override
    {
        HttpRequestOptions options;
        options.path = url.toString(QUrl::FullyEncoded);
        options.responseType = HttpResponseType::stream;
        options.connectTimeout = kConnectTimeout;
        options.receiveTimeout = kReceiveTimeout;
        options.cancelToken = std::move(cancelToken);
        const HttpResponse response = co_await m_adapter.fetch(std::move(options));
        Answer answer;
        answer.status = response.statusCode;
        answer.headers = response.headers;
        // These statuses carry no body by definition.
        const int status = response.statusCode;
        // For the other answers body stays null, so a caller must test it before calling next().
        if (response.isStream() && status != 204 && status != 205 && status != 304)
            answer.body = std::make_unique<StreamBody>(response.stream());
        co_return answer;
    }

    void close() override { m_adapter.close(true); }

private:
    NetworkAdapter m_adapter;
};

} // namespace

// Virtual, so that deleting a StreamBody through the unique_ptr<Body> of an Answer also releases
// its stream.
DesktopDownloadTransport::Body::~Body() = default;

DesktopDownloadTransport::~DesktopDownloadTransport() = default;

std::unique_ptr<DesktopDownloadTransport>
DesktopDownloadTransport::network(const std::optional<QSslConfiguration> &tls)
{
    return std::make_unique<NetworkTransport>(tls);
}
