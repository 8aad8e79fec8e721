/*
 * Reads a gallery image from the server's JSON and answers what can be done with it. fromJson()
 * rejects nothing itself: a field of the wrong kind does not stop the others from being read, and
 * callers decide which images to keep. canApplyTemplate() and reference() work only on the fields
 * stored here.
 */
#include "features/image/image_artifact.h"

#include "features/image/image_json.h"

namespace ImageStudio {

ImageArtifact ImageArtifact::fromJson(const Json &json)
{
    ImageArtifact artifact;
    artifact.storageKey = ImageJson::text(ImageJson::find(json, "storage_key"));
    artifact.name = ImageJson::text(ImageJson::find(json, "name"));
    artifact.mimeType = ImageJson::text(ImageJson::find(json, "mime_type"));
    artifact.url = ImageJson::text(ImageJson::find(json, "url"));
    artifact.sourceType = ImageJson::text(ImageJson::find(json, "source_type"));
    artifact.canDelete = ImageJson::isTrue(ImageJson::find(json, "can_delete"));
    artifact.thumbnailUrl = ImageJson::optionalText(ImageJson::find(json, "thumbnail_url"));
    artifact.downloadUrl = ImageJson::optionalText(ImageJson::find(json, "download_url"));
    // An empty "model_label" is present: it hides "model".
    artifact.modelLabel =
        ImageJson::optionalText(ImageJson::firstPresent(json, "model_label", "model"));
    artifact.scenario = ImageJson::optionalText(ImageJson::find(json, "scenario"));
    artifact.templateStatus = ImageJson::optionalText(ImageJson::find(json, "template_status"));
    // A template that is not an object is left out, and canApplyTemplate() is then false even if
    // the status says "ready".
    if (const Json *stored = ImageJson::find(json, "generation_template");
        stored && stored->is_object())
        artifact.generationTemplate = ImageGenerationTemplate::fromJson(*stored);
    return artifact;
}

// Both halves are needed, as the status and the template come from separate keys. A missing status
// compares unequal to "ready".
bool ImageArtifact::canApplyTemplate() const
{
    return templateStatus == QStringLiteral("ready") && generationTemplate.has_value();
}

UploadedReferenceImage ImageArtifact::reference() const
{
    // An empty URL becomes no URL, so users of the reference need to test only for presence.
    return {storageKey, mimeType, name, 0, url.isEmpty() ? std::nullopt : std::optional(url)};
}

} // namespace ImageStudio
