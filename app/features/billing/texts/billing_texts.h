/*
 * Names the display texts of billing, the dashboard and usage, so that widgets ask for a text
 * instead of holding it. Methods without parameters get their bodies from the rows of the text
 * list, expanded in the source file; those with parameters have hand-written bodies that fill
 * values into a row. UsageChart, for one, obtains an instance with of(this) and reads its texts
 * again on each rebuild, so its labels do not keep an earlier language.
 */
#pragma once

#include "core/strings/area_texts.h"

// Billing, the dashboard and usage: its texts (billing_texts.inc), in the language of the nearest
// AppStringsScope.
class BillingTexts : public AreaTexts<BillingTexts>
{
public:
    using AreaTexts::AreaTexts;

    // A method without parameters needs a row of the same name in the list: a row without a
    // declaration does not compile, and a declaration without a row fails to link once something
    // calls it.
    QString settingsDashboardLabel() const;
    QString settingsUsageLabel() const;

    QString topupDialogTitle() const;
    QString topupTierLabel() const;
    // All three values are strings, so swapping two still compiles and shows only in the finished
    // text: minimum, maximum, then bonus percentage.
    QString
    topupTierOption(const QString &minUsd, const QString &maxUsd, const QString &bonusPct) const;
    // Paid days come first, bonus days second; both are ready text, as no number is formatted
    // here.
    QString topupTierDescription(const QString &paidDays, const QString &bonusDays) const;
    QString topupAmountLabel() const;
    QString topupAmountError() const;
    QString topupNoTiers() const;
    // Rounding and digit grouping have to happen before the call, since the points arrive as text.
    QString topupEstimate(const QString &issuedPoints) const;
    // Amount first, expiry second, the order shared with the bonus line and the two lot lines
    // below.
    QString topupPaidLine(const QString &basePoints, const QString &expiry) const;
    QString topupBonusLine(const QString &bonusPoints, const QString &expiry) const;
    QString topupNote() const;
    QString topupNoFixedExpiry() const;
    QString topupCouponLabel() const;
    QString topupCancel() const;
    QString topupContinue() const;
    // The classic top-up has its own title, amount, coupon and continue texts, so rewording the
    // ones above leaves these unchanged.
    QString classicTopupTitle() const;
    QString classicTopupIntro() const;
    QString classicTopupAmountLabel() const;
    QString classicTopupAmountError() const;
    QString classicTopupCoupon() const;
    QString classicTopupContinue() const;

    QString creditLotsTitle() const;
    QString creditLotsBonusFirst() const;
    QString creditLotsPaidFirst() const;
    QString creditLotsExpiryRule() const;
    QString creditLotsDebt(const QString &amount) const;
    QString creditLotsAmount(const QString &credits) const;
    QString creditLotsNeverExpires() const;
    // The date is inserted as passed, already formatted. A lot's expiry can be empty, and then
    // there is no date to give; creditLotsNeverExpires takes none.
    QString creditLotsValidUntil(const QString &date) const;
    QString creditLotsExpiringSoon() const;
    QString creditLotsPaidLine(const QString &amount, const QString &expiry) const;
    QString creditLotsBonusLine(const QString &amount, const QString &expiry) const;
    // Nothing in this class maps a lot's source string to one of these texts; that choice belongs
    // to the caller.
    QString creditSourcePackPurchase() const;
    QString creditSourcePartnerTopup() const;
    QString creditSourceLegacyBalance() const;
    QString creditSourcePlatformGrant() const;
    QString creditSourceSignupBonus() const;
    QString creditSourceReward() const;

    QString dashboardTitle() const;
    QString dashboardSubtitle() const;
    QString dashboardUnavailable() const;
    QString dashboardActiveAgents() const;
    QString dashboardOnlineChannels() const;
    QString dashboardTokenToday() const;
    QString dashboardTokenSevenDays() const;
    QString dashboardNoAgents() const;
    QString dashboardAllRunning() const;
    QString dashboardNoChannels() const;
    QString dashboardAllHealthy() const;
    QString dashboardNoUsageYesterday() const;
    QString dashboardVsYesterday() const;
    QString dashboardTrendTitle() const;
    QString dashboardTrendSubtitle() const;
    QString dashboardTotalConsumption() const;
    QString dashboardNoData() const;
    QString dashboardAgentStatus() const;
    QString dashboardTopModels() const;
    QString dashboardModelsSubtitle() const;
    QString dashboardLoadingModels() const;
    QString dashboardModelsFailed() const;
    QString dashboardNoModels() const;
    QString dashboardRecentEvents() const;
    QString dashboardEventsSubtitle() const;
    QString dashboardNoEvents() const;
    QString dashboardScopeAll() const;
    QString dashboardScopePlatform() const;
    QString dashboardScopeSubaccount() const;

    QString usageTitle() const;
    // Used twice by UsageChart: as the visible title and as the accessible name of the canvas,
    // whose painted labels are not widgets.
    QString usageChartTitle() const;
    // Shown in daily mode, with the cumulative subtitle taking its place otherwise, so both have
    // to fit under the same title.
    QString usageChartDailySubtitle() const;
    QString usageChartCumulativeSubtitle() const;
    QString usageChartDaily() const;
    QString usageChartCumulative() const;
    // Takes the place of the legend and the bars when the buckets yield no row.
    QString usageChartEmpty() const;
    QString usagePresetOneDay() const;
    QString usagePresetSevenDays() const;
    QString usagePresetThirtyDays() const;
    QString usagePresetMonthToDate() const;
    QString usagePresetLastMonth() const;
    QString usageNotAvailable() const;
    QString usageTransactionsUnavailable() const;
    QString usageExportCsv() const;
    QString usagePrevious() const;
    QString usageNext() const;
    QString usageCsvSaved() const;
    QString usageCsvFailed() const;
    QString usageCsvFilter() const;
    QString usageNoTransactions() const;
    QString usageTotalSpend() const;
    QString usageTotalCaption() const;
    QString usagePlatformGrants() const;
    QString usagePlatformGrantsCaption() const;
    QString usageIncluded() const;
    QString usageIncludedCaption() const;
    QString usageWalletCredits() const;
    QString usageWalletCaption() const;
    QString usageOnDemand() const;
    QString usageOnDemandCaption() const;
    QString usagePlatformGrant() const;
    QString usageTokens() const;

    QString billingPageSubtitle() const;
    QString billingLoginLine() const;
    QString billingLoadError() const;
    QString billingEmpty() const;
    QString billingBalanceRequiredTitle() const;
    QString billingBalanceTitle() const;
    QString billingBalanceSubtitleLots() const;
    QString billingBalanceSubtitle() const;
    QString billingAddCredits() const;
    QString billingPaymentHistory() const;
    QString billingCouponHistory() const;
    QString billingPaymentsLine() const;
    QString billingPaymentsFailed() const;
    QString billingPaymentsEmpty() const;
    QString billingPaymentAws() const;
    QString billingPaymentTopup() const;
    QString billingSourceOnline() const;
    QString billingSourceOffline() const;
    QString billingRefunded() const;
    QString billingCouponApplied() const;
    QString billingDiscountAgency() const;
    QString billingDiscountReferral() const;
    QString billingDiscountCoupon() const;
    QString billingDiscountPayment() const;
    QString billingDownloadInvoice() const;
    QString billingViewReceipt() const;
    QString billingOpenCheckoutFailed() const;
    QString billingTopupUrlMissing() const;
    QString billingTopupFailed() const;
    QString billingCouponsLine() const;
    QString billingCouponsFailed() const;
    QString billingCouponUsage() const;
    QString billingCouponNone() const;
    QString billingCouponUnknown() const;
    QString billingListPrice() const;
    QString billingDiscount() const;
    QString billingPaid() const;
};
