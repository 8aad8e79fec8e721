/*
 * Builds the image record from the service's JSON, asking for the key, the type and the size under
 * two field names each, and makes copies that differ only in their URL.
 */
#include "features/image/uploaded_reference_image.h"

#include "features/image/image_json.h"

namespace ImageStudio {

UploadedReferenceImage UploadedReferenceImage::fromJson(const Json &json)
{
    UploadedReferenceImage image;
    image.storageKey = ImageJson::text(ImageJson::firstPresent(json, "key", "storage_key"));
    image.mimeType = ImageJson::text(ImageJson::firstPresent(json, "mimeType", "mime_type"));
    image.name = ImageJson::text(ImageJson::find(json, "name"));
    image.size = ImageJson::intValue(ImageJson::firstPresent(json, "size", "bytes"));
    image.url = ImageJson::optionalText(ImageJson::find(json, "url"));
    return image;
}

UploadedReferenceImage UploadedReferenceImage::copyWith(std::optional<QString> newUrl) const
{
    UploadedReferenceImage copy = *this;
    // The URL is replaced even when newUrl is empty, so passing nullopt clears it.
    copy.url = std::move(newUrl);
    return copy;
}

} // namespace ImageStudio
