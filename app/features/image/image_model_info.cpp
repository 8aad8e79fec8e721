/*
 * Turns a catalogue entry into a model record and derives from it what the studio offers:
 * scenarios, editable parameters, starting values and output presets. fromJson fills the fields,
 * and the other methods compute their answers from parameters and scenarioSupport on each call.
 * Size, resolution and aspect ratio are kept out of the parameter lists, because they reach the
 * user as presets through supportedImageOutputPresets.
 */
#include "features/image/image_model_info.h"

#include "features/image/image_json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ImageStudio {

namespace {

std::optional<QString> defaultTextOf(const QList<ImageParameter> &parameters, QStringView name)
{
    const auto found = std::ranges::find_if(
        parameters, [name](const ImageParameter &parameter) { return parameter.name == name; });
    if (found == parameters.cend() || !found->defaultValue)
        return std::nullopt;
    return imageParameterText(*found->defaultValue);
}

} // namespace

ImageModelInfo ImageModelInfo::fromJson(const Json &json)
{
    ImageModelInfo model;
    model.id = ImageJson::text(ImageJson::find(json, "id"));
    // The id stands in for a missing label, so it has to be read first.
    model.label = ImageJson::optionalText(ImageJson::find(json, "label")).value_or(model.id);
    for (const Json &entry : ImageJson::mapList(ImageJson::find(json, "parameters"))) {
        ImageParameter parameter = ImageParameter::fromJson(entry);
        if (!parameter.name.isEmpty())
            model.parameters.append(std::move(parameter));
    }
    const Json capabilities = ImageJson::mapValue(ImageJson::find(json, "scenario_capabilities"));
    for (const ImageScenario scenario : allImageScenarios()) {
        const Json *value =
            ImageJson::find(capabilities, imageScenarioWireName(scenario).toStdString());
        // Support is opt-out: only a literal false turns a scenario off. A missing key, a null or
        // the text "false" leaves it on.
        model.scenarioSupport.insert(
            scenario, !(value != nullptr && value->is_boolean() && !value->get<bool>()));
    }
    model.supportsReferenceImage =
        ImageJson::isTrue(ImageJson::find(json, "supports_reference_image"));
    // A missing or unreadable number means one image; a zero or negative number is kept as sent.
    model.maxReferenceImages =
        ImageJson::intValue(ImageJson::find(json, "max_reference_images"), 1);
    model.supportsTransparentBackground =
        ImageJson::isTrue(ImageJson::find(json, "supports_transparent_background"));
    model.isDefault = ImageJson::isTrue(ImageJson::find(json, "is_default"));
    return model;
}

bool ImageModelInfo::supportsScenario(ImageScenario scenario) const
{
    // A default-constructed record has an empty map, so it supports each scenario.
    return scenarioSupport.value(scenario, true);
}

QList<ImageParameter> ImageModelInfo::editableParameters() const
{
    static const QStringList kPlainTypes = {u"boolean"_s, u"number"_s, u"integer"_s, u"string"_s};
    QList<ImageParameter> editable;
    for (const ImageParameter &parameter : parameters) {
        if (parameter.isPrompt() || parameter.isCount() || parameter.isOutput())
            continue;
        // An enum makes a parameter editable whatever its type, since its choices are known.
        // Without one the type must be plain, so an "array" parameter with no enum is left out.
        if (!parameter.enumValues.isEmpty() || kPlainTypes.contains(parameter.type))
            editable.append(parameter);
    }
    return editable;
}

Json ImageModelInfo::defaultParameterValues() const
{
    Json values = Json::object();
    for (const ImageParameter &parameter : parameters) {
        if (parameter.isPrompt() || parameter.isCount() || parameter.isOutput())
            continue;
        // A parameter with neither a default nor an enum gets no key at all, so readers of the
        // result must expect gaps.
        if (parameter.defaultValue)
            values[parameter.name.toStdString()] = *parameter.defaultValue;
        else if (!parameter.enumValues.isEmpty())
            values[parameter.name.toStdString()] = parameter.enumValues.constFirst();
    }
    return values;
}

QList<ImageOutputPreset> ImageModelInfo::outputPresets() const
{
    return supportedImageOutputPresets(parameters);
}

std::optional<ImageOutputPreset> ImageModelInfo::defaultOutputPreset() const
{
    const QList<ImageOutputPreset> supported = outputPresets();
    if (supported.isEmpty())
        return std::nullopt;
    const std::optional<QString> sizeDefault = defaultTextOf(parameters, u"size");
    const std::optional<QString> ratioDefault = defaultTextOf(parameters, u"aspect_ratio");
    const auto found = std::ranges::find_if(
        supported, [&sizeDefault, &ratioDefault](const ImageOutputPreset &preset) {
            // A default may give the pixels, the ratio or the preset's key. The first supported
            // preset that meets one of the four tests wins, so table order settles a conflict:
            // size "1536x1024" with ratio "1:1" gives square, if that is supported, because it
            // stands before landscape.
            return (sizeDefault && preset.size == *sizeDefault) ||
                   (ratioDefault && preset.aspectRatio == *ratioDefault) ||
                   (sizeDefault && preset.key == *sizeDefault) ||
                   (ratioDefault && preset.key == *ratioDefault);
        });
    // A default that is absent or matches nothing falls back to the first supported preset; the
    // early return above guarantees there is one.
    return found == supported.cend() ? supported.constFirst() : *found;
}

} // namespace ImageStudio
