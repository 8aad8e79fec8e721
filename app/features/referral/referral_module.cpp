#include "features/referral/referral_module.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/referral/referral_service.h"
#include "platform/desktop/unavailable_area_page.h"
#include "platform/navigation/app_area_registry.h"

using namespace Qt::StringLiterals;

ReferralModule::ReferralModule(AppServices &services, AppAreaRegistry &registry)
    : m_referrals(std::make_unique<ReferralService>(services.api))
{
    registry.add(unavailableSettingsArea(
        u"referral"_s,
        [](const AppStrings &strings) { return strings.referralRewardsTitle(); },
        SettingsDestination::referral,
        110));
    ReferralService *referrals = m_referrals.get();
    registry.setReferralAddressLoader([referrals] { return referrals->loadReferralUrl(); });
}

ReferralModule::~ReferralModule() = default;
