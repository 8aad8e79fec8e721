/*
 * Assembles the billing summary from the balance, the credit lots, the credit rate and the kind of
 * plan. A malformed plan stops the parsing with an exception, while the credit rate falls back to
 * a default.
 */
#include "features/billing/models/billing_summary.h"

#include "features/billing/models/billing_read.h"

#include "core/format_exception.h"

using namespace BillingRead;

using namespace JsonValueRead;

namespace {

constexpr double kDefaultCreditsPerUsd = 100;

} // namespace

bool BillingSummary::isCreditPackRoute(const Json &json)
{
    // Each level is checked to be an object before its key is read, so an odd shape gives false.
    const Json *plan = member(json, "currentPlan");
    if (!plan || !plan->is_object())
        return false;
    const Json *inner = member(*plan, "plan");
    if (!inner || !inner->is_object())
        return false;
    return text(member(*inner, "key")) == u"credit_pack_route";
}

BillingSummary BillingSummary::fromJson(const Json &json)
{
    const Json *plan = member(json, "currentPlan");
    // A missing plan is accepted; one that is present but no object, such as a text, throws.
    if (plan && !plan->is_object())
        throw FormatException(QStringLiteral("Malformed billing summary: \"currentPlan\""));
    BillingSummary summary;
    summary.balance = BillingBalance::fromJson(mapValue(member(json, "balance")));
    if (const Json *lots = member(json, "creditLots"); lots && lots->is_object())
        summary.creditLots = CreditLots::fromJson(*lots);
    const double rate = numberOrZero(member(json, "creditsPerUsd"));
    // A missing, zero or negative rate becomes 100, so the stored rate stays above 0.
    summary.creditsPerUsd = rate > 0 ? rate : kDefaultCreditsPerUsd;
    summary.creditPackRoute = isCreditPackRoute(json);
    return summary;
}
