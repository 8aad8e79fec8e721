#include "features/billing/billing_module.h"
#include "features/billing/texts/billing_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/billing/billing_page.h"
#include "features/billing/billing_service.h"
#include "features/billing/dashboard/dashboard_page.h"
#include "features/billing/dashboard/dashboard_service.h"
#include "features/billing/usage/usage_page.h"
#include "features/billing/usage/usage_service.h"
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
    AppArea billing;
    billing.id = u"billing"_s;
    billing.title = [](const AppStrings &strings) {
        return strings.billingCenterTitle();
    };
    billing.page = [this, &session = services.session, &clock = services.clock](
                       const AppAreaContext &context) -> QWidget * {
        const bool required = context.arguments.value(u"balanceRequired"_s, false).toBool();
        std::optional<QString> message;
        if (const QVariant value = context.arguments.value(u"balanceRequiredMessage"_s);
            value.isValid() && !value.isNull())
            message = value.toString();
        return new BillingPage(session, *m_billing, clock, openLogin, required, message);
    };
    billing.settings = AppArea::Settings{.destination = SettingsDestination::billing, .order = 20};
    registry.add(std::move(billing));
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
