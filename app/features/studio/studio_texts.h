#pragma once

#include "core/strings/area_texts.h"

// The short-drama studio: its texts (studio_texts.inc), in the language of the nearest
// AppStringsScope.
class StudioTexts : public AreaTexts<StudioTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString dramaStudioLabel() const;
};
