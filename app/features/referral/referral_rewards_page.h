#pragma once

#include "features/referral/poster/referral_poster_export.h"

#include "platform/controls/state_page_body.h"
#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>
#include <memory>

class AuthSessionController;
class ReferralPosterService;
class ReferralRewardsPageState;
class ReferralService;

// The settings page of the referral programme: the user's link with its QR code and poster,
// the points with their redemption, the reward cap and the invited accounts page by page.
class ReferralRewardsPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxContentWidth = 1120;

    ReferralRewardsPage(AuthSessionController &session,
                        ReferralService &service,
                        std::unique_ptr<ReferralPosterService> posters,
                        std::function<void(QWidget *origin)> openLogin,
                        QWidget *parent = nullptr);
    ~ReferralRewardsPage() override;

    ReferralRewardsPageState &state() { return *m_state; }
    // Where a poster is saved; the awaited save dialog unless a test gives another.
    void setPosterSaveLocation(ReferralPosterSaveLocation location);

    void copyLink();
    void savePoster();
    void redeem();
    void openInvitePage(int page);

private:
    using State = StatePageBody::State;

    void rebuild();
    void refresh();
    void showBody(State state);
    QWidget *contentColumn();

    ReferralRewardsPageState *m_state = nullptr;
    std::function<void(QWidget *origin)> m_openLogin;
    ReferralPosterSaveLocation m_saveLocation;
    StatePageBody *m_body = nullptr;
    ScopeFollower m_scopes{
        this, ScopeFollower::both([this] { rebuild(); }), {.onlyOnChange = true}};
};
