/*
 * Sends a picked file to the server and returns the artifact the server made of it. uploadFile
 * checks the length and media type, then takes one of two routes: one form holding the whole file,
 * or uploadMultipart when the file is over kSingleUploadLimit or replaces an artifact. The second
 * route reserves a session, has sendParts send the ranges in order and complete the session, and
 * withdraws the session if anything fails after the reservation. Both routes report progress as a
 * fraction that ends at 1.0.
 */
#include "features/storage/storage_service.h"

#include "features/storage/storage_json.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"
#include "core/format_exception.h"

#include <QHash>
#include <QRegularExpression>

#include <exception>

using namespace Qt::StringLiterals;
using namespace StorageJson;

namespace {

// The id comes from the server's answer, so it is encoded as one path segment before callers
// append "/parts" or "/complete".
QString sessionPath(const QString &sessionId)
{
    return u"/api/artifacts/upload-sessions/"_s + encodePathSegment(sessionId);
}

// The callback is optional: an empty one is skipped here, so the upload steps need no test of
// their own.
void report(const StorageService::UploadProgress &onProgress, double progress)
{
    if (onProgress)
        onProgress(progress);
}

} // namespace

// A type given by the caller wins if it has a slash after trimming; a bare "image" is ignored and
// the extension decides. The result is not yet checked as a media type, which is why uploadFile
// runs isValidMediaType on it.
QString StorageService::mimeType(const StorageUploadFile &file)
{
    if (file.mimeType) {
        const QString given = file.mimeType->trimmed();
        if (given.contains(u'/'))
            return given;
    }
    static const QHash<QString, QString> kByExtension = {
        {u"jpg"_s, u"image/jpeg"_s},
        {u"jpeg"_s, u"image/jpeg"_s},
        {u"png"_s, u"image/png"_s},
        {u"gif"_s, u"image/gif"_s},
        {u"webp"_s, u"image/webp"_s},
        {u"svg"_s, u"image/svg+xml"_s},
        {u"mp4"_s, u"video/mp4"_s},
        {u"mov"_s, u"video/quicktime"_s},
        {u"mp3"_s, u"audio/mpeg"_s},
        {u"wav"_s, u"audio/wav"_s},
        {u"pdf"_s, u"application/pdf"_s},
        {u"json"_s, u"application/json"_s},
        {u"txt"_s, u"text/plain"_s},
        {u"md"_s, u"text/plain"_s},
        {u"csv"_s, u"text/plain"_s},
        {u"zip"_s, u"application/zip"_s},
    };
    // The last dot-separated piece, in lower case: "Photo.JPG" gives "jpg" and so image/jpeg,
    // while "a.tar.gz" gives "gz", which the table lacks, and so the octet-stream fall-back. A
    // name without a dot is looked up whole.
    const QString extension = file.displayName.section(u'.', -1).toLower();
    return kByExtension.value(extension, u"application/octet-stream"_s);
}

bool StorageService::isValidMediaType(const QString &text)
{
    // RFC 9110 tokens; anything else (a CR or LF above all) could break the part's headers.
    static const QRegularExpression kMediaType(
        uR"(\A[!#$%&'*+.^_`|~0-9A-Za-z-]+/[!#$%&'*+.^_`|~0-9A-Za-z-]+)"
        uR"((?:[ \t]*;[ \t]*[!#$%&'*+.^_`|~0-9A-Za-z-]+=[!#$%&'*+.^_`|~0-9A-Za-z-]+)*\z)"_s);
    // \A and \z tie the match to the whole text; unlike $, \z does not let a final newline
    // through. "text/plain; charset=utf-8" passes, but a quoted parameter value fails, because the
    // quote is not a token character.
    return kMediaType.match(text).hasMatch();
}

QCoro::Task<StorageUploadResult> StorageService::uploadFile(
    StorageUploadFile file, UploadProgress onProgress, std::optional<QString> replaceArtifactId)
{
    const qint64 length = file.length();
    // An empty file is refused before any request is made.
    if (length < 1)
        throw ApiRequestException(u"file_required"_s);
    const QString type = mimeType(file);
    if (!isValidMediaType(type))
        throw FormatException(u"The file's type is not a valid media type"_s);
    // A replacement uses a session whatever its size, since only the reservation body carries
    // replaceArtifactId. A file of exactly kSingleUploadLimit bytes still goes in one request.
    if (replaceArtifactId || length > kSingleUploadLimit) {
        QString replaced = replaceArtifactId.value_or(QString());
        QCoro::Task<StorageUploadResult> session =
            uploadMultipart(file, length, type, std::move(onProgress), std::move(replaced));
        co_return co_await std::move(session);
    }
    // The single request gives no progress in between, so a small first value shows that it has
    // begun.
    report(onProgress, 0.05);
    MultipartForm form;
    form.addFile(file.whole(u"file"_s, file.displayName, type));
    const QString path = u"/api/artifacts/uploads"_s;
    ApiCallOptions options{.data = std::move(form)};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    report(onProgress, 1.0);
    const std::optional<QString> noSession;
    co_return StorageUploadResult::fromAnswer(response.json(), noSession);
}

// The parameters are taken by value so that the coroutine's frame owns them across each
// suspension.
QCoro::Task<StorageUploadResult> StorageService::uploadMultipart(StorageUploadFile file,
                                                                 qint64 length,
                                                                 QString mimeType,
                                                                 UploadProgress onProgress,
                                                                 QString replaceArtifactId)
{
    Json body = Json::object();
    body["filename"] = file.displayName;
    body["mimeType"] = mimeType;
    body["bytes"] = length;
    body["title"] = file.displayName;
    if (!replaceArtifactId.isEmpty())
        body["replaceArtifactId"] = replaceArtifactId;
    const QString path = u"/api/artifacts/upload-sessions"_s;
    ApiCallOptions options{.data = std::move(body)};
    QCoro::Task<HttpResponse> reserve = m_apiClient.post(path, std::move(options));
    const HttpResponse reserved = co_await std::move(reserve);
    // An answer that is not an object becomes an empty one, so that it ends in the reservation
    // error below.
    const Json answer = reserved.json().is_object() ? reserved.json() : Json::object();
    const QString sessionId = stringValue(at(answer, "sessionId"));
    const qint64 partSize = intValue(at(answer, "partSize"));
    // Thrown outside the try block: without an id there is no session to withdraw.
    if (sessionId.isEmpty())
        throw ApiRequestException(u"upload_reservation_failed"_s, std::nullopt, answer);

    // From here on a failure leaves a session behind on the server: withdraw it, then fail
    // with what went wrong, never with the withdrawal's own failure.
    std::exception_ptr failure;
    try {
        // Checked inside the try block because the session already exists and must be withdrawn. A
        // part size of zero would leave sendParts looping for ever, as its offset would not move.
        if (partSize <= 0)
            throw ApiRequestException(u"upload_reservation_failed"_s, std::nullopt, answer);
        QCoro::Task<StorageUploadResult> parts =
            sendParts(file, length, mimeType, onProgress, sessionId, partSize);
        StorageUploadResult result = co_await std::move(parts);
        co_return result;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and the
        // withdrawal waits until the block has ended.
        failure = std::current_exception();
    }
    try {
        QCoro::Task<> cancel = cancelUploadSession(sessionId);
        co_await std::move(cancel);
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

QCoro::Task<StorageUploadResult> StorageService::sendParts(StorageUploadFile file,
                                                           qint64 length,
                                                           QString mimeType,
                                                           UploadProgress onProgress,
                                                           QString sessionId,
                                                           qint64 partSize)
{
    const QString partsPath = sessionPath(sessionId) + u"/parts"_s;
    // The parts carry the last piece of the path as their file name; the display name already went
    // with the reservation.
    const QString partName = file.path.section(u'/', -1);
    qint64 offset = 0;
    int partNumber = 1;
    while (offset < length) {
        // With length 25 and partSize 10 the ranges are 0 to 10, 10 to 20 and 20 to 25, and the
        // progress after them is 0.384, 0.768 and 0.96. Each end is the next offset, and the clamp
        // shortens the last part.
        const qint64 end = std::clamp<qint64>(offset + partSize, 0, length);
        MultipartForm form;
        form.addField(u"partNumber"_s, QString::number(partNumber));
        form.addFile(file.range(u"part"_s, partName, mimeType, offset, end));
        ApiCallOptions options{.data = std::move(form)};
        QCoro::Task<HttpResponse> part = m_apiClient.post(partsPath, std::move(options));
        // Each part is awaited before the next is built, so parts arrive in order and a failure
        // stops the loop at once.
        co_await std::move(part);
        offset = end;
        ++partNumber;
        // The parts fill only 0.96 of the bar; the rest waits for the completing request.
        report(onProgress, double(end) / double(length) * 0.96);
    }
    const QString completePath = sessionPath(sessionId) + u"/complete"_s;
    ApiCallOptions options;
    QCoro::Task<HttpResponse> complete = m_apiClient.post(completePath, std::move(options));
    const HttpResponse completed = co_await std::move(complete);
    report(onProgress, 1.0);
    const std::optional<QString> session = sessionId;
    co_return StorageUploadResult::fromAnswer(completed.json(), session);
}

// A failure here is thrown to the caller; uploadMultipart drops it in favour of the first error.
QCoro::Task<> StorageService::cancelUploadSession(QString sessionId)
{
    const QString path = sessionPath(sessionId);
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.deleteResource(path, std::move(options));
    co_await std::move(request);
}
