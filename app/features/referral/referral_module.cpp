/*
 * Hooks the referral area into the app: its title, page, settings entry and the loader of the
 * referral address all go to the registry in the constructor. One ReferralService, made here,
 * serves both the pages and the loader, which hold it by reference and raw pointer, so the module
 * has to outlive them.
 */
#include "features/referral/referral_module.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/referral/poster/referral_poster_service.h"
#include "features/referral/referral_rewards_page.h"
#include "features/referral/referral_service.h"
#include "platform/navigation/app_area_registry.h"
#include "platform/navigation/app_router.h"

using namespace Qt::StringLiterals;

namespace {

void openLogin(QWidget *origin)
{
    // With no router found for the widget, the request to log in is dropped.
    if (AppRouter *router = AppRouter::of(origin))
        router->open(u"login"_s);
}

} // namespace

ReferralModule::ReferralModule(AppServices &services, AppAreaRegistry &registry)
    : m_referrals(std::make_unique<ReferralService>(services.api, services.clock))
{
    AppArea referral;
    referral.id = u"referral"_s;
    referral.title = [](const AppStrings &strings) {
        return strings.referralRewardsTitle();
    };
    // The poster service is the page's own, made anew for every page.
    referral.page = [this, &session = services.session, &api = services.api](
                        const AppAreaContext &) -> QWidget * {
        return new ReferralRewardsPage(
            session, *m_referrals, std::make_unique<ReferralPosterService>(api), openLogin);
    };
    referral.settings =
        AppArea::Settings{.destination = SettingsDestination::referral, .order = 110};
    registry.add(std::move(referral));
    ReferralService *referrals = m_referrals.get();
    // Failures of the load reach the caller: the share image decides what to print then.
    registry.setReferralAddressLoader([referrals] { return referrals->loadReferralUrl(); });
}

// Defined here because the header only forward-declares ReferralService, and unique_ptr needs the
// complete type to delete it.
ReferralModule::~ReferralModule() = default;
