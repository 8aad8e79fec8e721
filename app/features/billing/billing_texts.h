#pragma once

#include "core/strings/area_texts.h"

// Billing, the dashboard and usage: its texts (billing_texts.inc), in the language of the nearest
// AppStringsScope.
class BillingTexts : public AreaTexts<BillingTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString settingsDashboardLabel() const;
    QString settingsUsageLabel() const;
};
