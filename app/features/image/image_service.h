#pragma once

#include "features/image/image_artifact_page.h"
#include "features/image/image_export_file.h"
#include "features/image/image_generation_request.h"
#include "features/image/image_generation_status.h"
#include "features/image/image_model_info.h"
#include "features/image/material_analysis_status.h"
#include "features/image/uploaded_reference_image.h"

#include "core/json.h"
#include "core/reporting/content_report_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class ApiClient;
class ImageFileCache;

// The image studio's client of the media API under "/api/media". Created once by the root on
// the shared client and image cache; pages borrow it. It keeps no state, so any number of
// calls may run at once. Failures are ApiRequestException (or its kinds).
class ImageService
{
public:
    ImageService(ApiClient &apiClient, ImageFileCache &imageCache);

    ImageFileCache &imageCache() const { return m_imageCache; }

    // The catalogue's image models with an id, in server order.
    QCoro::Task<QList<ImageStudio::ImageModelInfo>> loadModels();
    // One page of the gallery's images, newest first; the first page without a cursor.
    QCoro::Task<ImageStudio::ImageArtifactPage> loadArtifacts(std::optional<QString> cursor);
    // Starts a job; its id.
    QCoro::Task<QString> createGeneration(ImageStudio::ImageGenerationRequest request);
    QCoro::Task<ImageStudio::ImageGenerationStatus> loadGeneration(QString id);
    QCoro::Task<ImageStudio::UploadedReferenceImage>
    uploadReference(QByteArray bytes, QString mimeType, QString name);
    // Starts an analysis of a reference for virtual styling; its id.
    QCoro::Task<QString> createVirtualStylingAnalysis(
        QString locale, QString purpose, ImageStudio::UploadedReferenceImage reference);
    QCoro::Task<ImageStudio::MaterialAnalysisStatus> loadMaterialAnalysis(QString id);
    // Storage key to URL for the keys the service knows; sends nothing for no keys.
    QCoro::Task<QMap<QString, QString>> loadStorageUrls(QStringList keys);
    QCoro::Task<> deleteArtifact(QString storageKey);
    // size: the text "original" or a pixel size as an integer.
    QCoro::Task<ImageStudio::ImageExportFile>
    exportIcon(QString format, Json size, QString storageKey);
    QCoro::Task<>
    reportImage(QString reportId, QString reason, QString details, QString storageKey);
    // The bytes of any image the studio shows: a data URI, an http(s) URL through the image
    // cache, or a path on the service. Fails with "Image download failed" for anything else
    // and for empty bytes.
    QCoro::Task<QByteArray> loadImageBytes(QString url);

private:
    QCoro::Task<QByteArray> cachedImageBytes(QString url);

    ApiClient &m_apiClient;
    ImageFileCache &m_imageCache;
    ContentReportService m_reports;
};
