#pragma once

#include "core/strings/area_texts.h"

// The texts of the appearance settings (appearance_texts.inc), in the language of the nearest
// AppStringsScope: AppearanceTexts::of(widget).chineseLanguageName().
class AppearanceTexts : public AreaTexts<AppearanceTexts>
{
public:
    using AreaTexts::AreaTexts;

    // The language choices, each named in itself
    QString englishLanguageName() const;
    QString chineseLanguageName() const;
};
