/*
 * Sends the studio's reads, writes, uploads and downloads through the shared API client. A call
 * below "/api/studio/" turns its segments into a path, fills the options, waits for the answer and
 * hands back its data, while the media library calls use fixed paths. Studio writes and uploads
 * draw one operation id before the request is made. JSON answers pass through one check for a
 * missing body, and downloads have their own check for empty bytes.
 */
#include "features/studio/shared/studio_workflow_service.h"

#include "features/studio/shared/studio_media_type.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"

using namespace Qt::StringLiterals;

namespace {

// The answer's data; an answer without a body is not one the studio can use.
Json requiredData(const HttpResponse &response)
{
    const Json &data = response.json();
    if (data.is_null())
        throw ApiRequestException(u"studio_response_invalid"_s);
    return data;
}

QString fieldText(const Json &value)
{
    // A string goes out bare and anything else as its JSON text: "a" becomes a without quotes, 3
    // becomes "3", true becomes "true" and null becomes "null".
    return value.is_string() ? JsonRead::toString(value) : QString::fromStdString(value.dump());
}

MultipartForm::File
filePart(const QByteArray &bytes, const QString &fileName, const QString &contentType)
{
    // The content type is parsed and written out again, so the part carries the parser's form of
    // it and a text that doesn't parse throws here.
    return {.field = u"file"_s,
            .fileName = fileName,
            .contentType = StudioMediaType::parse(contentType).toString(),
            .bytes = bytes};
}

QCoro::Task<HttpResponse>
sendWrite(ApiClient &client, StudioWriteMethod method, const QString &path, ApiCallOptions options)
{
    // Only the three other verbs return inside the switch; post breaks out to the last line, which
    // also gives the function a return on every path.
    switch (method) {
    case StudioWriteMethod::put:
        return client.put(path, std::move(options));
    case StudioWriteMethod::patch:
        return client.patch(path, std::move(options));
    case StudioWriteMethod::deleteResource:
        // The body goes along, "{}" when the caller's is empty.
        return client.deleteResource(path, std::move(options));
    case StudioWriteMethod::post:
        break;
    }
    return client.post(path, std::move(options));
}

} // namespace

// The client is held by reference, so it must outlive the service.
StudioWorkflowService::StudioWorkflowService(ApiClient &apiClient, StudioKeySource keys)
    : m_apiClient(apiClient), m_keys(std::move(keys))
{}

QString StudioWorkflowService::resourcePath(const QStringList &segments)
{
    // Segments are encoded before they are joined, so the slashes added by the join are the ones
    // that divide the path. {"projects", "42"} gives "/api/studio/projects/42", and an empty list
    // gives the bare prefix.
    QStringList encoded;
    encoded.reserve(segments.size());
    for (const QString &segment : segments)
        encoded.append(encodePathSegment(segment));
    return u"/api/studio/"_s + encoded.join(u'/');
}

QCoro::Task<Json> StudioWorkflowService::loadStudioResource(QStringList segments)
{
    return loadStudioResource(std::move(segments), Json::object());
}

QCoro::Task<Json> StudioWorkflowService::loadStudioResource(QStringList segments, Json query)
{
    ApiCallOptions options;
    // A query that is not an object, such as null or an array, is dropped without an error and the
    // request goes out with no parameters.
    options.queryParameters = query.is_object() ? std::move(query) : Json::object();
    QCoro::Task<HttpResponse> request = m_apiClient.get(resourcePath(segments), std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return requiredData(response);
}

QCoro::Task<Json> StudioWorkflowService::writeStudioResource(QStringList segments, Json body)
{
    return writeStudioResource(std::move(segments), std::move(body), StudioWriteMethod::post);
}

QCoro::Task<Json> StudioWorkflowService::writeStudioResource(QStringList segments,
                                                             Json body,
                                                             StudioWriteMethod method)
{
    // Drawn once per call, so the header and a generation command's body hold the same id. Calling
    // again draws another id, and so does not count as a repeat of the first write.
    const QString operationId = m_keys.operationId();
    const QString path = resourcePath(segments);
    // A body that is not an object is replaced by an empty one, which also lets the key be added
    // below.
    Json copy = body.is_object() ? std::move(body) : Json::object();
    // The last segment alone names the command: {"projects", "42", "generate-story"} gets the body
    // key, {"generate-story", "42"} does not. With no segments the command stays empty, because
    // constLast() must not be called on an empty list.
    const QString command = segments.isEmpty() ? QString() : segments.constLast();
    // Set after the copy, so an "idempotencyKey" from the caller is overwritten.
    if (command == u"generate-storyboard" || command == u"generate-story")
        copy["idempotencyKey"] = operationId;
    ApiCallOptions options;
    options.data = std::move(copy);
    options.headers = HttpHeaders{{u"idempotency-key"_s, operationId}};
    QCoro::Task<HttpResponse> request = sendWrite(m_apiClient, method, path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return requiredData(response);
}

QCoro::Task<Json> StudioWorkflowService::uploadStudioFile(
    QStringList segments, QByteArray bytes, Json fields, QString fileName, QString contentType)
{
    const QString operationId = m_keys.operationId();
    const QString path = resourcePath(segments);
    // Parsed before anything goes out: a bad type fails the call unsent.
    MultipartForm::File file = filePart(bytes, fileName, contentType);
    MultipartForm form;
    if (fields.is_object()) {
        for (const auto &[name, value] : fields.items()) {
            // The file part takes the place of a field of its name.
            if (name != "file")
                form.addField(QString::fromStdString(name), fieldText(value));
        }
    }
    // The file is added after the fields, so it comes last in the form.
    form.addFile(std::move(file));
    ApiCallOptions options;
    options.data = std::move(form);
    options.headers = HttpHeaders{{u"idempotency-key"_s, operationId}};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return requiredData(response);
}

QCoro::Task<QByteArray> StudioWorkflowService::downloadStudioFile(QStringList segments)
{
    return downloadStudioFile(std::move(segments), Json::object());
}

QCoro::Task<QByteArray> StudioWorkflowService::downloadStudioFile(QStringList segments, Json query)
{
    Json parameters = query.is_object() ? std::move(query) : Json::object();
    QCoro::Task<HttpResponse> request =
        m_apiClient.getBytes(resourcePath(segments), std::move(parameters));
    const HttpResponse response = co_await std::move(request);
    QByteArray bytes = response.bytes();
    // Only emptiness is tested; any other body is returned as received, whatever its type.
    if (bytes.isEmpty())
        throw ApiRequestException(u"studio_download_failed"_s);
    co_return bytes;
}

QCoro::Task<Json> StudioWorkflowService::loadMediaLibrary(std::optional<QString> cursor)
{
    // Asks for at most 24 images from all sources. Without a cursor the parameter is left out
    // altogether.
    ApiCallOptions options;
    options.queryParameters["kind"] = "image";
    options.queryParameters["source"] = "all";
    options.queryParameters["limit"] = 24;
    if (cursor)
        options.queryParameters["cursor"] = *cursor;
    QCoro::Task<HttpResponse> request =
        m_apiClient.get(u"/api/media/artifacts"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return requiredData(response);
}

QCoro::Task<Json>
StudioWorkflowService::uploadMediaImage(QByteArray bytes, QString fileName, QString contentType)
{
    MultipartForm form;
    // Built before the request is made, so a content type that doesn't parse fails the call with
    // nothing sent.
    form.addFile(filePart(bytes, fileName, contentType));
    ApiCallOptions options;
    options.data = std::move(form);
    QCoro::Task<HttpResponse> request =
        m_apiClient.post(u"/api/media/uploads"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return requiredData(response);
}
