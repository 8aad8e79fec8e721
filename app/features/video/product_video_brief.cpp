/*
 * Carries a product brief between its JSON form and its typed record. Reading looks each key up by
 * itself and passes the outcome through the VideoJson helpers; writing builds one object under the
 * same keys. Lists go through two templates, one per direction, which leave an entry's own keys to
 * its record type. A key renamed on one side alone would lose that field in a round trip.
 */
#include "features/video/product_video_brief.h"

#include "features/video/video_json.h"

namespace VideoStudio {

namespace {

// Record needs a static fromJson taking one entry. The caller has to name the type, since the
// arguments do not tell it.
template <typename Record> QList<Record> records(const Json &json, std::string_view key)
{
    QList<Record> list;
    for (const Json &entry : VideoJson::mapList(VideoJson::find(json, key)))
        list.append(Record::fromJson(entry));
    return list;
}

template <typename Record> Json array(const QList<Record> &list)
{
    // Starts as an array because a default-made Json is null: an empty list is written as [].
    Json json = Json::array();
    for (const Record &record : list)
        json.push_back(record.toJson());
    return json;
}

} // namespace

ProductVideoBrief ProductVideoBrief::fromJson(const Json &json)
{
    using namespace VideoJson;
    ProductVideoBrief brief;
    brief.locale = text(find(json, "locale"));
    brief.productName = text(find(json, "productName"));
    brief.promptProductName = text(find(json, "promptProductName"));
    brief.summary = text(find(json, "summary"));
    brief.promptSummary = text(find(json, "promptSummary"));
    brief.productNameSuggestions = records<ProductVideoSuggestion>(json, "productNameSuggestions");
    brief.sellingPointSuggestions =
        records<ProductVideoSuggestion>(json, "sellingPointSuggestions");
    brief.brandStyleSuggestions = records<ProductVideoSuggestion>(json, "brandStyleSuggestions");
    brief.videoDirectionSuggestions =
        records<ProductVideoSuggestion>(json, "videoDirectionSuggestions");
    brief.colorPalettes = records<ProductVideoOption>(json, "colorPalettes");
    brief.targetAudiences = records<ProductVideoOption>(json, "targetAudiences");
    brief.environments = records<ProductVideoOption>(json, "environments");
    brief.adConcepts = records<ProductVideoOption>(json, "adConcepts");
    return brief;
}

Json ProductVideoBrief::toJson() const
{
    // Each inner pair opens with a string key, which is what makes this an object; an entry of
    // another shape would turn the whole into an array.
    return Json{{"locale", locale},
                {"productName", productName},
                {"promptProductName", promptProductName},
                {"summary", summary},
                {"promptSummary", promptSummary},
                {"productNameSuggestions", array(productNameSuggestions)},
                {"sellingPointSuggestions", array(sellingPointSuggestions)},
                {"brandStyleSuggestions", array(brandStyleSuggestions)},
                {"videoDirectionSuggestions", array(videoDirectionSuggestions)},
                {"colorPalettes", array(colorPalettes)},
                {"targetAudiences", array(targetAudiences)},
                {"environments", array(environments)},
                {"adConcepts", array(adConcepts)}};
}

} // namespace VideoStudio
