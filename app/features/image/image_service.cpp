/*
 * Talks to the media API: a method builds a path with its query or body, awaits the shared client
 * and turns the answer into a record, an id or bytes. Longer work is split in two:
 * createGeneration and createVirtualStylingAnalysis return an id, and loadGeneration and
 * loadMaterialAnalysis read the status under it. uploadReference yields the storage key by which
 * an analysis names its image. An answer without the id, key or bytes a method needs becomes an
 * ApiRequestException, even though the request itself succeeded.
 */
#include "features/image/image_service.h"

#include "features/image/image_json.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"
#include "core/api/media_storage.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_target.h"

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

const QString kMedia = u"/api/media"_s;

// Reads the answer's non-empty text "id", or fails with message and the answer as payload.
QString requiredId(const Json &answer, const QString &message)
{
    const std::optional<QString> id = ImageJson::optionalText(ImageJson::find(answer, "id"));
    if (!id)
        throw ApiRequestException(message, std::nullopt, answer);
    return *id;
}

// As a form encodes it: a space as "+", every reserved character (the slash too) escaped.
QString formEncoded(const QString &value)
{
    // The space is exempt from escaping and then swapped for "+". A real plus has become %2B by
    // that time, so the two stay distinct: "a b+c/d" becomes "a+b%2Bc%2Fd".
    return QString::fromLatin1(QUrl::toPercentEncoding(value, " ").replace(' ', '+'));
}

// A part's media type: "type/subtype" and its parameters as given; anything else is sent as
// plain bytes. The video studio refuses such a type instead.
QString partContentType(const QString &mimeType)
{
    const QString trimmed = mimeType.trimmed();
    // Parameters are cut off for the check only: "image/png; q=1" is judged as "image/png" but
    // returned whole.
    const QString essence = trimmed.section(u';', 0, 0).trimmed();
    const qsizetype slash = essence.indexOf(u'/');
    // Catches a missing slash (index -1), an empty type as in "/png", an empty subtype as in
    // "image/", a second slash and inner spaces.
    if (slash <= 0 || slash == essence.size() - 1 || essence.count(u'/') != 1 ||
        essence.contains(u' '))
        return u"application/octet-stream"_s;
    return trimmed;
}

} // namespace

// The client and the cache are held by reference, not owned, so both must outlive the service.
// Reports go out on the same client.
ImageService::ImageService(ApiClient &apiClient, ImageFileCache &imageCache)
    : m_apiClient(apiClient), m_imageCache(imageCache), m_reports(apiClient)
{}

// The coroutines of this class take their arguments by value, because the copy in the coroutine's
// frame survives a suspension while a caller's temporary might not. Keep it so when adding
// parameters.
QCoro::Task<QList<ImageModelInfo>> ImageService::loadModels()
{
    const QString path = kMedia + u"/models"_s;
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    // The list sits under "models" and then "image"; if either level is missing, the result is an
    // empty list rather than an error.
    const Json *models = ImageJson::find(response.json(), "models");
    QList<ImageModelInfo> result;
    for (const Json &entry :
         ImageJson::mapList(models ? ImageJson::find(*models, "image") : nullptr)) {
        ImageModelInfo model = ImageModelInfo::fromJson(entry);
        if (!model.id.isEmpty())
            result.append(std::move(model));
    }
    co_return result;
}

QCoro::Task<ImageArtifactPage> ImageService::loadArtifacts(std::optional<QString> cursor)
{
    const QString path = kMedia + u"/artifacts"_s;
    ApiCallOptions options;
    options.queryParameters = Json{{"limit", 24}, {"source", "all"}, {"kind", "image"}};
    // An empty cursor counts as none, so the first page is requested instead of a blank cursor
    // being sent.
    if (cursor && !cursor->isEmpty())
        options.queryParameters["cursor"] = *cursor;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return ImageArtifactPage::fromJson(response.json());
}

QCoro::Task<QString> ImageService::createGeneration(ImageGenerationRequest request)
{
    const QString path = kMedia + u"/generations"_s;
    ApiCallOptions options;
    options.data = request.body();
    QCoro::Task<HttpResponse> call = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(call);
    // An answer without an id is a failure, since loadGeneration would have nothing to ask for.
    co_return requiredId(response.json(), u"Image generation failed to start"_s);
}

QCoro::Task<ImageGenerationStatus> ImageService::loadGeneration(QString id)
{
    // The id is encoded so that reserved characters in it stay within this one path segment.
    const QString path = kMedia + u"/generations/"_s + encodePathSegment(id);
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return ImageGenerationStatus::fromJson(response.json());
}

QCoro::Task<UploadedReferenceImage>
ImageService::uploadReference(QByteArray bytes, QString mimeType, QString name)
{
    QCoro::Task<Json> upload =
        MediaStorage::upload(m_apiClient, std::move(bytes), partContentType(mimeType), name);
    const Json answer = co_await std::move(upload);
    UploadedReferenceImage uploaded = UploadedReferenceImage::fromJson(answer);
    // Later calls refer to the image by its key alone, so a record without one is useless; the
    // exception carries the answer as its payload.
    if (uploaded.storageKey.isEmpty())
        throw ApiRequestException(u"Image upload failed"_s, std::nullopt, answer);
    co_return uploaded;
}

QCoro::Task<QString> ImageService::createVirtualStylingAnalysis(QString locale,
                                                                QString purpose,
                                                                UploadedReferenceImage reference)
{
    const QString path = kMedia + u"/analyze"_s;
    ApiCallOptions options;
    // Json::array is spelled out so that the single material is sent as a list of one. The key is
    // "storageKey" here and in exportIcon, but "storage_key" in deleteArtifact and reportImage;
    // the spellings belong to the requests and must not be unified.
    options.data = Json{{"purpose", purpose},
                        {"locale", locale},
                        {"materials",
                         Json::array({Json{{"type", "image"},
                                           {"storageKey", reference.storageKey},
                                           {"mimeType", reference.mimeType},
                                           {"name", reference.name}}})}};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return requiredId(response.json(), u"Image analysis failed to start"_s);
}

QCoro::Task<MaterialAnalysisStatus> ImageService::loadMaterialAnalysis(QString id)
{
    const QString path = kMedia + u"/analyze/"_s + encodePathSegment(id);
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return MaterialAnalysisStatus::fromJson(response.json());
}

QCoro::Task<QMap<QString, QString>> ImageService::loadStorageUrls(QStringList keys)
{
    QCoro::Task<QMap<QString, QString>> lookup =
        MediaStorage::storageUrls(m_apiClient, std::move(keys), MediaStorage::UrlValues::textsOnly);
    co_return co_await std::move(lookup);
}

QCoro::Task<> ImageService::deleteArtifact(QString storageKey)
{
    // Encoded here: the client's query parameters would send a space as %20, and the service
    // reads this one as a form value.
    const QString path = kMedia + u"/artifacts?storage_key="_s + formEncoded(storageKey);
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.deleteResource(path, std::move(options));
    // The answer is not read: finishing without an exception is the only sign of success.
    co_await std::move(request);
}

QCoro::Task<ImageExportFile> ImageService::exportIcon(QString format, Json size, QString storageKey)
{
    const QString path = kMedia + u"/icon-exports"_s;
    // The size keeps the JSON kind the caller gave it, so 512 goes out as a number and "original"
    // as a text. The format is copied, not moved, because fromAnswer needs it after the call.
    Json body = Json{{"storageKey", storageKey}, {"format", format}, {"size", std::move(size)}};
    QCoro::Task<HttpResponse> request = m_apiClient.postBytes(path, std::move(body));
    const HttpResponse response = co_await std::move(request);
    QByteArray bytes = response.bytes();
    // The answer is the file itself rather than JSON, so there is no id or key to check, and an
    // empty body is what counts as failure.
    if (bytes.isEmpty())
        throw ApiRequestException(u"Icon export failed"_s);
    co_return ImageExportFile::fromAnswer(std::move(bytes), response.headers, format);
}

QCoro::Task<>
ImageService::reportImage(QString reportId, QString reason, QString details, QString storageKey)
{
    // The storage key goes in twice, once inside the reported content and once in the list of
    // keys, so it is copied both times.
    ContentReportTarget target{.surface = u"image_result"_s,
                               .reference = u"image_generation"_s,
                               .content = Json{{"storage_key", storageKey}},
                               .storageKeys = {storageKey},
                               .extraVisibilityKeys = {}};
    // The report's id comes from the caller and is passed on unchanged, so a caller that repeats a
    // report decides whether it keeps the same id.
    QCoro::Task<> submit = m_reports.submit(
        std::move(target), std::move(reportId), std::move(reason), std::move(details));
    co_await std::move(submit);
}
