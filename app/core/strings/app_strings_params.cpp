/*
 * Builds the texts that carry values. Each method turns its numbers into text, names a template
 * and hands both to fill(), which picks the language from the AppStrings object and inserts the
 * values. Templates and their keys are generated from one list, app_strings_params.inc, so a key
 * doubles as the index of its row. Values that arrive as QString are inserted as they are; counts
 * go through number(), while amounts, percentages and grouped figures go through TextNumberFormat.
 */
#include "core/strings/app_strings.h"
#include "core/strings/text_number_format.h"

#include <QStringList>

namespace {

// One row per text with values (app_strings_params.inc).
enum class Template {
// These enumerators expand from the same list as kTemplates, in the same order. fill() relies on
// that when it uses a key as an array index.
#define KESTRIN_APP_TEXT_WITH_VALUES(key, english, chinese) key,
#include "core/strings/app_strings_params.inc"
#undef KESTRIN_APP_TEXT_WITH_VALUES
    count
};

// Views suffice, since the rows point at string literals, which live as long as the program.
struct TemplateRow
{
    Template key;
    QStringView english;
    QStringView chinese;
};

using T = Template;

// The empty u"" in front of each text joins with the plain literal from the list and makes the
// whole a UTF-16 literal, as QStringView needs.
constexpr TemplateRow kTemplates[] = {
#define KESTRIN_APP_TEXT_WITH_VALUES(key, english, chinese) {T::key, u"" english, u"" chinese},
#include "core/strings/app_strings_params.inc"
#undef KESTRIN_APP_TEXT_WITH_VALUES
};

// Gives plain digits whatever the user's locale: 1234567 becomes "1234567", without separators.
// The text form is needed because the arg() overload used by fill() takes strings, not integers.
QString number(qint64 value)
{
    return QString::number(value);
}

// The template of key in the language of strings, with its values inserted in one pass (a
// value that itself holds "%2" is not expanded again).
template <typename... Values>
QString fill(const AppStrings &strings, Template key, const Values &...values)
{
    // The index is not checked; it is valid because every key but count has a row at its own
    // position.
    const TemplateRow &row = kTemplates[static_cast<int>(key)];
    const QStringView text = strings.isChinese() ? row.chinese : row.english;
    // A text without values is copied as it stands. With values, the lowest-numbered place takes
    // the first value, the next one the second, so the order of arguments in the calls below must
    // follow the numbering in the templates.
    if constexpr (sizeof...(Values) == 0)
        return text.toString();
    else
        return text.arg(values...);
}

} // namespace

QString AppStrings::chatRunElapsed(const QString &elapsed) const
{
    return fill(*this, T::chatRunElapsed, elapsed);
}

QString AppStrings::selectedImageModelWillAnswerText(const QString &model) const
{
    return fill(*this, T::selectedImageModelWillAnswerText, model);
}

QString AppStrings::selectedTextModelWillGenerateImage(const QString &model) const
{
    return fill(*this, T::selectedTextModelWillGenerateImage, model);
}

QString AppStrings::continueWith(const QString &provider) const
{
    return fill(*this, T::continueWith, provider);
}

QString AppStrings::openingProvider(const QString &provider) const
{
    return fill(*this, T::openingProvider, provider);
}

QString AppStrings::accountDetailsLoadFailedWith(const QString &detail) const
{
    return fill(*this, T::accountDetailsLoadFailedWith, detail);
}

QString AppStrings::apiRejectedSessionWith(const QString &detail) const
{
    // The space travels with the detail: "expired" is inserted as " expired", while an empty
    // detail inserts nothing, not a lone space.
    const QString tail = detail.isEmpty() ? QString() : u' ' + detail;
    return fill(*this, T::apiRejectedSessionWith, tail);
}

QString AppStrings::accountDeletionScheduledFor(const QString &date) const
{
    return fill(*this, T::accountDeletionScheduledFor, date);
}

QString AppStrings::accountDeletionResponseDeadline(const QString &date) const
{
    return fill(*this, T::accountDeletionResponseDeadline, date);
}

QString AppStrings::accountDeletionEmailSent(const QString &email) const
{
    return fill(*this, T::accountDeletionEmailSent, email);
}

QString AppStrings::accountDeletionBillingSummary(qint64 active,
                                                  qint64 pastDue,
                                                  const QString &balance) const
{
    // The balance comes as finished text, currency and rounding being up to the caller; just the
    // two counts are converted here.
    return fill(*this, T::accountDeletionBillingSummary, number(active), number(pastDue), balance);
}

QString AppStrings::accountDeletionWorkspaceSummary(qint64 personal, qint64 shared) const
{
    return fill(*this, T::accountDeletionWorkspaceSummary, number(personal), number(shared));
}

QString AppStrings::accountDeletionSoleAdminBlocker(const QString &organization) const
{
    return fill(*this, T::accountDeletionSoleAdminBlocker, organization);
}

QString AppStrings::memberQuotaEditTitle(bool self, const QString &member) const
{
    // The text for the user's own quota is filled without values, so its template must not hold a
    // place for the name.
    return self ? fill(*this, T::memberQuotaEditTitleSelf)
                : fill(*this, T::memberQuotaEditTitle, member);
}

QString AppStrings::quotaCycle(const QString &start, const QString &end) const
{
    return fill(*this, T::quotaCycle, start, end);
}

QString AppStrings::apiKeyLimitReached(const QString &used, const QString &limit) const
{
    return fill(*this, T::apiKeyLimitReached, used, limit);
}

QString AppStrings::connectTool(const QString &tool) const
{
    return fill(*this, T::connectTool, tool);
}

QString AppStrings::availableModelsCount(qint64 n) const
{
    // Exactly 1 selects the singular row; 0 and negative counts take the general one. The choice
    // is made before the language is known, so both rows need a text in both languages.
    return fill(*this, n == 1 ? T::availableModelsCountOne : T::availableModelsCount, number(n));
}

QString AppStrings::avgPerDayLabel(const QString &value) const
{
    return fill(*this, T::avgPerDayLabel, value);
}

QString AppStrings::offlineChannels(qint64 n) const
{
    // There is no separate singular row here: a count of 1 uses the same template as any other.
    return fill(*this, T::offlineChannels, number(n));
}

QString AppStrings::stoppedAgents(qint64 n) const
{
    return fill(*this, T::stoppedAgents, number(n));
}

QString AppStrings::tokenUnit(const QString &value) const
{
    return fill(*this, T::tokenUnit, value);
}

QString AppStrings::subAccountRequest(const QString &name, const QString &tokens) const
{
    return fill(*this, T::subAccountRequest, name, tokens);
}

QString AppStrings::timeAgoSeconds(qint64 n) const
{
    // The count must already be in the unit named. Nothing is carried over, so 90 is shown as 90
    // seconds, not as a minute and a half; the minutes, hours and days below behave the same way.
    return fill(*this, T::timeAgoSeconds, number(n));
}

QString AppStrings::timeAgoMinutes(qint64 n) const
{
    return fill(*this, T::timeAgoMinutes, number(n));
}

QString AppStrings::timeAgoHours(qint64 n) const
{
    return fill(*this, T::timeAgoHours, number(n));
}

QString AppStrings::timeAgoDays(qint64 n) const
{
    return fill(*this, T::timeAgoDays, number(n));
}

QString AppStrings::billingCreditsExchangeRate(double creditsPerUsd) const
{
    // Uses the amount format, unlike the install fee further down, which goes through
    // plainNumber().
    return fill(*this, T::billingCreditsExchangeRate, TextNumberFormat::amount(creditsPerUsd));
}

QString AppStrings::billingPaymentDiscount(const QString &label, const QString &amount) const
{
    // Label first, amount second; both are QString, so the compiler would not notice a swap.
    return fill(*this, T::billingPaymentDiscount, label, amount);
}

QString AppStrings::billingCouponAmountOff(const QString &amount) const
{
    return fill(*this, T::billingCouponAmountOff, amount);
}

QString AppStrings::billingCouponPercentOff(const QString &percent) const
{
    return fill(*this, T::billingCouponPercentOff, percent);
}

QString AppStrings::billingCouponUsageCount(qint64 n) const
{
    return fill(*this, T::billingCouponUsageCount, number(n));
}

QString AppStrings::billingCouponClaimedAt(const QString &date) const
{
    return fill(*this, T::billingCouponClaimedAt, date);
}

QString AppStrings::marketplaceInstallTitle(const QString &name) const
{
    return fill(*this, T::marketplaceInstallTitle, name);
}

QString AppStrings::marketplaceInstallPriceDescription(double fee) const
{
    // Written with plainNumber() where the deployment price below uses amount(), so the same fee
    // can look different in the two texts.
    return fill(*this, T::marketplaceInstallPriceDescription, TextNumberFormat::plainNumber(fee));
}

QString AppStrings::marketplaceDeploymentPrice(double fee) const
{
    return fill(*this, T::marketplaceDeploymentPrice, TextNumberFormat::amount(fee));
}

QString AppStrings::marketplacePageLabel(qint64 page, qint64 pages) const
{
    return fill(*this, T::marketplacePageLabel, number(page), number(pages));
}

QString AppStrings::marketplacePromotionRating(qint64 rating,
                                               const std::optional<QString> &label) const
{
    // Only an absent label is replaced. One that is present but empty is shown as empty.
    const QString shown = label ? *label : fill(*this, T::marketplacePromotionFeatured);
    // The label takes the first place although the rating is the first parameter.
    return fill(*this, T::marketplacePromotionRating, shown, number(rating));
}

QString AppStrings::storageBulkResult(qint64 done, qint64 failed) const
{
    return fill(*this, T::storageBulkResult, number(done), number(failed));
}

QString AppStrings::storageDeleteCollectionConfirm(const QString &name) const
{
    return fill(*this, T::storageDeleteCollectionConfirm, name);
}

QString AppStrings::storageItemCount(qint64 n) const
{
    return fill(*this, T::storageItemCount, number(n));
}

QString AppStrings::storageSelectedCount(qint64 n) const
{
    return fill(*this, T::storageSelectedCount, number(n));
}

QString AppStrings::storagePageSummary(qint64 page, qint64 count) const
{
    // Both numbers are written as given; the page is neither shifted nor checked against the
    // count.
    return fill(*this, T::storagePageSummary, number(page), number(count));
}

QString AppStrings::storageUsedOfTotal(const QString &used, const QString &total) const
{
    return fill(*this, T::storageUsedOfTotal, used, total);
}

QString AppStrings::storageAccessCount(qint64 count, std::optional<qint64> limit) const
{
    // The test is for presence, not for value: a limit of 0 still selects the limited text, so a
    // count of 3 with limit 0 is filled with "3" and "0".
    return limit ? fill(*this, T::storageAccessCountLimited, number(count), number(*limit))
                 : fill(*this, T::storageAccessCount, number(count));
}

QString AppStrings::historyPage(qint64 page) const
{
    return fill(*this, T::historyPage, number(page));
}

QString AppStrings::imageAndThumbnailCacheUsage(const QString &size) const
{
    return fill(*this, T::imageAndThumbnailCacheUsage, size);
}

QString AppStrings::imagesCount(qint64 n) const
{
    // Singular for exactly 1, as in availableModelsCount().
    return fill(*this, n == 1 ? T::imagesCountOne : T::imagesCount, number(n));
}

QString AppStrings::templateReferencesMissing(qint64 n) const
{
    return fill(*this, T::templateReferencesMissing, number(n));
}

QString AppStrings::secondsLabel(qint64 n) const
{
    // Takes whole seconds and has one form for every count, 1 included.
    return fill(*this, T::secondsLabel, number(n));
}

QString AppStrings::subtitleLine(qint64 n) const
{
    return fill(*this, T::subtitleLine, number(n));
}

QString AppStrings::studioDeleteCanvasConfirm(const QString &title) const
{
    return fill(*this, T::studioDeleteCanvasConfirm, title);
}

QString AppStrings::studioDeleteProjectSummary(
    const QString &name, qint64 assets, qint64 groups, qint64 videos, qint64 films) const
{
    // The name is free text and shares the template with four numbers. Inserting all five in a
    // single call keeps a name such as "Trip %3" intact; chained arg() calls could put a count
    // into it.
    return fill(*this,
                T::studioDeleteProjectSummary,
                name,
                number(assets),
                number(groups),
                number(videos),
                number(films));
}

QString AppStrings::studioHoursAgo(qint64 n) const
{
    return fill(*this, T::studioHoursAgo, number(n));
}

QString AppStrings::redeemedReferralCredits(qint64 n) const
{
    // Grouped digits instead of number(), as credit totals can grow long.
    return fill(*this, T::redeemedReferralCredits, TextNumberFormat::groupedInteger(n));
}

QString AppStrings::referralRewardLabel(double rate) const
{
    // The rate is handed over as a number and formatted here, whereas the cap texts below receive
    // finished strings.
    return fill(*this, T::referralRewardLabel, TextNumberFormat::percent(rate));
}

QString AppStrings::referredOfferLabel(double rate) const
{
    return fill(*this, T::referredOfferLabel, TextNumberFormat::percent(rate));
}

QString AppStrings::referralCapRemaining(const QString &remaining) const
{
    return fill(*this, T::referralCapRemaining, remaining);
}

QString AppStrings::referralCapUsage(const QString &used, const QString &limit) const
{
    return fill(*this, T::referralCapUsage, used, limit);
}

QString AppStrings::referralInvitePaginationRange(qint64 start, qint64 end, qint64 total) const
{
    // The bounds are shown unchanged, so the caller supplies them as the reader should see them,
    // along with the total.
    return fill(*this, T::referralInvitePaginationRange, number(start), number(end), number(total));
}

QString AppStrings::quoteDraft(const QString &content) const
{
    // split() keeps empty parts, so blank lines inside the message survive as ">" and an empty
    // message still yields one ">" line.
    QStringList lines = content.split(u'\n');
    for (QString &line : lines)
        line = line.isEmpty() ? QStringLiteral(">") : QStringLiteral("> ") + line;
    // No separator is added between heading and quote, so any line break there has to come from
    // the heading's template. The quote is appended after fill(), which leaves a "%1" in the
    // message untouched. For "a\n\nb" the part after the heading is "> a\n>\n> b\n\n".
    return fill(*this, T::quoteDraftHeading) + lines.join(u'\n') + QStringLiteral("\n\n");
}
