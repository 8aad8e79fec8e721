/*
 * Reads one generated image, accepting either a link or inline Base64 and either spelling of the
 * other keys. Callers see a single url field and need not know which form arrived.
 */
#include "features/image/image_generation_result.h"

#include "features/image/image_json.h"

using namespace Qt::StringLiterals;

namespace ImageStudio {

ImageGenerationResult ImageGenerationResult::fromJson(const Json &json)
{
    ImageGenerationResult result;
    // A link wins over inline data when both are sent. The Base64 text is only prefixed here, not
    // checked.
    if (const std::optional<QString> url = ImageJson::optionalText(ImageJson::find(json, "url")))
        result.url = *url;
    else if (const std::optional<QString> inline_ =
                 ImageJson::optionalText(ImageJson::find(json, "b64_json")))
        result.url = u"data:image/png;base64,"_s + *inline_;
    // The first spelling found is used, so a present "thumbnailUrl" hides "thumbnail_url".
    result.thumbnailUrl =
        ImageJson::optionalText(ImageJson::firstPresent(json, "thumbnailUrl", "thumbnail_url"));
    result.storageKey =
        ImageJson::optionalText(ImageJson::firstPresent(json, "storageKey", "storage_key"));
    return result;
}

} // namespace ImageStudio
