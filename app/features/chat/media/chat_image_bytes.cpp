/*
 * Gets the bytes of an answer image into memory. generatedImageBytes first tries the URI as a data
 * image and then hands an http or https address to plainGet, which collects the body chunk by
 * chunk. A failed download comes out as ChatImageError.
 */
#include "features/chat/media/chat_image_bytes.h"

#include "features/chat/data_image_bytes.h"
#include "features/chat/media/chat_image_error.h"

#include "core/http/http_client.h"
#include "core/http/http_stream.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace ChatImageBytes {

QCoro::Task<QByteArray> plainGet(HttpClient &http, QUrl url)
{
    HttpRequestOptions options;
    options.path = url.toString(QUrl::FullyEncoded);
    // Streaming lets the size limit stop a transfer midway instead of after the whole body has
    // arrived.
    options.responseType = HttpResponseType::stream;
    // Other success codes fail too, 204 and 206 for example, as they do not bring a whole picture.
    options.validateStatus = [](int status) {
        return status == 200;
    };
    QByteArray body;
    try {
        QCoro::Task<HttpResponse> request = http.request(std::move(options));
        const HttpResponse response = co_await std::move(request);
        const std::shared_ptr<HttpStream> stream = response.stream();
        // A response without a stream gives an empty array, not an error.
        if (!stream)
            co_return body;
        while (true) {
            QCoro::Task<std::optional<QByteArray>> next = stream->next();
            const std::optional<QByteArray> chunk = co_await std::move(next);
            if (!chunk)
                break;
            // Checked before appending, so body never grows past the limit; exactly 67108864 bytes
            // still pass.
            if (body.size() + chunk->size() > kMaxDownloadBytes) {
                stream->cancel();
                throw ChatImageError(u"The image is too large."_s);
            }
            body.append(*chunk);
        }
    } catch (const ChatImageError &) {
        // Passed on as it is, so the size error keeps its own message without the download prefix.
        throw;
    } catch (const std::exception &error) {
        throw ChatImageError(u"Could not download the image: "_s + QString::fromUtf8(error.what()));
    }
    co_return body;
}

QCoro::Task<QByteArray> generatedImageBytes(HttpClient *http, QString uri)
{
    if (const std::optional<QByteArray> bytes = dataImageBytes(uri))
        co_return *bytes;
    const QUrl url(uri.trimmed());
    const QString scheme = url.scheme().toLower();
    // A null http matters only from here on: a data URI has already been answered above without
    // it.
    if (!http || !url.isValid() || (scheme != u"http" && scheme != u"https"))
        throw ChatImageError(u"Unsupported generated image URI."_s);
    QCoro::Task<QByteArray> download = plainGet(*http, url);
    QByteArray bytes = co_await std::move(download);
    co_return bytes;
}

} // namespace ChatImageBytes
