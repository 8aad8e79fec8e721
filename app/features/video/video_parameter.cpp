/*
 * Reads one model parameter and narrows a duration to the lengths the studio works with. Defaults
 * and enumeration values are kept as raw JSON, so their types survive until productPromoVersion
 * turns durations into integers.
 */
#include "features/video/video_parameter.h"

#include "features/video/video_json.h"

using namespace Qt::StringLiterals;

namespace VideoStudio {

namespace {

std::optional<qint64> wholeNumber(const Json &value)
{
    const std::optional<Json> number = VideoJson::numberValue(&value);
    return number ? VideoJson::truncatedInteger(*number) : std::nullopt;
}

} // namespace

VideoParameter VideoParameter::fromJson(const Json &json)
{
    VideoParameter parameter;
    parameter.name = VideoJson::text(VideoJson::find(json, "name"));
    parameter.type = VideoJson::text(VideoJson::find(json, "type"));
    parameter.label = VideoJson::optionalText(VideoJson::find(json, "label"));
    parameter.required = VideoJson::isTrue(VideoJson::find(json, "required"));
    // A null default counts as none, which lets defaultParameterValues move on to the enumeration.
    if (const Json *value = VideoJson::find(json, "default"); value != nullptr && !value->is_null())
        parameter.defaultValue = *value;
    if (const Json *values = VideoJson::find(json, "enum"); values != nullptr && values->is_array())
        parameter.enumValues = QList<Json>(values->begin(), values->end());
    return parameter;
}

VideoParameter VideoParameter::productPromoVersion() const
{
    if (name != u"duration" || enumValues.isEmpty())
        return *this;
    QList<Json> kept;
    for (const Json &value : enumValues) {
        // Values are converted before the comparison, so "5", 8 and 10.7 leave 5 and 10.
        const std::optional<qint64> seconds = wholeNumber(value);
        if (seconds && (*seconds == 5 || *seconds == 10 || *seconds == 15))
            kept.append(Json(*seconds));
    }
    // With none of the three lengths on offer the parameter stays as it is, rather than losing all
    // its choices.
    if (kept.isEmpty())
        return *this;
    VideoParameter promo = *this;
    promo.enumValues = kept;
    const std::optional<qint64> oldDefault =
        defaultValue ? wholeNumber(*defaultValue) : std::nullopt;
    // The old default survives only if it is still offered: 5 and 10 with default 8 start at 5.
    promo.defaultValue =
        oldDefault && kept.contains(Json(*oldDefault)) ? Json(*oldDefault) : kept.first();
    return promo;
}

} // namespace VideoStudio
