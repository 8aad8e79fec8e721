#pragma once

#include "features/referral/models/referral_read.h"

#include <optional>

// Which page of the invited accounts a summary holds.
struct ReferralInvitePagination
{
    qint64 page = 1;
    qint64 pageSize = 20;
    qint64 total = 0;
    qint64 totalPages = 1;

    // The number of the last invite on this page, counted from 1; 0 without invites.
    qint64 rangeEnd() const;
    // The number of the first invite on this page; 0 without invites.
    qint64 rangeStart() const;

    // None for a missing, non-object or empty value; fallbackTotal is the number of invites the
    // same answer kept.
    static std::optional<ReferralInvitePagination> maybeFromJson(const Json *value,
                                                                 qint64 fallbackTotal);
    // Page 1 of one page holding count invites, for a summary that sends no pagination.
    static ReferralInvitePagination single(qint64 count);
};
