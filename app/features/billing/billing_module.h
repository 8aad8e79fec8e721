#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class BillingService;
class DashboardService;
class UsageService;

// Billing, the dashboard and usage: their services and their settings pages. The billing
// page takes "balanceRequired" (bool) and "balanceRequiredMessage" (text).
class BillingModule : public AppModule
{
public:
    BillingModule(AppServices &services, AppAreaRegistry &registry);
    ~BillingModule() override;

    BillingService &billing() const { return *m_billing; }
    DashboardService &dashboard() const { return *m_dashboard; }
    UsageService &usage() const { return *m_usage; }

private:
    std::unique_ptr<BillingService> m_billing;
    std::unique_ptr<DashboardService> m_dashboard;
    std::unique_ptr<UsageService> m_usage;
};
