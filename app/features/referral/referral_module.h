#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class ReferralService;

// Referral rewards: their service and their settings page.
class ReferralModule : public AppModule
{
public:
    ReferralModule(AppServices &services, AppAreaRegistry &registry);
    ~ReferralModule() override;

    ReferralService &referrals() const { return *m_referrals; }

private:
    std::unique_ptr<ReferralService> m_referrals;
};
