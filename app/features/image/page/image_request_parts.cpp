/*
 * Turns the studio's settings and uploaded references into the JSON parts of a generation request.
 * The config builders copy settings into a fresh object, and some keys are written only when
 * another setting makes them relevant. The functions keep no state and leave their arguments
 * unchanged, so a caller can build the parts in whatever order suits it.
 */
#include "features/image/page/image_request_parts.h"

using namespace Qt::StringLiterals;

namespace ImageStudio {

namespace {

Json textList(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text);
    return list;
}

// Wraps the index round the list: with three entries, index 4 gives 4 % 3 = 1, the second entry.
// An empty list gives a null string instead of dividing by zero. The index must not be negative,
// as the remainder would then be negative too.
QString cyclic(const QStringList &list, qint64 index)
{
    return list.isEmpty() ? QString() : list.at(int(index % list.size()));
}

} // namespace

Json iconMakerConfig(const ImageScenarioSettings &settings)
{
    Json config = Json::object();
    config["version"] = 1;
    config["assetType"] = settings.iconAssetType;
    // A name of nothing but spaces trims to empty, and the key is then left out rather than sent
    // blank.
    const QString brandName = settings.iconBrandName.trimmed();
    if (!brandName.isEmpty())
        config["brandName"] = brandName;
    config["stylePresetKey"] = settings.iconStyle;
    Json palette = {{"mode", settings.iconPalette}};
    // Colours chosen earlier stay in the settings when the mode changes, so they are sent only
    // while the mode is custom.
    if (settings.iconPalette == u"custom")
        palette["colors"] = textList(settings.iconColors);
    config["palette"] = std::move(palette);
    config["background"] = settings.iconBackground;
    config["detail"] = settings.iconDetail;
    config["safeArea"] = settings.iconSafeArea;
    return config;
}

Json brandMerchConfig(const ImageScenarioSettings &settings, const QString &productKey)
{
    Json config = Json::object();
    config["version"] = 1;
    config["productKey"] = productKey;
    // A product without an entry in the map gives a null string here; the key is written all the
    // same.
    config["productColor"] = settings.merchProductColors.value(productKey);
    config["brandName"] = settings.merchBrandName.trimmed();
    config["slogan"] = settings.merchSlogan.trimmed();
    config["brandColors"] = textList(settings.merchBrandColors);
    config["styleKey"] = settings.merchStyle;
    config["applicationKey"] = settings.merchApplication;
    config["placementKey"] = settings.merchPlacement;
    config["sceneKey"] = settings.merchScene;
    config["baseColorKey"] = settings.merchBaseColor;
    return config;
}

Json virtualStylingConfig(const ImageScenarioSettings &settings,
                          const QString &batchId,
                          qint64 lookCount,
                          qint64 lookIndex)
{
    Json config = Json::object();
    config["version"] = 1;
    config["mode"] = "create";
    config["batchId"] = batchId;
    config["lookIndex"] = lookIndex;
    config["lookCount"] = lookCount;
    config["productCategory"] = settings.stylingProductCategory;
    if (settings.stylingProductCategory == u"apparel")
        config["apparelKind"] = settings.stylingApparelKind;
    config["modelSource"] = settings.stylingModelSource;
    if (settings.stylingModelSource == u"catalog")
        config["modelPresetId"] = settings.stylingModelPresetId;
    config["makeupKey"] = settings.stylingMakeup;
    // Scene and lighting wrap separately, so their lists may differ in length: with two scenes and
    // three lightings, look 3 takes scene 1 and lighting 0.
    config["sceneKey"] = cyclic(settings.stylingScenes, lookIndex);
    config["lightingKey"] = cyclic(settings.stylingLightings, lookIndex);
    return config;
}

QStringList presetKeysFor(ImageScenario scenario, const ImageScenarioSettings &settings)
{
    switch (scenario) {
    case ImageScenario::productReshoot:
        return {settings.reshootScene};
    case ImageScenario::varyImage:
        return settings.variationTypes;
    default:
        return {};
    }
}

Json storageKeyReferences(const QList<UploadedReferenceImage> &references)
{
    Json list = Json::array();
    for (const UploadedReferenceImage &reference : references)
        list.push_back({{"storageKey", reference.storageKey}});
    return list;
}

Json generationReferences(ImageScenario scenario,
                          const QList<UploadedReferenceImage> &references,
                          const ImageScenarioSettings &settings)
{
    if (scenario == ImageScenario::textToImage)
        return Json::array();
    if (scenario != ImageScenario::virtualStyling)
        return storageKeyReferences(references);
    Json list = Json::array();
    // Position decides the role: the first upload is the primary product picture and later ones
    // are details, so reordering the references changes the request.
    for (qsizetype i = 0; i < references.size(); ++i) {
        list.push_back({{"storageKey", references.at(i).storageKey},
                        {"role", i == 0 ? "product_primary" : "product_detail"}});
    }
    // A model picture may still be stored after another source was picked, so both the source and
    // the picture are checked. It comes last, after the product pictures.
    if (settings.stylingModelSource == u"reference" && settings.stylingModelReference) {
        list.push_back({{"storageKey", settings.stylingModelReference->storageKey},
                        {"role", "model_identity"}});
    }
    return list;
}

Json paramsWithOutput(const Json &params, const std::optional<ImageOutputPreset> &preset)
{
    // Works on a copy and replaces anything that is not an object, null included, with an empty
    // one, so that the key below can be set.
    Json copy = params.is_object() ? params : Json::object();
    if (preset)
        copy["output_size"] = preset->key;
    return copy;
}

QString imageRequestId(const QDateTime &wallTime, const QString &suffix)
{
    // The clock is read in milliseconds, so the last three digits are always zero: 1234 ms becomes
    // 1234000. Two ids made in the same millisecond differ only by their suffix.
    const qint64 micros = wallTime.toMSecsSinceEpoch() * 1000;
    return u"mobile-image-"_s + QString::number(micros) + u'-' + suffix;
}

} // namespace ImageStudio
