/*
 * Assembles the whole referral summary from the server's answer by handing each nested object to
 * its own record's reader. Invites without an id are left out, and the totals then come from the
 * server's pagination or, without one, from the invites kept.
 */
#include "features/referral/models/referral_summary.h"

using namespace ReferralRead;

using namespace JsonValueRead;

// With 20 invites held and a pagination total of 45 this is 45.
qint64 ReferralSummary::invitedAccountsTotal() const
{
    return invitesPagination ? invitesPagination->total : invites.size();
}

ReferralInvitePagination ReferralSummary::paginationOrSingle() const
{
    return invitesPagination.value_or(ReferralInvitePagination::single(invites.size()));
}

ReferralSummary ReferralSummary::fromJson(const Json &json)
{
    ReferralSummary summary;
    summary.program = ReferralProgramSummary::fromJson(mapValue(member(json, "program")));
    summary.referralCode =
        ReferralCodeSummary::fromJson(mapValue(member(json, "referralCode", "referral_code")));
    summary.referralUrl = text(member(json, "referralUrl", "referral_url"));
    summary.points = ReferralPointsSummary::fromJson(mapValue(member(json, "points")));
    summary.cap = ReferralCapSummary::fromJson(mapValue(member(json, "cap")));
    for (const Json &entry : mapList(member(json, "invites"))) {
        ReferralInviteSummary invite = ReferralInviteSummary::fromJson(entry);
        if (!invite.id.isEmpty())
            summary.invites.append(std::move(invite));
    }
    // Must follow the loop: the count of kept invites stands in for a missing total. Five entries,
    // one of them without an id, give 4.
    summary.invitesPagination = ReferralInvitePagination::maybeFromJson(
        member(json, "invitesPagination", "invites_pagination"), summary.invites.size());
    return summary;
}
