/*
 * Reads the paging data of the invites and computes which invite numbers a page covers. Parsing
 * replaces a page, page size or page count that is not positive, so the divisions here never meet
 * a page size of 0 from JSON.
 */
#include "features/referral/models/referral_invite_pagination.h"

#include <algorithm>
#include <limits>

using namespace ReferralRead;

using namespace JsonValueRead;

// With 45 invites at 20 a page, page 3 gives 60, clamped to 45; page 4 is above 45 / 20 + 1 = 3
// and gives 45 without multiplying.
qint64 ReferralInvitePagination::rangeEnd() const
{
    if (total == 0)
        return 0;
    // Overflow-safe: page and pageSize are both positive, total is not negative.
    const qint64 end = page > total / pageSize + 1 ? total : page * pageSize;
    return std::clamp<qint64>(end, 0, total);
}

qint64 ReferralInvitePagination::rangeStart() const
{
    if (total == 0)
        return 0;
    // Held below the type's end for a page number far beyond the invites.
    if (page - 1 > (std::numeric_limits<qint64>::max() - 1) / pageSize)
        return std::numeric_limits<qint64>::max();
    // Page 3 at 20 a page starts at 2 * 20 + 1 = 41.
    return (page - 1) * pageSize + 1;
}

std::optional<ReferralInvitePagination>
ReferralInvitePagination::maybeFromJson(const Json *value, qint64 fallbackTotal)
{
    if (!value || !value->is_object() || value->empty())
        return std::nullopt;
    ReferralInvitePagination pagination;
    pagination.page = positiveIntValue(member(*value, "page"), 1);
    pagination.pageSize = positiveIntValue(member(*value, "pageSize", "page_size"), 20);
    pagination.total = nonNegativeIntValue(member(*value, "total"), fallbackTotal);
    // Rounds up: 45 invites at 20 a page make 2 + 1 = 3 pages. No invites make 0, which is raised
    // to 1 below.
    const qint64 pages =
        pagination.total / pagination.pageSize + (pagination.total % pagination.pageSize ? 1 : 0);
    pagination.totalPages =
        positiveIntValue(member(*value, "totalPages", "total_pages"), std::max<qint64>(pages, 1));
    return pagination;
}

ReferralInvitePagination ReferralInvitePagination::single(qint64 count)
{
    return {1, 20, count, 1};
}
