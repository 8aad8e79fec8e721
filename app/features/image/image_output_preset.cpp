/*
 * Holds the table of output presets and narrows it in steps: to what a model's parameters allow,
 * then to what the scenario offers, and last to one default. ImageModelInfo::outputPresets runs
 * the first step through supportedImageOutputPresets, and outputPresetsFor filters its result.
 * defaultOutputPresetFor picks from that filtered list, so its answer is among the presets
 * offered. The steps keep the table's order, which matters because the last fallback is the first
 * entry.
 */
#include "features/image/image_output_preset.h"

#include "features/image/image_model_info.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ImageStudio {

namespace {

const ImageParameter *firstNamed(const QList<ImageParameter> &parameters, QStringView name)
{
    const auto found = std::ranges::find_if(
        parameters, [name](const ImageParameter &parameter) { return parameter.name == name; });
    // The pointer leads into the caller's list and is valid only while that list lives unchanged.
    return found == parameters.cend() ? nullptr : &*found;
}

// An absent parameter allows every value.
bool allows(const ImageParameter *parameter, const QString &value)
{
    return parameter == nullptr || parameter->allows(value);
}

} // namespace

const QList<ImageOutputPreset> &imageOutputPresets()
{
    // The order decides fallbacks: square stands first, so it is chosen wherever it is offered and
    // no default matches.
    static const QList<ImageOutputPreset> presets = {
        {u"square"_s, u"1024x1024"_s, u"1K"_s, u"1:1"_s},
        {u"landscape"_s, u"1536x1024"_s, u"1K"_s, u"3:2"_s},
        {u"portrait"_s, u"1024x1536"_s, u"1K"_s, u"2:3"_s},
        {u"wide"_s, u"1792x1024"_s, u"1K"_s, u"16:9"_s},
        {u"vertical"_s, u"1024x1792"_s, u"1K"_s, u"9:16"_s},
        {u"standard"_s, u"1365x1024"_s, u"1K"_s, u"4:3"_s},
        {u"classic_portrait"_s, u"1024x1365"_s, u"1K"_s, u"3:4"_s},
        {u"social_portrait"_s, u"1024x1280"_s, u"1K"_s, u"4:5"_s},
        {u"social_landscape"_s, u"1280x1024"_s, u"1K"_s, u"5:4"_s},
        {u"cinema"_s, u"2048x878"_s, u"1K"_s, u"21:9"_s},
        {u"panorama"_s, u"2048x1024"_s, u"1K"_s, u"2:1"_s},
        {u"tall"_s, u"1024x2048"_s, u"1K"_s, u"1:2"_s},
        {u"mobile_landscape"_s, u"1950x900"_s, u"1K"_s, u"19.5:9"_s},
        {u"mobile_portrait"_s, u"900x1950"_s, u"1K"_s, u"9:19.5"_s},
        {u"auto"_s, u"auto"_s, u"1K"_s, u"auto"_s},
    };
    return presets;
}

QList<ImageOutputPreset> supportedImageOutputPresets(const QList<ImageParameter> &parameters)
{
    const ImageParameter *size = firstNamed(parameters, u"size");
    const ImageParameter *resolution = firstNamed(parameters, u"resolution");
    const ImageParameter *aspectRatio = firstNamed(parameters, u"aspect_ratio");
    QList<ImageOutputPreset> supported;
    // The allows helper accepts any value for an absent parameter, so without this return a model
    // with none of the three would offer the whole table.
    if (size == nullptr && resolution == nullptr && aspectRatio == nullptr)
        return supported;
    // With no size parameter, a resolution enum of "1K" and a ratio enum of "1:1" and "16:9" leave
    // square and wide. A size parameter with an empty enum lets the whole table through, whatever
    // the other two say.
    for (const ImageOutputPreset &preset : imageOutputPresets()) {
        // A "size" parameter decides alone; otherwise resolution and ratio must both allow.
        const bool allowed = size != nullptr ? size->allows(preset.size)
                                             : allows(resolution, preset.resolution) &&
                                                   allows(aspectRatio, preset.aspectRatio);
        if (allowed)
            supported.append(preset);
    }
    return supported;
}

QList<ImageOutputPreset>
outputPresetsFor(const ImageModelInfo *model, ImageScenario scenario, const QString &iconAssetType)
{
    if (model == nullptr)
        return {};
    QList<ImageOutputPreset> presets = model->outputPresets();
    if (scenario == ImageScenario::iconMaker) {
        // Any other asset type, an empty one included, gets square alone. The model's own limits
        // were applied before, so the icon maker ends up with no preset if the model doesn't allow
        // these.
        const QStringList keys = iconAssetType == u"feature_illustration"
                                     ? QStringList{u"square"_s, u"standard"_s, u"wide"_s}
                                     : QStringList{u"square"_s};
        presets.removeIf(
            [&keys](const ImageOutputPreset &preset) { return !keys.contains(preset.key); });
    }
    return presets;
}

std::optional<ImageOutputPreset> defaultOutputPresetFor(const ImageModelInfo *model,
                                                        ImageScenario scenario,
                                                        const QString &iconAssetType)
{
    const QList<ImageOutputPreset> presets = outputPresetsFor(model, scenario, iconAssetType);
    if (presets.isEmpty())
        return std::nullopt;
    // Searches the offered presets only, so a key that the scenario filtered out is not found.
    const auto withKey = [&presets](const QString &key) -> std::optional<ImageOutputPreset> {
        const auto found = std::ranges::find_if(
            presets, [&key](const ImageOutputPreset &preset) { return preset.key == key; });
        return found == presets.cend() ? std::nullopt : std::optional(*found);
    };
    // Virtual styling puts the 3:4 portrait before the model's own default, provided the model
    // allows it.
    if (scenario == ImageScenario::virtualStyling) {
        if (const std::optional<ImageOutputPreset> portrait = withKey(u"classic_portrait"_s))
            return portrait;
    }
    // The model picks its default without knowing the scenario, so the key is looked up again: a
    // default of wide is passed over when an icon offers only square. The model can't be null
    // here, since a null one gave an empty list above.
    if (const std::optional<ImageOutputPreset> modelDefault = model->defaultOutputPreset()) {
        if (const std::optional<ImageOutputPreset> found = withKey(modelDefault->key))
            return found;
    }
    return presets.constFirst();
}

} // namespace ImageStudio
