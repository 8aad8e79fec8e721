#pragma once

#include "features/referral/models/referral_read.h"

#include <optional>

// One invited account, masked by the server and shown as it comes. Its "createdAt" is not
// read; of its points only what is available and pending.
struct ReferralInviteSummary
{
    struct MaskedUser
    {
        QString maskedId;
        std::optional<QString> maskedEmail;
    };
    struct MaskedOrg
    {
        QString maskedId;
    };
    struct Points
    {
        qint64 available = 0;
        qint64 pending = 0;
    };

    QString id;
    QString status;
    std::optional<QDateTime> signupAt;
    std::optional<QDateTime> paidAt;
    std::optional<QDateTime> rewardAvailableAt;
    MaskedOrg referredOrg;
    MaskedUser referredUser;
    Points points;

    qint64 totalPoints() const { return points.available + points.pending; }

    static ReferralInviteSummary fromJson(const Json &json);
};
