/*
 * Maps scenarios to their wire names and back. The way back has no table of its own: it tries the
 * name of each entry in allImageScenarios. A new scenario therefore needs both a case in the
 * switch and an entry in that list, or its wire name is not recognised.
 */
#include "features/image/image_scenario.h"

using namespace Qt::StringLiterals;

namespace ImageStudio {

const QList<ImageScenario> &allImageScenarios()
{
    static const QList<ImageScenario> scenarios = {
        ImageScenario::textToImage,
        ImageScenario::productReshoot,
        ImageScenario::expandImage,
        ImageScenario::varyImage,
        ImageScenario::iconMaker,
        ImageScenario::brandMerch,
        ImageScenario::virtualStyling,
    };
    return scenarios;
}

QString imageScenarioWireName(ImageScenario scenario)
{
    switch (scenario) {
    case ImageScenario::textToImage:
        return u"text_to_image"_s;
    case ImageScenario::productReshoot:
        return u"product_reshoot"_s;
    case ImageScenario::expandImage:
        return u"expand_image"_s;
    case ImageScenario::varyImage:
        return u"vary_image"_s;
    case ImageScenario::iconMaker:
        return u"icon_maker"_s;
    case ImageScenario::brandMerch:
        return u"brand_merch"_s;
    case ImageScenario::virtualStyling:
        return u"virtual_styling"_s;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return u"text_to_image"_s;
}

std::optional<ImageScenario> imageScenarioFromWireName(const QString &wireName)
{
    for (const ImageScenario scenario : allImageScenarios()) {
        // The comparison is exact, so "Text_To_Image" gives nullopt.
        if (imageScenarioWireName(scenario) == wireName)
            return scenario;
    }
    return std::nullopt;
}

} // namespace ImageStudio
