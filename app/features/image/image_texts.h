#pragma once

#include "core/strings/area_texts.h"

// Image generation: its texts (image_texts.inc), in the language of the nearest AppStringsScope.
class ImageTexts : public AreaTexts<ImageTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString generateImagesLabel() const;
};
