/*
 * Builds one invite record from JSON, accepting camel-case and snake-case keys where the two
 * differ. The nested organisation, user and points objects are extracted first and then read field
 * by field.
 */
#include "features/referral/models/referral_invite_summary.h"

using namespace ReferralRead;

using namespace JsonValueRead;

ReferralInviteSummary ReferralInviteSummary::fromJson(const Json &json)
{
    ReferralInviteSummary invite;
    // May be empty; ReferralSummary::fromJson drops such an invite.
    invite.id = text(member(json, "id"));
    invite.status = text(member(json, "status"));
    invite.signupAt = dateTime(member(json, "signupAt", "signup_at"));
    invite.paidAt = dateTime(member(json, "paidAt", "paid_at"));
    invite.rewardAvailableAt = dateTime(member(json, "rewardAvailableAt", "reward_available_at"));
    const Json org = mapValue(member(json, "referredOrg", "referred_org"));
    invite.referredOrg.maskedId = text(member(org, "maskedId", "masked_id"));
    const Json user = mapValue(member(json, "referredUser", "referred_user"));
    invite.referredUser.maskedId = text(member(user, "maskedId", "masked_id"));
    // Kept optional, unlike the masked ids, so an absent address can be told from a text.
    invite.referredUser.maskedEmail = optionalText(member(user, "maskedEmail", "masked_email"));
    const Json points = mapValue(member(json, "points"));
    // Whole points: a fraction is cut toward zero.
    invite.points.available = intValue(member(points, "available"));
    invite.points.pending = intValue(member(points, "pending"));
    return invite;
}
