/*
 * Turns a pending job into JSON and back. Both directions have to use the same keys, since a key
 * that differs would be read as missing and silently take its default. Nested parts are checked to
 * be objects on the way in, and the free-form ones on the way out as well.
 */
#include "features/video/pending_video_generation.h"

#include "features/video/video_json.h"

namespace VideoStudio {

namespace {

// A present value's text, else the empty text.
QString textOf(const Json &json, std::string_view key)
{
    const Json *value = VideoJson::find(json, key);
    // Null counts as missing here, so it never reaches textForm().
    return value == nullptr || value->is_null() ? QString() : VideoJson::textForm(value);
}

ProductVideoDirectorInput directorInputOf(const Json *json)
{
    // Zero is given explicitly, so the input type's own default duration plays no part when the
    // object is missing.
    if (json == nullptr || !json->is_object())
        return ProductVideoDirectorInput{.durationSeconds = 0};
    return ProductVideoDirectorInput{
        .productName = textOf(*json, "productName"),
        .sellingPoints = textOf(*json, "sellingPoints"),
        .brandStyle = textOf(*json, "brandStyle"),
        .direction = textOf(*json, "direction"),
        .motion = textOf(*json, "motion"),
        .durationSeconds = int(VideoJson::intValue(VideoJson::find(*json, "durationSeconds"))),
        .modelFamily = textOf(*json, "modelFamily")};
}

} // namespace

PendingVideoGeneration PendingVideoGeneration::fromJson(const Json &json)
{
    using namespace VideoJson;
    PendingVideoGeneration pending;
    pending.jobId = textOf(json, "jobId");
    const Json *image = find(json, "image");
    // A missing or mistyped image is replaced by an empty object, so the nested fromJson() always
    // receives an object. The advertising plan below is treated the same way.
    pending.image =
        UploadedProductImage::fromJson(image && image->is_object() ? *image : Json::object());
    pending.modelId = textOf(json, "modelId");
    pending.parameters = mapValue(find(json, "parameters"));
    pending.prompt = textOf(json, "prompt");
    pending.durationSeconds = int(intValue(find(json, "durationSeconds")));
    const Json *locale = find(json, "locale");
    // Unlike the other texts, a missing or null locale becomes "en" rather than empty.
    pending.locale =
        locale == nullptr || locale->is_null() ? QStringLiteral("en") : textForm(locale);
    // Passes the pointer on unchecked because directorInputOf() handles null and non-objects
    // itself.
    pending.directorInput = directorInputOf(find(json, "directorInput"));
    pending.directorPlan = mapValue(find(json, "directorPlan"));
    const Json *plan = find(json, "advertisingPlan");
    pending.advertisingPlan =
        VideoAdvertisingPlan::fromJson(plan && plan->is_object() ? *plan : Json::object());
    return pending;
}

Json PendingVideoGeneration::toJson() const
{
    const Json input{{"productName", directorInput.productName},
                     {"sellingPoints", directorInput.sellingPoints},
                     {"brandStyle", directorInput.brandStyle},
                     {"direction", directorInput.direction},
                     {"motion", directorInput.motion},
                     {"durationSeconds", directorInput.durationSeconds},
                     {"modelFamily", directorInput.modelFamily}};
    // parameters and directorPlan can hold any JSON value, so anything but an object is written as
    // an empty one.
    return Json{{"jobId", jobId},
                {"image", image.toJson()},
                {"modelId", modelId},
                {"parameters", parameters.is_object() ? parameters : Json::object()},
                {"prompt", prompt},
                {"durationSeconds", durationSeconds},
                {"locale", locale},
                {"directorInput", input},
                {"directorPlan", directorPlan.is_object() ? directorPlan : Json::object()},
                {"advertisingPlan", advertisingPlan.toJson()}};
}

} // namespace VideoStudio
