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
    QString docsPageTitle() const;
    QString docsIntegrationGuideTitle() const;
    QString docsOpenInBrowser() const;
    QString docsBreadcrumbRoot() const;
    QString docsLocaleFallback() const;
    QString docsOnThisPage() const;
    QString docsPrevious() const;
    QString docsNext() const;
    QString docsBundledApiKeyTitle() const;
    QString docsBundledApiKeySection() const;
    QString docsBundledApiKeyBody() const;
    QString docsBundledBillingTitle() const;
    QString docsBundledBillingSection() const;
    QString docsBundledBillingBody() const;
};
