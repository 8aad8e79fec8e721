#pragma once

#include "features/video/keyframe_comparison.h"
#include "features/video/media_artifact_page.h"
#include "features/video/product_video_brief_result.h"
#include "features/video/product_video_quality_report.h"
#include "features/video/uploaded_product_image.h"
#include "features/video/video_advertising_plan.h"
#include "features/video/video_effect_template.h"
#include "features/video/video_generation_request.h"
#include "features/video/video_generation_status.h"
#include "features/video/video_history_page.h"
#include "features/video/video_model_catalog.h"
#include "features/video/video_post_process_result.h"

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ApiClient;

// The product-video studio's client of the media API. Created once by the root; pages borrow
// it. It keeps nothing but the client, so any number of calls may run at once; polling and
// the order of the workflow are the page's. Failures are ApiRequestException (or its kinds),
// the client's passed on as they come.
class VideoService
{
public:
    static constexpr int kHistoryPageSize = 6;
    static constexpr int kArtifactPageSize = 24;

    explicit VideoService(ApiClient &apiClient);

    QCoro::Task<VideoStudio::VideoModelCatalog> loadCatalog();
    // Pages of six jobs, newest first; the first page without a cursor.
    QCoro::Task<VideoStudio::VideoHistoryPage> loadHistoryPage(std::optional<QString> cursor);
    QCoro::Task<VideoStudio::MediaArtifactPage> loadArtifactPage(std::optional<QString> cursor);
    QCoro::Task<VideoStudio::MediaArtifactPage> loadArtifactPage(std::optional<QString> cursor,
                                                                 int limit);
    QCoro::Task<QList<VideoStudio::VideoEffectTemplate>> loadEffectTemplates();
    // The template's prompt, or none when the service gives none.
    QCoro::Task<std::optional<QString>> loadEffectTemplatePrompt(QString templateId);
    // Fails with a FormatException, sending nothing, when mimeType is not a media type.
    QCoro::Task<VideoStudio::UploadedProductImage>
    uploadProductImage(QByteArray bytes, QString mimeType, QString fileName);
    // locale: the interface's language code ("en", "zh").
    QCoro::Task<VideoStudio::ProductVideoBriefResult>
    analyzeProduct(VideoStudio::UploadedProductImage image, QString locale);
    // A keyframe image job through the image studio's endpoint; its id. frameLabel ("first",
    // "last") names the frame in the failure.
    QCoro::Task<QString> createKeyframeGeneration(VideoStudio::ImageModelInfo model,
                                                  QString outputSize,
                                                  QString prompt,
                                                  QString referenceStorageKey,
                                                  QString requestId,
                                                  QString frameLabel);
    QCoro::Task<VideoStudio::VideoGenerationStatus> loadKeyframeGeneration(QString id);
    QCoro::Task<VideoStudio::KeyframeComparison> compareKeyframes(QString firstFrameStorageKey,
                                                                  QString endFrameStorageKey);
    // Starts a video job; its id.
    QCoro::Task<QString> createGeneration(VideoStudio::VideoGenerationRequest request);
    QCoro::Task<VideoStudio::VideoGenerationStatus> loadGeneration(QString id);
    QCoro::Task<> deleteGeneration(QString id);
    // A produced video as a local file through the media cache, for the player of local files:
    // fetched once per account scope and URL, with the session only on the API's own origin.
    QCoro::Task<QString>
    cachedVideoFile(QString url, std::function<void(qint64 received, qint64 total)> progress);
    // Fails before any request when the result has no storage key.
    QCoro::Task<VideoStudio::ProductVideoQualityReport>
    runQualityGate(Json directorPlan,
                   qint64 expectedDurationSeconds,
                   QString modelId,
                   QString prompt,
                   VideoStudio::VideoGenerationResult result,
                   QString sourceJobId);
    // The merge: subtitles, overlays and dubbing over the videos.
    QCoro::Task<VideoStudio::VideoPostProcessResult>
    applyAdvertisingLayer(Json directorPlan,
                          QStringList sourceJobIds,
                          QString modelId,
                          VideoStudio::VideoAdvertisingPlan plan,
                          QString prompt,
                          VideoStudio::ProductVideoQualityReport qualityReport,
                          QList<VideoStudio::VideoGenerationResult> results);
    // Storage key to URL; sends nothing for no keys.
    QCoro::Task<QMap<QString, QString>> resolveStorageUrls(QStringList keys);

private:
    QCoro::Task<QList<VideoStudio::VideoEffectTemplate>>
    requestEffectTemplates(std::optional<QString> templateId);
    QCoro::Task<VideoStudio::VideoGenerationStatus> loadStatus(QString path);

    ApiClient &m_apiClient;
};
