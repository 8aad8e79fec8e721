// ImageService::loadImageBytes: the bytes behind any address the studio shows.

#include "features/image/image_service.h"

#include "features/image/image_data_uri.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/format_exception.h"
#include "core/images/image_cache_exception.h"
#include "core/images/image_file_cache.h"

#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kDownloadFailed = u"Image download failed"_s;

// Any cause may be left out. The status is taken from the cause's response before the cause is
// moved into the exception: a 404 answer gives 404, while a cause without a response gives none.
[[noreturn]] void downloadFailed(std::optional<HttpException> cause = {})
{
    const std::optional<int> status =
        cause && cause->response() ? std::optional(cause->response()->statusCode) : std::nullopt;
    throw ApiRequestException(kDownloadFailed, status, std::nullopt, {}, std::move(cause));
}

// A failure that is not the network's, carried as the cause's text.
HttpException causeOf(const QUrl &url, const QString &typeName, const QString &text)
{
    return HttpException(HttpFailureKind::unknown,
                         "GET",
                         url,
                         text,
                         HttpFailureCause{.typeName = typeName, .text = text});
}

} // namespace

// Coroutine parameters are taken by value, because a reference could dangle once the task
// suspends. Failures of the API request pass through unchanged; the other branches end in
// downloadFailed().
QCoro::Task<QByteArray> ImageService::loadImageBytes(QString url)
{
    QByteArray bytes;
    // Tested first and without suspending, since the bytes are in the address itself.
    if (url.startsWith(u"data:image/")) {
        try {
            bytes = ImageStudio::decodeDataUri(url);
        } catch (const FormatException &error) {
            // The cause names only "data:" as its address, so the whole encoded image is not
            // carried along in the error.
            downloadFailed(causeOf(QUrl(u"data:"_s), u"FormatException"_s, error.message()));
        }
    } else if (const QUrl parsed(url); !parsed.isRelative() && (parsed.scheme() == u"http" ||
                                                                parsed.scheme() == u"https")) {
        bytes = co_await cachedImageBytes(url);
    } else if (url.startsWith(u'/')) {
        // "//host/x" is another host: the client sends it there without session headers.
        Json noQuery = Json::object();
        QCoro::Task<HttpResponse> request = m_apiClient.getBytes(url, std::move(noQuery));
        const HttpResponse response = co_await std::move(request);
        bytes = response.bytes();
    } else {
        downloadFailed();
    }
    // An empty result counts as a failure in every branch, so callers never receive an empty
    // array.
    if (bytes.isEmpty())
        downloadFailed();
    co_return bytes;
}

QCoro::Task<QByteArray> ImageService::cachedImageBytes(QString url)
{
    QString path;
    try {
        HttpHeaders noHeaders;
        QCoro::Task<QString> file = m_imageCache.getFile(url, std::move(noHeaders));
        path = co_await std::move(file);
    } catch (const HttpException &error) {
        // Passed on whole, so the HTTP status survives into the ApiRequestException.
        downloadFailed(error);
    } catch (const ImageCacheException &error) {
        downloadFailed(causeOf(QUrl(url), u"ImageCacheException"_s, error.message()));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        downloadFailed(causeOf(QUrl(url), u"FileSystemException"_s, file.errorString()));
    // A failed read gives an empty array, which loadImageBytes() turns into the download failure.
    co_return file.readAll();
}
