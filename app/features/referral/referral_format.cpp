/*
 * Writes the rewards page's values as text, without keeping any state. Number grouping and
 * percentages come from TextNumberFormat, words from the string tables passed in; the views and
 * the poster call these functions so that the same value reads the same in both.
 */
#include "features/referral/referral_format.h"

#include "features/referral/models/referral_summary.h"
#include "features/referral/poster/referral_poster_copy.h"
#include "features/referral/referral_service.h"
#include "features/referral/texts/referral_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/text_number_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ReferralFormat {

QString formatInteger(qint64 value)
{
    return TextNumberFormat::groupedInteger(value);
}

QString creditsLabel(const AppStrings &strings, std::optional<qint64> credits)
{
    // Only an absent amount means no cap; zero is written as a number with its unit.
    if (!credits)
        return strings.noCapLabel();
    return formatInteger(*credits) + u' ' + strings.creditsUnit();
}

QString dateLabel(const std::optional<QDateTime> &moment)
{
    // An invalid moment would format as an empty string, so it is shown like a missing one.
    if (!moment || !moment->isValid())
        return u"-"_s;
    // The day is that of the local time zone: 23:30 UTC is already the next day at UTC+1.
    return moment->toLocalTime().date().toString(u"yyyy-MM-dd"_s);
}

QString percentText(double value)
{
    return TextNumberFormat::percent(value);
}

QString sharePercent(double share)
{
    // A share of 0.125 becomes 12.5 and then "13%". Shares above 1 are not capped.
    return QString::number(qint64(std::round(share * 100.0))) + u'%';
}

QString statusLabel(const ReferralTexts &texts, const ReferralInviteSummary &invite)
{
    const QString &status = invite.status;
    // Has to come before the plain "reward_pending" case, which would match this invite too.
    if (status == u"reward_pending" && invite.totalPoints() < 1)
        return texts.statusProcessing();
    if (status == u"signed_up")
        return texts.statusSignedUp();
    if (status == u"checkout_started")
        return texts.statusCheckoutStarted();
    if (status == u"reward_pending")
        return texts.statusRewardPending();
    if (status == u"rewarded")
        return texts.statusRewarded();
    if (status == u"refunded")
        return texts.statusRefunded();
    if (status == u"rejected")
        return texts.statusRejected();
    // A status without a label is shown as it came, "on_hold" as "on hold". The copy is needed
    // because replace() changes the string in place.
    QString shown = status;
    return shown.replace(u'_', u' ');
}

QString posterFileName(const QString &code)
{
    // The same cleaning as the idempotency key's seed.
    return u"referral-"_s + ReferralService::cleanedSeed(code) + u"-poster.png"_s;
}

ReferralPosterCopy posterCopy(const AppStrings &strings, const ReferralSummary &summary)
{
    const ReferralTexts texts(strings);
    ReferralPosterCopy copy;
    copy.eyebrow = texts.posterEyebrow();
    copy.headline = texts.posterHeadline();
    copy.offerLabel = texts.posterOfferLabel();
    // The one text that depends on the summary; its value is written as a percentage.
    copy.offerValue = percentText(summary.program.referredOffer.value);
    copy.description = texts.posterDescription();
    copy.callToAction = texts.posterCallToAction();
    copy.scanHint = texts.posterScanHint();
    return copy;
}

} // namespace ReferralFormat
