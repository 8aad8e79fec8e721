#include "features/video/video_artifact.h"

#include "features/video/video_json.h"

using namespace Qt::StringLiterals;

namespace VideoStudio {

VideoArtifact VideoArtifact::fromJson(const Json &json)
{
    using namespace VideoJson;
    VideoArtifact artifact;
    artifact.storageKey = text(find(json, "storage_key"));
    artifact.name = text(find(json, "name"));
    artifact.mimeType = text(find(json, "mime_type"));
    artifact.url = text(find(json, "url"));
    artifact.downloadUrl = optionalText(find(json, "download_url"));
    artifact.thumbnailUrl = optionalText(find(json, "thumbnail_url"));
    const QString sourceType = text(find(json, "source_type"));
    const QString source = text(find(json, "source"));
    const bool uploaded =
        sourceType == u"uploaded" || source == u"marketplace_upload" || source == u"manual";
    artifact.source = uploaded ? u"uploaded"_s : u"generated"_s;
    artifact.model = optionalText(firstPresent(json, "model_label", "model"));
    artifact.createdAt = dateValue(find(json, "created_at"));
    return artifact;
}

UploadedProductImage VideoArtifact::productImage() const
{
    return UploadedProductImage{.key = storageKey, .mimeType = mimeType, .name = name, .size = 0};
}

VideoGenerationResult VideoArtifact::result() const
{
    return VideoGenerationResult{
        .url = url,
        .downloadUrl = downloadUrl,
        .storageKey = storageKey.isEmpty() ? std::nullopt : std::optional<QString>(storageKey)};
}

} // namespace VideoStudio
