#pragma once

#include "core/json.h"

#include <QString>

#include <array>
#include <optional>

class QLocale;

// The application's shared texts in one language. Exactly two instances exist, english() and
// chinese(); they cannot be copied, so "same language" is "same instance" and every operation
// below picks its language with isChinese(). Any table that is not the Chinese one speaks
// English. The plain texts are listed once, in app_strings_texts.inc. These are the texts the
// whole shell shares; an area's own texts are in its table (area_texts.h).
class AppStrings
{
public:
    // One enumerator per plain text, in table order.
    enum class Text {
#define KESTRIN_APP_TEXT(name, english, chinese) name,
#include "core/strings/app_strings_texts.inc"
#undef KESTRIN_APP_TEXT
    };
    static constexpr int kTextCount = 0
#define KESTRIN_APP_TEXT(name, english, chinese) +1
#include "core/strings/app_strings_texts.inc"
#undef KESTRIN_APP_TEXT
        ;

    static const AppStrings &english();
    static const AppStrings &chinese();
    // Chinese exactly when the locale's language is Chinese; script and country are ignored.
    static const AppStrings &forLocale(const QLocale &locale);

    AppStrings(const AppStrings &) = delete;
    AppStrings &operator=(const AppStrings &) = delete;

    bool isChinese() const
    {
        return this == &chinese();
    }

    const QString &text(Text text) const
    {
        return m_texts[static_cast<int>(text)];
    }
    // The member name of a text ("loginLabel"), for diagnostics and tests.
    static QString textName(Text text);

    // clang-format off
#define KESTRIN_APP_TEXT(name, english, chinese) \
    const QString &name() const { return text(Text::name); }
#include "core/strings/app_strings_texts.inc"
#undef KESTRIN_APP_TEXT
    // clang-format on

    // Texts with values. Integers are written in plain decimal; texts are inserted unchanged.
    // Chat and AI development
    QString chatRunElapsed(const QString &elapsed) const;
    QString selectedImageModelWillAnswerText(const QString &model) const;
    QString selectedTextModelWillGenerateImage(const QString &model) const;
    // Sign-in and the chat page; apiRejectedSessionWith appends " " and a non-empty detail.
    QString continueWith(const QString &provider) const;
    QString openingProvider(const QString &provider) const;
    QString accountDetailsLoadFailedWith(const QString &detail) const;
    QString apiRejectedSessionWith(const QString &detail = {}) const;
    // Account deletion
    QString accountDeletionScheduledFor(const QString &date) const;
    QString accountDeletionResponseDeadline(const QString &date) const;
    QString accountDeletionEmailSent(const QString &email) const;
    QString
    accountDeletionBillingSummary(qint64 active, qint64 pastDue, const QString &balance) const;
    QString accountDeletionWorkspaceSummary(qint64 personal, qint64 shared) const;
    QString accountDeletionSoleAdminBlocker(const QString &organization) const;
    // Organisation quotas; for the user's own quota the member name is ignored.
    QString memberQuotaEditTitle(bool self, const QString &member) const;
    QString quotaCycle(const QString &start, const QString &end) const;
    // API keys and developer page
    QString apiKeyLimitReached(const QString &used, const QString &limit) const;
    QString connectTool(const QString &tool) const;
    QString availableModelsCount(qint64 n) const;
    // Dashboard
    QString avgPerDayLabel(const QString &value) const;
    QString offlineChannels(qint64 n) const;
    QString stoppedAgents(qint64 n) const;
    QString tokenUnit(const QString &value) const;
    QString subAccountRequest(const QString &name, const QString &tokens) const;
    QString timeAgoSeconds(qint64 n) const;
    QString timeAgoMinutes(qint64 n) const;
    QString timeAgoHours(qint64 n) const;
    QString timeAgoDays(qint64 n) const;
    // Billing; the exchange rate is written as an amount.
    QString billingCreditsExchangeRate(double creditsPerUsd) const;
    QString billingPaymentDiscount(const QString &label, const QString &amount) const;
    QString billingCouponAmountOff(const QString &amount) const;
    QString billingCouponPercentOff(const QString &percent) const;
    QString billingCouponUsageCount(qint64 n) const;
    QString billingCouponClaimedAt(const QString &date) const;
    // Marketplace: the install fee in its shortest plain decimal form, the deployment fee as
    // an amount; without a label the rating reads as "Featured".
    QString marketplaceInstallTitle(const QString &name) const;
    QString marketplaceInstallPriceDescription(double fee) const;
    QString marketplaceDeploymentPrice(double fee) const;
    QString marketplacePageLabel(qint64 page, qint64 pages) const;
    QString marketplacePromotionRating(qint64 rating,
                                       const std::optional<QString> &label = std::nullopt) const;
    // Storage and history lists; pages count from 1, sizes arrive formatted.
    QString storageBulkResult(qint64 done, qint64 failed) const;
    QString storageDeleteCollectionConfirm(const QString &name) const;
    QString storageItemCount(qint64 n) const;
    QString storageSelectedCount(qint64 n) const;
    QString storagePageSummary(qint64 page, qint64 count) const;
    QString storageUsedOfTotal(const QString &used, const QString &total) const;
    QString storageAccessCount(qint64 count, std::optional<qint64> limit = std::nullopt) const;
    QString historyPage(qint64 page) const;
    QString imageAndThumbnailCacheUsage(const QString &size) const;
    // Image and video creation
    QString imagesCount(qint64 n) const;
    QString templateReferencesMissing(qint64 n) const;
    QString secondsLabel(qint64 n) const;
    QString subtitleLine(qint64 n) const;
    // Studio
    QString studioDeleteCanvasConfirm(const QString &title) const;
    QString studioDeleteProjectSummary(
        const QString &name, qint64 assets, qint64 groups, qint64 videos, qint64 films) const;
    QString studioHoursAgo(qint64 n) const;
    // Referral rewards: credits grouped by thousands, rates written as percentages.
    QString redeemedReferralCredits(qint64 n) const;
    QString referralRewardLabel(double rate) const;
    QString referredOfferLabel(double rate) const;
    QString referralCapRemaining(const QString &remaining) const;
    QString referralCapUsage(const QString &used, const QString &limit) const;
    QString referralInvitePaginationRange(qint64 start, qint64 end, qint64 total) const;
    // The composer draft that quotes a message: a heading, the lines as "> line" (">" when
    // empty), then an empty line.
    QString quoteDraft(const QString &content) const;

    // Labels of server codes and option keys; every code outside the tables has a fallback.
    // The run progress line; progress is the run's progress map (anything else counts as none).
    QString
    chatRunStatus(const QString &activity, const Json &progress, const QString &status) const;
    // Unknown scenarios: the code itself as title, empty description and hint.
    QString imageScenarioTitle(const QString &scenario) const;
    QString imageScenarioDescription(const QString &scenario) const;
    QString imagePromptHint(const QString &scenario) const;
    QString stylingAssessment(const QString &state) const;
    // Unknown keys show with every "_" replaced by a space.
    QString imageOptionLabel(const QString &key) const;
    QString overlayAnimationName(const QString &key) const;
    QString overlayAlignName(const QString &key) const;
    QString overlayPositionName(const QString &key) const;
    QString overlayFontName(const QString &key) const;
    QString overlayPresetName(const QString &key) const;
    QString billingCouponStatus(const QString &status) const;
    QString billingCouponPaymentKind(const QString &kind) const;
    QString usageCategory(const QString &category) const;
    // Compared in lower case; unknown types get an upper-case first character.
    QString planModelTypeLabel(const QString &type) const;

private:
    explicit AppStrings(bool chinese);

    // The text of the table's language.
    QStringView pick(QStringView english, QStringView chinese) const
    {
        return isChinese() ? chinese : english;
    }

    std::array<QString, kTextCount> m_texts;
};
