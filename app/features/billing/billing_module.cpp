#include "features/billing/billing_module.h"
#include "features/billing/billing_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/billing/billing_service.h"
#include "features/billing/dashboard_service.h"
#include "features/billing/usage_service.h"
#include "platform/desktop/unavailable_area_page.h"

using namespace Qt::StringLiterals;

BillingModule::BillingModule(AppServices &services, AppAreaRegistry &registry)
    : m_billing(std::make_unique<BillingService>(services.api))
    , m_dashboard(std::make_unique<DashboardService>(services.api))
    , m_usage(std::make_unique<UsageService>(services.api))
{
    registry.add(unavailableSettingsArea(
        u"billing"_s,
        [](const AppStrings &strings) { return strings.billingCenterTitle(); },
        SettingsDestination::billing,
        20));
    registry.add(unavailableSettingsArea(
        u"dashboard"_s,
        [](const AppStrings &strings) { return BillingTexts(strings).settingsDashboardLabel(); },
        SettingsDestination::dashboard,
        50));
    registry.add(unavailableSettingsArea(
        u"usage"_s,
        [](const AppStrings &strings) { return BillingTexts(strings).settingsUsageLabel(); },
        SettingsDestination::usage,
        60));
}

BillingModule::~BillingModule() = default;
