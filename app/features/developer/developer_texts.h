#pragma once

#include "core/strings/area_texts.h"

// The developer platform, its documentation and the help centre: its texts (developer_texts.inc),
// in the language of the nearest AppStringsScope.
class DeveloperTexts : public AreaTexts<DeveloperTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString settingsHelpLabel() const;
    QString settingsDeveloperLabel() const;
    QString developerDocsTitle() const;
};
