#include "features/billing/billing_module.h"
#include "features/billing/texts/billing_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/billing/billing_service.h"
#include "features/billing/dashboard/dashboard_page.h"
#include "features/billing/dashboard/dashboard_service.h"
#include "features/billing/usage/usage_page.h"
#include "features/billing/usage/usage_service.h"
#include "platform/desktop/unavailable_area_page.h"
#include "platform/navigation/app_router.h"

using namespace Qt::StringLiterals;

namespace {

void openLogin(QWidget *origin)
{
    if (AppRouter *router = AppRouter::of(origin))
        router->open(u"login"_s);
}

} // namespace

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
    AppArea dashboard;
    dashboard.id = u"dashboard"_s;
    dashboard.title = [](const AppStrings &strings) {
        return BillingTexts(strings).settingsDashboardLabel();
    };
    dashboard.page = [this, &session = services.session, &clock = services.clock](
                         const AppAreaContext &) -> QWidget * {
        return new DashboardPage(session, *m_dashboard, clock, openLogin);
    };
    dashboard.settings =
        AppArea::Settings{.destination = SettingsDestination::dashboard, .order = 50};
    registry.add(std::move(dashboard));
    AppArea usage;
    usage.id = u"usage"_s;
    usage.title = [](const AppStrings &strings) {
        return BillingTexts(strings).settingsUsageLabel();
    };
    usage.page = [this, &session = services.session, &clock = services.clock](
                     const AppAreaContext &) -> QWidget * {
        return new UsagePage(session, *m_usage, clock, openLogin);
    };
    usage.settings = AppArea::Settings{.destination = SettingsDestination::usage, .order = 60};
    registry.add(std::move(usage));
}

BillingModule::~BillingModule() = default;
