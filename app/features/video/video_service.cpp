/*
 * Carries the steps of the product-video workflow to the media API and turns the JSON answers into
 * typed values. The usual path is to build an address under kMedia, fill ApiCallOptions, await the
 * client's request and hand the body to a fromJson, or to requiredId when a job is started.
 * Nothing is kept between calls except the client, so what links the steps travels through the
 * caller: an uploaded image's key goes into the analysis, a created job's id into the matching
 * load call, and the quality gate's report into the merge. Parameters are taken by value because a
 * suspended coroutine can outlive its caller's arguments.
 */
#include "features/video/video_service.h"

#include "features/video/video_json.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"
#include "core/api/media_storage.h"
#include "core/format_exception.h"

#include <chrono>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

const QString kMedia = u"/api/media"_s;
// Applies to the effect template requests alone; the other calls here leave receiveTimeout as
// ApiCallOptions sets it.
constexpr std::chrono::milliseconds kTemplateReceiveTimeout{15'000};

// The answer's non-empty text "id", or a failure with message and the answer as its body.
QString requiredId(const Json &answer, const QString &message)
{
    const std::optional<QString> id = VideoJson::optionalText(VideoJson::find(answer, "id"));
    if (!id)
        throw ApiRequestException(message, std::nullopt, answer);
    return *id;
}

// Tells whether text can stand as a type, subtype or parameter name: at least one character, all
// of them printable ASCII and none a separator. The slash and the equals sign count as separators,
// which parsedMediaType relies on to refuse a second slash.
bool isToken(QStringView text)
{
    static const QString kSeparators = u"()<>@,;:\\\"/[]?={} \t"_s;
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // The bounds drop control characters and the space (up to 32) as well as DEL and
        // everything beyond ASCII (from 127).
        if (c.unicode() <= 32 || c.unicode() >= 127 || kSeparators.contains(c))
            return false;
    }
    return true;
}

// "type/subtype" and "; name=value" parameters, as a part's Content-Type; anything else
// fails before the request is made (the image studio sends it as plain bytes instead).
QString parsedMediaType(const QString &mimeType)
{
    // split gives at least one piece even for an empty text, so first() has something to return;
    // the empty essence then fails the slash test.
    const QStringList pieces = mimeType.split(u';');
    const QString essence = pieces.first().trimmed();
    const qsizetype slash = essence.indexOf(u'/');
    // The test slash > 0 comes first because it guards the slicing: without a slash the index is
    // -1. "image/" fails on its empty subtype, and "a/b/c" fails because the subtype "b/c"
    // contains a separator.
    bool valid = slash > 0 && isToken(QStringView(essence).first(slash)) &&
                 isToken(QStringView(essence).sliced(slash + 1));
    QStringList parameters;
    // Starts at 1 because piece 0 is the essence, and stops at the first bad parameter. A trailing
    // semicolon counts as one: "image/png;" leaves an empty second piece, which has no equals
    // sign.
    for (qsizetype i = 1; valid && i < pieces.size(); ++i) {
        const QString parameter = pieces.at(i).trimmed();
        const qsizetype equals = parameter.indexOf(u'=');
        // The name must be a token and the value must have at least one character, so "=x" and
        // "charset=" are both refused.
        valid = equals > 0 && isToken(QStringView(parameter).first(equals)) &&
                equals + 1 < parameter.size();
        parameters.append(parameter);
    }
    if (!valid)
        throw FormatException(u"Invalid media type: "_s + mimeType);
    // Only the essence is lowered, since a parameter's value may depend on case:
    // "Image/PNG;charset=UTF-8" becomes "image/png; charset=UTF-8".
    return (QStringList{essence.toLower()} + parameters).join(u"; "_s);
}

Json textArray(const QStringList &texts)
{
    // Starting from an explicit array makes an empty list go out as [] and not as null.
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text);
    return list;
}

} // namespace

// Keeps a reference and not a copy, so the client must outlive the service and any call still
// suspended in it.
VideoService::VideoService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<VideoModelCatalog> VideoService::loadCatalog()
{
    const QString path = kMedia + u"/models"_s;
    ApiCallOptions options;
    // The path and the task are locals of the coroutine's frame, so they stay alive while the
    // request is suspended. The options are moved away here and must not be read afterwards.
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return VideoModelCatalog::fromJson(response.json());
}

QCoro::Task<VideoHistoryPage> VideoService::loadHistoryPage(std::optional<QString> cursor)
{
    const QString path = kMedia + u"/video-generations"_s;
    ApiCallOptions options;
    options.queryParameters = Json{{"limit", kHistoryPageSize}};
    // An empty cursor is treated like a missing one, so the parameter is left out and the first
    // page is requested.
    if (cursor && !cursor->isEmpty())
        options.queryParameters["cursor"] = *cursor;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return VideoHistoryPage::fromJson(response.json());
}

// Uses the standard page size and leaves the request itself to the overload with a limit.
QCoro::Task<MediaArtifactPage> VideoService::loadArtifactPage(std::optional<QString> cursor)
{
    QCoro::Task<MediaArtifactPage> page = loadArtifactPage(std::move(cursor), kArtifactPageSize);
    co_return co_await std::move(page);
}

QCoro::Task<MediaArtifactPage> VideoService::loadArtifactPage(std::optional<QString> cursor,
                                                              int limit)
{
    const QString path = kMedia + u"/artifacts"_s;
    ApiCallOptions options;
    // The limit goes out as the caller gave it, without a range check, and artifacts of all
    // sources are always asked for.
    options.queryParameters = Json{{"limit", limit}, {"source", "all"}};
    if (cursor && !cursor->isEmpty())
        options.queryParameters["cursor"] = *cursor;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return MediaArtifactPage::fromJson(response.json());
}

// Passes no id, so the request carries neither templateId nor includePrompt and asks for the whole
// list.
QCoro::Task<QList<VideoEffectTemplate>> VideoService::loadEffectTemplates()
{
    QCoro::Task<QList<VideoEffectTemplate>> templates = requestEffectTemplates(std::nullopt);
    co_return co_await std::move(templates);
}

QCoro::Task<std::optional<QString>> VideoService::loadEffectTemplatePrompt(QString templateId)
{
    // The request gets its own copy of the id, because templateId is needed again after the await
    // to pick the entry.
    const std::optional<QString> id = templateId;
    QCoro::Task<QList<VideoEffectTemplate>> request = requestEffectTemplates(id);
    const QList<VideoEffectTemplate> templates = co_await std::move(request);
    for (const VideoEffectTemplate &effect : templates) {
        // The answer is searched and its first entry not simply taken, so a template with another
        // id never supplies the prompt. A matching template without a prompt ends the search with
        // none.
        if (effect.id == templateId) {
            const std::optional<QString> prompt = effect.prompt;
            co_return prompt;
        }
    }
    co_return std::nullopt;
}

// Serves both the list and the single prompt: an id narrows the request and asks for the prompt
// too, while no id leaves the query untouched.
QCoro::Task<QList<VideoEffectTemplate>>
VideoService::requestEffectTemplates(std::optional<QString> templateId)
{
    const QString path = kMedia + u"/video-effect-templates"_s;
    ApiCallOptions options;
    if (templateId)
        options.queryParameters = Json{{"templateId", *templateId}, {"includePrompt", true}};
    options.receiveTimeout = kTemplateReceiveTimeout;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    QList<VideoEffectTemplate> templates;
    for (const Json &entry : VideoJson::mapList(VideoJson::find(response.json(), "templates"))) {
        VideoEffectTemplate effect = VideoEffectTemplate::fromJson(entry);
        // An entry lacking an id or a name is dropped without failing the rest. For
        // loadEffectTemplatePrompt this means that a nameless template counts as not found.
        if (!effect.id.isEmpty() && !effect.name.isEmpty())
            templates.append(std::move(effect));
    }
    co_return templates;
}

QCoro::Task<UploadedProductImage>
VideoService::uploadProductImage(QByteArray bytes, QString mimeType, QString fileName)
{
    // parsedMediaType runs while the arguments are evaluated, hence before upload is entered. Its
    // exception is stored in this coroutine's task and reaches the caller at the co_await.
    QCoro::Task<Json> upload =
        MediaStorage::upload(m_apiClient, std::move(bytes), parsedMediaType(mimeType), fileName);
    const Json answer = co_await std::move(upload);
    UploadedProductImage uploaded = UploadedProductImage::fromJson(answer);
    // An answer without a key is a failure even though the request went through, because
    // analyzeProduct names the image to the server by that key.
    if (uploaded.key.isEmpty())
        throw ApiRequestException(u"Image upload failed"_s, std::nullopt, answer);
    co_return uploaded;
}

// Sends the key, type and name of an image already uploaded, not its bytes, so uploadProductImage
// has to come first.
QCoro::Task<ProductVideoBriefResult> VideoService::analyzeProduct(UploadedProductImage image,
                                                                  QString locale)
{
    const QString path = kMedia + u"/product-video-brief"_s;
    ApiCallOptions options;
    options.data = Json{{"storageKey", image.key},
                        {"mimeType", image.mimeType},
                        {"name", image.name},
                        {"locale", locale}};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json &answer = response.json();
    const Json *brief = VideoJson::find(answer, "brief");
    // Only the presence of a "brief" object is checked here; fromJson then receives the whole
    // answer, not just that object.
    if (brief == nullptr || !brief->is_object())
        throw ApiRequestException(u"Product analysis failed"_s, std::nullopt, answer);
    co_return ProductVideoBriefResult::fromJson(answer);
}

// Starts one image from one reference picture. The requestId comes from the caller and is sent
// unchanged; the returned id is the one to pass to loadKeyframeGeneration.
QCoro::Task<QString> VideoService::createKeyframeGeneration(ImageModelInfo model,
                                                            QString outputSize,
                                                            QString prompt,
                                                            QString referenceStorageKey,
                                                            QString requestId,
                                                            QString frameLabel)
{
    const QString path = kMedia + u"/generations"_s;
    ApiCallOptions options;
    options.data = Json{{"requestId", requestId},
                        {"model", model.id},
                        {"scenario", "product_reshoot"},
                        {"prompt", prompt},
                        {"references", Json::array({Json{{"storageKey", referenceStorageKey}}})},
                        {"count", 1},
                        {"params", Json{{"output_size", outputSize}}}};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    // The label opens the message: "first" gives "first frame generation failed to start".
    co_return requiredId(response.json(), frameLabel + u" frame generation failed to start"_s);
}

// Image jobs live under another address than video jobs but are read through the same loadStatus,
// so both come back as a VideoGenerationStatus. An id from createGeneration belongs to
// loadGeneration instead.
QCoro::Task<VideoGenerationStatus> VideoService::loadKeyframeGeneration(QString id)
{
    QCoro::Task<VideoGenerationStatus> status =
        loadStatus(kMedia + u"/generations/"_s + encodePathSegment(id));
    co_return co_await std::move(status);
}

QCoro::Task<KeyframeComparison> VideoService::compareKeyframes(QString firstFrameStorageKey,
                                                               QString endFrameStorageKey)
{
    const QString path = kMedia + u"/keyframes/compare"_s;
    ApiCallOptions options;
    options.data = Json{{"firstFrameStorageKey", firstFrameStorageKey},
                        {"endFrameStorageKey", endFrameStorageKey}};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return KeyframeComparison::fromJson(response.json());
}

// The request object builds the whole body itself; this method adds nothing to it and only insists
// on an id in the answer.
QCoro::Task<QString> VideoService::createGeneration(VideoGenerationRequest request)
{
    const QString path = kMedia + u"/video-generations"_s;
    ApiCallOptions options;
    options.data = request.body();
    QCoro::Task<HttpResponse> call = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(call);
    co_return requiredId(response.json(), u"Video generation failed to start"_s);
}

QCoro::Task<VideoGenerationStatus> VideoService::loadGeneration(QString id)
{
    QCoro::Task<VideoGenerationStatus> status =
        loadStatus(kMedia + u"/video-generations/"_s + encodePathSegment(id));
    co_return co_await std::move(status);
}

// Expects a finished path whose id is already encoded. It makes one request and returns whatever
// state the job is in, so waiting for the end means calling again.
QCoro::Task<VideoGenerationStatus> VideoService::loadStatus(QString path)
{
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return VideoGenerationStatus::fromJson(response.json());
}

QCoro::Task<> VideoService::deleteGeneration(QString id)
{
    const QString path = kMedia + u"/video-generations/"_s + encodePathSegment(id);
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.deleteResource(path, std::move(options));
    // The answer is not looked at; a failure shows only as the exception that the await rethrows.
    co_await std::move(request);
}

QCoro::Task<ProductVideoQualityReport> VideoService::runQualityGate(Json directorPlan,
                                                                    qint64 expectedDurationSeconds,
                                                                    QString modelId,
                                                                    QString prompt,
                                                                    VideoGenerationResult result,
                                                                    QString sourceJobId)
{
    // Testing the optional first also protects the dereference in the body below.
    if (!result.storageKey || result.storageKey->isEmpty())
        throw ApiRequestException(u"Generated video has no storage key"_s);
    const QString path = kMedia + u"/product-video-quality"_s;
    ApiCallOptions options;
    options.data = Json{{"storageKey", *result.storageKey},
                        {"sourceJobId", sourceJobId},
                        {"model", modelId},
                        {"prompt", prompt},
                        {"creativeDirectorPlan", directorPlan},
                        {"qualityMode", "preview"},
                        {"expectedDurationSeconds", expectedDurationSeconds}};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return ProductVideoQualityReport::fromJson(response.json());
}

// Sends the videos with the plan's parts, the quality report and the director's plan in one
// request, then accepts the answer only if it yields a usable video.
QCoro::Task<VideoPostProcessResult>
VideoService::applyAdvertisingLayer(Json directorPlan,
                                    QStringList sourceJobIds,
                                    QString modelId,
                                    VideoAdvertisingPlan plan,
                                    QString prompt,
                                    ProductVideoQualityReport qualityReport,
                                    QList<VideoGenerationResult> results)
{
    const QString path = kMedia + u"/video-merge"_s;
    QStringList videoUrls;
    // The addresses keep the order of results, and none is filtered out.
    for (const VideoGenerationResult &result : results)
        videoUrls.append(result.url);
    // Converted once and then read key by key. Indexing a const Json cannot add a missing key, so
    // toJson must supply all six keys read below, even those with nothing in them.
    const Json planJson = plan.toJson();
    ApiCallOptions options;
    options.data = Json{{"videoUrls", textArray(videoUrls)},
                        {"prompt", prompt},
                        {"model", modelId},
                        {"sourceJobIds", textArray(sourceJobIds)},
                        {"subtitles", planJson["subtitles"]},
                        {"textOverlays", planJson["textOverlays"]},
                        {"dubbingCues", planJson["dubbingCues"]},
                        {"dubbingSettings", planJson["dubbingSettings"]},
                        {"targetDurationMs", planJson["targetDurationMs"]},
                        {"durationPolicy", "strict"},
                        {"qualityReport", qualityReport.report},
                        {"overlaySafetyReport", planJson["overlaySafetyReport"]},
                        {"creativeDirectorPlan", directorPlan}};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json &answer = response.json();
    const Json *data = VideoJson::find(answer, "data");
    if (data == nullptr || !data->is_array())
        throw ApiRequestException(u"Video post-production failed"_s, std::nullopt, answer);
    VideoPostProcessResult merged;
    for (const Json &entry : VideoJson::mapList(data)) {
        VideoGenerationResult result = VideoGenerationResult::fromJson(entry);
        // An entry without an address is skipped: three entries of which one has no URL give two
        // results.
        if (!result.url.isEmpty())
            merged.results.append(std::move(result));
    }
    // Keeps the promise of VideoPostProcessResult that there is at least one video; an empty
    // "data" array passes the earlier check and ends here.
    if (merged.results.isEmpty())
        throw ApiRequestException(
            u"Video post-production returned no result"_s, std::nullopt, answer);
    // The report is optional: a missing one, or one that is not an object, leaves audioReport
    // unset and does not spoil the merge.
    if (const Json *audio = VideoJson::find(answer, "audioReport"); audio && audio->is_object())
        merged.audioReport = *audio;
    co_return merged;
}

QCoro::Task<QMap<QString, QString>> VideoService::resolveStorageUrls(QStringList keys)
{
    // Unlike the image studio, a value that is not a text still names its address.
    QCoro::Task<QMap<QString, QString>> resolving = MediaStorage::storageUrls(
        m_apiClient, std::move(keys), MediaStorage::UrlValues::allButNull);
    co_return co_await std::move(resolving);
}

// The callback is moved into the client's call, so whatever it captures must stay valid until the
// task has finished.
QCoro::Task<QString>
VideoService::cachedVideoFile(QString url,
                              std::function<void(qint64 received, qint64 total)> progress)
{
    // The URL is the key: a produced video never changes under its address.
    QCoro::Task<QString> fetch = m_apiClient.cachedMediaFile(url, url, {}, std::move(progress));
    QString path = co_await std::move(fetch);
    co_return path;
}
