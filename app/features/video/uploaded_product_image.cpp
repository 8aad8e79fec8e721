#include "features/video/uploaded_product_image.h"

#include "features/video/video_json.h"

namespace VideoStudio {

UploadedProductImage UploadedProductImage::fromJson(const Json &json)
{
    using namespace VideoJson;
    return UploadedProductImage{.key = text(find(json, "key")),
                                .mimeType = text(find(json, "mimeType")),
                                .name = text(find(json, "name")),
                                .size = intValue(find(json, "size"))};
}

Json UploadedProductImage::toJson() const
{
    return Json{{"key", key}, {"mimeType", mimeType}, {"name", name}, {"size", size}};
}

} // namespace VideoStudio
