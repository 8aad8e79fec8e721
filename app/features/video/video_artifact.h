#pragma once

#include "features/video/uploaded_product_image.h"
#include "features/video/video_generation_result.h"

#include "core/json.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace VideoStudio {

// One item of the media library: a generated or uploaded image or video.
struct VideoArtifact
{
    QString storageKey;
    QString name;
    QString mimeType;
    QString url;
    std::optional<QString> downloadUrl;
    std::optional<QString> thumbnailUrl;
    // "uploaded" or "generated".
    QString source;
    std::optional<QString> model;
    std::optional<QDateTime> createdAt;

    static VideoArtifact fromJson(const Json &json);

    bool isImage() const { return mimeType.startsWith(u"image/"); }
    bool isVideo() const { return mimeType.startsWith(u"video/"); }
    // A library image as the product image (its size unknown: 0).
    UploadedProductImage productImage() const;
    // A library video as a job result, so it opens in the preview as one.
    VideoGenerationResult result() const;

    bool operator==(const VideoArtifact &) const = default;
};

} // namespace VideoStudio

// Carried in item models and signals.
Q_DECLARE_METATYPE(VideoStudio::VideoArtifact)
