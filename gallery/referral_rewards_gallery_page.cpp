/*
 * Shows the referral rewards page for the personal workspace and for the team, side by side, each
 * over its own backend and shown once its load has ended.
 */
#include "gallery_dev_backend.h"
#include "gallery_registry.h"

#include "features/referral/poster/referral_poster_service.h"
#include "features/referral/referral_rewards_page.h"
#include "features/referral/referral_rewards_page_state.h"
#include "features/referral/referral_service.h"
#include "support/manual_clock.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The order of the members matters: referrals is built from the client inside dev and from clock,
// so both must be declared before it. They are then also destroyed after it.
struct Backend
{
    explicit Backend(const QString &orgId) : dev(orgId) {}

    GalleryDevBackend dev;
    ManualClock clock;
    ReferralService referrals{*dev.session.client, clock};
};

// The personal workspace's invites and points; the team has no programme.
QWidget *pane(QWidget *parent, const QString &orgId, int width)
{
    auto backend = std::make_shared<Backend>(orgId);
    auto *page = new ReferralRewardsPage(
        *backend->dev.session.controller,
        backend->referrals,
        std::make_unique<ReferralPosterService>(*backend->dev.session.client),
        [](QWidget *) {},
        parent);
    // Being idle is not enough: a page that has not begun to load has neither summary nor error,
    // so the wait goes on until one is there.
    return GalleryDevBackend::settled(page, {width, 1200}, backend, [page] {
        const ReferralRewardsPageState &state = page->state();
        return !state.isLoading() && (state.summary() || state.error());
    });
}

QWidget *buildPage(QWidget *parent)
{
    return GalleryDevBackend::row(
        parent,
        {[](QWidget *row) { return pane(row, GalleryDevBackend::kPersonal, 900); },
         [](QWidget *row) {
             return pane(row, GalleryDevBackend::kTeam, 520);
         }});
}

const bool kRegistered = registerGalleryPage(u"referral-rewards"_s, buildPage);

} // namespace
