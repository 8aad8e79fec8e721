#pragma once

#include "features/referral/models/referral_cap_summary.h"
#include "features/referral/models/referral_code_summary.h"
#include "features/referral/models/referral_invite_pagination.h"
#include "features/referral/models/referral_invite_summary.h"
#include "features/referral/models/referral_points_summary.h"
#include "features/referral/models/referral_program_summary.h"

#include <QList>

#include <optional>

// The signed-in user's referral summary in the current workspace, with one page of invites.
struct ReferralSummary
{
    ReferralProgramSummary program;
    ReferralCodeSummary referralCode;
    // Used verbatim: never built from the code. Empty when the server sends no text.
    QString referralUrl;
    ReferralPointsSummary points;
    ReferralCapSummary cap;
    QList<ReferralInviteSummary> invites;
    std::optional<ReferralInvitePagination> invitesPagination;

    qint64 invitedAccountsTotal() const;
    // The pagination, or page 1 of one page holding the invites.
    ReferralInvitePagination paginationOrSingle() const;

    // Anything but an object reads as an empty one.
    static ReferralSummary fromJson(const Json &json);
};
