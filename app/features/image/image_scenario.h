#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ImageStudio {

// What the studio is asked to make. Declared in the order every scenario list shows them.
enum class ImageScenario {
    textToImage,
    productReshoot,
    expandImage,
    varyImage,
    iconMaker,
    brandMerch,
    virtualStyling,
};

// The seven scenarios in their order.
const QList<ImageScenario> &allImageScenarios();
// The name requests, catalogue keys and templates carry ("text_to_image").
QString imageScenarioWireName(ImageScenario scenario);
// The scenario of a wire name, or none for any other text.
std::optional<ImageScenario> imageScenarioFromWireName(const QString &wireName);

} // namespace ImageStudio
