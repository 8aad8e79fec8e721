/*
 * Reads one video model of the catalogue and works out from its parameters and media inputs
 * whether the studio can use it, which settings the user sees and where the images go. The rules
 * work on the lists and flags that fromJson fills. The primary image input is central:
 * supportsProductPromo demands one and imageSlots fills it first. Durations pass through
 * productPromoVersion both in that test and in visibleParameters, from which
 * defaultParameterValues takes its starting values.
 */
#include "features/video/video_model_info.h"

#include "features/video/video_json.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace VideoStudio {

namespace {

// The primary image input's names, most wanted first; any other name ranks after them all.
const QStringList kPrimaryImageNames = {
    u"first_frame"_s,
    u"image"_s,
    u"input_image"_s,
    u"image_url"_s,
    u"first_frame_url"_s,
    u"start_frame"_s,
    u"reference_images"_s,
    u"images"_s,
    u"__studio_reference_images"_s,
};
// Used as a filter only, so unlike the primary names their order does not matter.
const QStringList kEndImageNames = {u"last_frame"_s, u"last_frame_url"_s, u"last_frame_image"_s};
const QStringList kAspectNames = {u"aspect_ratio"_s, u"aspectRatio"_s, u"ratio"_s, u"aspect"_s};
const QStringList kVerticalCandidates = {u"9:16"_s, u"1080x1920"_s, u"720x1280"_s, u"vertical"_s};

qsizetype primaryRank(const QString &name)
{
    // There are nine listed names, so an unknown one gets 9, just behind the last index of 8. It
    // stays usable but loses to a listed name.
    const qsizetype index = kPrimaryImageNames.indexOf(name);
    return index < 0 ? kPrimaryImageNames.size() : index;
}

bool supportsNativeAudioOf(const Json &json, const QString &id, const QList<VideoParameter> &list)
{
    // A boolean "generate_audio" parameter settles the question for any provider; the capability
    // flag and the two ids count only for the provider named below.
    const bool booleanAudio = std::ranges::any_of(list, [](const VideoParameter &parameter) {
        return parameter.name == u"generate_audio" && parameter.type == u"boolean";
    });
    if (booleanAudio)
        return true;
    if (VideoJson::text(VideoJson::find(json, "provider")) != u"OpenRouter")
        return false;
    const Json audio = VideoJson::mapValue(VideoJson::find(json, "studio_audio_capabilities"));
    return VideoJson::isTrue(VideoJson::find(audio, "nativeAudioVideo")) || id == u"seedance-2.0" ||
           id == u"seedance-2.0-fast";
}

std::optional<Json> verticalValue(const VideoParameter &parameter)
{
    if (!kAspectNames.contains(parameter.name))
        return std::nullopt;
    // The candidates form the outer loop, so their order beats the order in which the model lists
    // its values. The match ignores case but returns the model's own spelling, so "Vertical" keeps
    // its capital.
    for (const QString &candidate : kVerticalCandidates) {
        for (const Json &value : parameter.enumValues) {
            if (VideoJson::textForm(&value).compare(candidate, Qt::CaseInsensitive) == 0)
                return value;
        }
    }
    return std::nullopt;
}

Json slotValue(const StudioMediaParameter &input, const QString &key)
{
    // An input for several images gets a list even for one key: "a" becomes ["a"].
    return input.acceptsMultiple() ? Json::array({key}) : Json(key);
}

} // namespace

VideoModelInfo VideoModelInfo::fromJson(const Json &json)
{
    VideoModelInfo model;
    model.id = VideoJson::text(VideoJson::find(json, "id"));
    // The id stands in for a missing label, so it has to be read first.
    model.label = VideoJson::optionalText(VideoJson::find(json, "label")).value_or(model.id);
    for (const Json &entry : VideoJson::mapList(VideoJson::find(json, "parameters"))) {
        VideoParameter parameter = VideoParameter::fromJson(entry);
        if (!parameter.name.isEmpty())
            model.parameters.append(std::move(parameter));
    }
    const Json schema = VideoJson::mapValue(VideoJson::find(json, "studio_schema"));
    for (const Json &entry : VideoJson::mapList(VideoJson::find(schema, "mediaParams"))) {
        StudioMediaParameter input = StudioMediaParameter::fromJson(entry);
        if (!input.name.isEmpty() && !input.media.isEmpty())
            model.mediaParameters.append(std::move(input));
    }
    model.advancedConditionalModel =
        VideoJson::isTrue(VideoJson::find(schema, "advancedConditionalModel"));
    const Json capability =
        VideoJson::mapValue(VideoJson::find(json, "studio_video_image_capability"));
    const Json *accepts = VideoJson::find(capability, "acceptsImages");
    // Only an explicit false turns images off; a missing key, a null or the text "false" leaves
    // them allowed.
    model.acceptsImages = !(accepts != nullptr && accepts->is_boolean() && !accepts->get<bool>());
    model.isDefault = VideoJson::isTrue(VideoJson::find(json, "is_default"));
    // Has to come after the id and the parameters, since both feed the decision.
    model.supportsNativeAudio = supportsNativeAudioOf(json, model.id, model.parameters);
    return model;
}

bool VideoModelInfo::supportsProductPromo() const
{
    if (advancedConditionalModel || !acceptsImages)
        return false;
    // imageSlots fills image inputs only, so a required video input would stay empty.
    const bool requiresVideo = std::ranges::any_of(mediaParameters, [](const auto &input) {
        return input.media == u"video" && input.required;
    });
    if (requiresVideo || !primaryImageParameter())
        return false;
    const auto duration = std::ranges::find_if(
        parameters, [](const VideoParameter &parameter) { return parameter.name == u"duration"; });
    if (duration == parameters.cend())
        return false;
    const QList<Json> offered = duration->productPromoVersion().enumValues;
    // All three lengths must be on offer: 4, 5, 10 and 15 passes, 5 and 10 alone does not. A
    // duration without enumeration values fails too.
    return std::ranges::all_of(QList<qint64>{5, 10, 15}, [&offered](qint64 seconds) {
        return std::ranges::any_of(offered, [seconds](const Json &value) {
            return VideoJson::truncatedInteger(value) == seconds;
        });
    });
}

std::optional<StudioMediaParameter> VideoModelInfo::primaryImageParameter() const
{
    QList<StudioMediaParameter> images;
    for (const StudioMediaParameter &input : mediaParameters) {
        if (input.media == u"image")
            images.append(input);
    }
    // Being required outweighs the name: a required "images" beats an optional "first_frame". The
    // stable sort keeps inputs of equal rank in schema order.
    std::ranges::stable_sort(images, [](const auto &left, const auto &right) {
        if (left.required != right.required)
            return left.required;
        return primaryRank(left.name) < primaryRank(right.name);
    });
    if (images.isEmpty())
        return std::nullopt;
    return images.first();
}

// The first match in schema order wins. It can be the primary input as well, when "last_frame" is
// the model's only image input, which is why imageSlots compares the names.
std::optional<StudioMediaParameter> VideoModelInfo::endImageParameter() const
{
    for (const StudioMediaParameter &input : mediaParameters) {
        if (input.media == u"image" && kEndImageNames.contains(input.name))
            return input;
    }
    return std::nullopt;
}

QList<VideoParameter> VideoModelInfo::visibleParameters() const
{
    QList<VideoParameter> visible;
    for (const VideoParameter &parameter : parameters) {
        const bool isMediaInput =
            std::ranges::any_of(mediaParameters, [&parameter](const auto &input) {
                return input.name == parameter.name;
            });
        if (parameter.name == u"prompt" || parameter.type == u"array" || isMediaInput)
            continue;
        // Narrowing the durations here means that defaultParameterValues also starts from the
        // narrowed list.
        visible.append(parameter.productPromoVersion());
    }
    return visible;
}

Json VideoModelInfo::defaultParameterValues() const
{
    Json values = Json::object();
    for (const VideoParameter &parameter : visibleParameters()) {
        const std::string name = parameter.name.toStdString();
        // A format with the default "16:9" that also offers "9:16" starts at "9:16". A parameter
        // with no vertical value, default or enumeration gets no entry at all.
        if (const std::optional<Json> vertical = verticalValue(parameter))
            values[name] = *vertical;
        else if (parameter.defaultValue)
            values[name] = *parameter.defaultValue;
        else if (!parameter.enumValues.isEmpty())
            values[name] = parameter.enumValues.first();
    }
    return values;
}

Json VideoModelInfo::imageSlots(const QString &primaryKey,
                                const std::optional<QString> &endKey) const
{
    // An empty end key counts as none, so the steps below need only one test.
    const std::optional<QString> end = endKey && !endKey->isEmpty() ? endKey : std::nullopt;
    const std::optional<StudioMediaParameter> primary = primaryImageParameter();
    const std::optional<StudioMediaParameter> endInput = endImageParameter();
    Json slots = Json::object();
    if (primary) {
        Json value = Json(primaryKey);
        // A list input takes both frames, product image first, without repeating a key: "a" and
        // "b" give ["a","b"], "a" and "a" give ["a"].
        if (primary->acceptsMultiple()) {
            value = Json::array({primaryKey});
            if (end && *end != primaryKey)
                value.push_back(*end);
        }
        slots[primary->name.toStdString()] = std::move(value);
    }
    // Other required image inputs must not stay empty: the end input gets the closing frame if
    // there is one, and the rest repeat the product image.
    for (const StudioMediaParameter &input : mediaParameters) {
        if (input.media != u"image" || !input.required || (primary && input.name == primary->name))
            continue;
        const bool takesEnd = endInput && input.name == endInput->name && end;
        slots[input.name.toStdString()] = slotValue(input, takesEnd ? *end : primaryKey);
    }
    // Adds the closing frame to an optional end input, which the loop above skips: "a" and "b"
    // give {"first_frame":"a","last_frame":"b"}. If the end input is also the primary one, the
    // value set for the primary stays.
    if (endInput && end && (!primary || endInput->name != primary->name))
        slots[endInput->name.toStdString()] = slotValue(*endInput, *end);
    return slots;
}

} // namespace VideoStudio
