#pragma once

#include "features/video/product_video_brief.h"

#include <QString>

namespace VideoStudio {

// What the base video prompt is made of: the page's creative fields at the moment of
// generation, the server's brief and the four choices of its option lists (a negative index
// choosing the user's own text).
struct ProductVideoPromptInput
{
    QString productName;
    QString sellingPoints;
    QString brandStyle;
    QString creativeDirection;
    QString motionDirection;
    int durationSeconds = 5;
    ProductVideoBrief brief;
    int colorPaletteIndex = 0;
    int targetAudienceIndex = 0;
    int environmentIndex = 0;
    int adConceptIndex = 0;
    QString customColorPalette;
    QString customTargetAudience;
    QString customEnvironment;
    QString customAdConcept;
};

} // namespace VideoStudio
