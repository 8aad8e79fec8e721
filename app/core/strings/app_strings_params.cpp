#include "core/strings/app_strings.h"
#include "core/strings/text_number_format.h"

#include <QStringList>

namespace {

// One row per text with values. %1, %2 ... are the values in the order the operation passes
// them; a language may place them differently.
enum class Template {
    chatRunElapsed,
    selectedImageModelWillAnswerText,
    selectedTextModelWillGenerateImage,
    continueWith,
    openingProvider,
    accountDetailsLoadFailedWith,
    apiRejectedSessionWith,
    accountDeletionScheduledFor,
    accountDeletionResponseDeadline,
    accountDeletionEmailSent,
    accountDeletionBillingSummary,
    accountDeletionWorkspaceSummary,
    accountDeletionSoleAdminBlocker,
    memberQuotaEditTitleSelf,
    memberQuotaEditTitle,
    quotaCycle,
    apiKeyLimitReached,
    connectTool,
    availableModelsCountOne,
    availableModelsCount,
    avgPerDayLabel,
    offlineChannels,
    stoppedAgents,
    tokenUnit,
    subAccountRequest,
    timeAgoSeconds,
    timeAgoMinutes,
    timeAgoHours,
    timeAgoDays,
    billingCreditsExchangeRate,
    billingPaymentDiscount,
    billingCouponAmountOff,
    billingCouponPercentOff,
    billingCouponUsageCount,
    billingCouponClaimedAt,
    marketplaceInstallTitle,
    marketplaceInstallPriceDescription,
    marketplaceDeploymentPrice,
    marketplacePageLabel,
    marketplacePromotionRating,
    marketplacePromotionFeatured,
    storageBulkResult,
    storageDeleteCollectionConfirm,
    storageItemCount,
    storageSelectedCount,
    storagePageSummary,
    storageUsedOfTotal,
    storageAccessCount,
    storageAccessCountLimited,
    historyPage,
    imageAndThumbnailCacheUsage,
    imagesCountOne,
    imagesCount,
    templateReferencesMissing,
    secondsLabel,
    subtitleLine,
    studioDeleteCanvasConfirm,
    studioDeleteProjectSummary,
    studioHoursAgo,
    redeemedReferralCredits,
    referralRewardLabel,
    referredOfferLabel,
    referralCapRemaining,
    referralCapUsage,
    referralInvitePaginationRange,
    quoteDraftHeading,
    count
};

struct TemplateRow
{
    Template key;
    QStringView english;
    QStringView chinese;
};

using T = Template;

// The English "one" rows are only used for 1, so "%1 model" reads "1 model".
// clang-format off
constexpr TemplateRow kTemplates[] = {
    {T::chatRunElapsed, u"Elapsed %1", u"已用时 %1"},
    {T::selectedImageModelWillAnswerText, u"Image model selected; text replies will use %1.", u"已选择图片模型，将使用文本模型回复（模型：%1）"},
    {T::selectedTextModelWillGenerateImage, u"Text model selected; images will use %1.", u"已选择文本模型，将为你生成图片（模型：%1）"},
    {T::continueWith, u"Continue with %1", u"使用 %1 继续"},
    {T::openingProvider, u"Opening %1...", u"正在打开 %1..."},
    {T::accountDetailsLoadFailedWith, u"Signed in, but account details could not be loaded: %1", u"已登录，但无法加载账户详情：%1"},
    {T::apiRejectedSessionWith, u"Signed in, but the API did not accept this session yet. Please try again later.%1", u"已登录，但 API 暂未接受当前会话，请稍后再试。%1"},
    {T::accountDeletionScheduledFor, u"Scheduled to become eligible for processing after %1.", u"将在 %1 之后进入可处理状态。"},
    {T::accountDeletionResponseDeadline, u"The recorded response deadline is %1.", u"系统记录的处理截止时间为 %1。"},
    {T::accountDeletionEmailSent, u"A single-use verification link was sent to %1 and expires in 30 minutes.", u"一次性验证链接已发送至 %1，有效期 30 分钟。"},
    {T::accountDeletionBillingSummary, u"%1 active subscription(s), %2 past-due subscription(s), USD %3 balance.", u"%1 个活跃订阅，%2 个逾期订阅，余额 USD %3。"},
    {T::accountDeletionWorkspaceSummary, u"%1 personal workspace(s) will close. Membership in %2 other shared organization(s) will be removed without deleting organization-owned data.", u"%1 个个人工作区将关闭；你会退出另外 %2 个共享组织，但这些组织拥有的数据不会被删除。"},
    {T::accountDeletionSoleAdminBlocker, u"Assign another administrator for %1.", u"请为 %1 指定另一位管理员。"},
    {T::memberQuotaEditTitleSelf, u"Set my limit", u"设置我的额度"},
    {T::memberQuotaEditTitle, u"Edit quota — %1", u"编辑配额 — %1"},
    {T::quotaCycle, u"Cycle %1 to %2", u"周期 %1 至 %2"},
    {T::apiKeyLimitReached, u"The API key limit has been reached (%1/%2).", u"API 密钥数量已达上限（%1/%2）。"},
    {T::connectTool, u"Connect %1", u"连接 %1"},
    {T::availableModelsCountOne, u"%1 model", u"%1 个模型"},
    {T::availableModelsCount, u"%1 models", u"%1 个模型"},
    {T::avgPerDayLabel, u"Avg %1/day", u"日均 %1"},
    {T::offlineChannels, u"%1 offline", u"%1 个离线"},
    {T::stoppedAgents, u"%1 stopped", u"%1 个已停止"},
    {T::tokenUnit, u"%1 Token", u"%1 Token"},
    {T::subAccountRequest, u"Subaccount request: %1, %2 Token", u"子账户请求：%1，%2 Token"},
    {T::timeAgoSeconds, u"%1s ago", u"%1 秒前"},
    {T::timeAgoMinutes, u"%1m ago", u"%1 分钟前"},
    {T::timeAgoHours, u"%1h ago", u"%1 小时前"},
    {T::timeAgoDays, u"%1d ago", u"%1 天前"},
    {T::billingCreditsExchangeRate, u"1 USD = %1 credits", u"1 USD = %1 额度"},
    {T::billingPaymentDiscount, u"%1 discount: %2", u"%1优惠：%2"},
    {T::billingCouponAmountOff, u"$%1 off", u"减免 $%1"},
    {T::billingCouponPercentOff, u"%1% off", u"%1% 折扣"},
    {T::billingCouponUsageCount, u"Used %1 times", u"已抵扣 %1 次"},
    {T::billingCouponClaimedAt, u"Claimed %1", u"领取于 %1"},
    {T::marketplaceInstallTitle, u"Install %1", u"安装 %1"},
    {T::marketplaceInstallPriceDescription, u"Installing charges %1 credits. Runtime resources and model usage are billed separately.", u"确认后将收取 %1 积分安装费；运行资源和模型用量另行计费。"},
    {T::marketplaceDeploymentPrice, u"Setup fee · %1 credits", u"部署费 · %1 积分"},
    {T::marketplacePageLabel, u"Page %1 of %2", u"第 %1 / %2 页"},
    {T::marketplacePromotionRating, u"%1: %2 of 5 stars", u"%1，%2 / 5 星"},
    {T::marketplacePromotionFeatured, u"Featured", u"精选"},
    {T::storageBulkResult, u"%1 completed, %2 failed.", u"已完成 %1 项，失败 %2 项。"},
    {T::storageDeleteCollectionConfirm, u"Delete “%1”? Artifacts inside it will not be deleted.", u"确定删除集合“%1”吗？集合中的产物不会被删除。"},
    {T::storageItemCount, u"%1 items", u"合计 %1 项"},
    {T::storageSelectedCount, u"%1 selected", u"已选择 %1 项"},
    {T::storagePageSummary, u"Page %1 · %2 items on this page", u"第 %1 页 · 本页合计 %2 项"},
    {T::storageUsedOfTotal, u"%1 used of %2", u"已使用 %1 / %2"},
    {T::storageAccessCount, u"%1 accesses", u"已访问 %1 次"},
    {T::storageAccessCountLimited, u"%1 / %2 accesses", u"已访问 %1 / %2 次"},
    {T::historyPage, u"Page %1", u"第 %1 页"},
    {T::imageAndThumbnailCacheUsage, u"Images, thumbnails and downloaded media · %1", u"图片、缩略图与下载媒体 · %1"},
    {T::imagesCountOne, u"%1 image", u"%1 张"},
    {T::imagesCount, u"%1 images", u"%1 张"},
    {T::templateReferencesMissing, u"Template restored, but %1 reference image(s) are unavailable.", u"已恢复模板，但有 %1 张参考图已不可用。"},
    {T::secondsLabel, u"%1 sec", u"%1 秒"},
    {T::subtitleLine, u"Subtitle %1", u"字幕 %1"},
    {T::studioDeleteCanvasConfirm, u"Delete \"%1\"? This cannot be undone.", u"确定删除“%1”吗？此操作不可撤销。"},
    {T::studioDeleteProjectSummary, u"Delete \"%1\"? This also removes %2 assets, %3 storyboard groups, %4 videos, and %5 film records. This cannot be undone.", u"确定删除“%1”吗？将同时删除 %2 个资产、%3 组分镜、%4 个视频和 %5 个成片记录。此操作不可撤销。"},
    {T::studioHoursAgo, u"Updated %1h ago", u"%1 小时前更新"},
    {T::redeemedReferralCredits, u"Redeemed %1 credits", u"已兑换 %1 积分"},
    {T::referralRewardLabel, u"Reward: %1 of the first paid subscription", u"奖励：首个付费订阅金额的 %1"},
    {T::referredOfferLabel, u"Referred users receive %1 off their first month on eligible monthly plans.", u"被推荐用户在符合条件的月付套餐首月可享 %1 折扣。"},
    {T::referralCapRemaining, u"%1 remaining", u"剩余 %1"},
    {T::referralCapUsage, u"%1 used of %2", u"已使用 %1 / %2"},
    {T::referralInvitePaginationRange, u"Showing %1-%2 of %3", u"显示 %1-%2，共 %3"},
    {T::quoteDraftHeading, u"Ask again using this context:\n", u"基于这段内容继续提问：\n"},
};
// clang-format on

constexpr bool rowsMatchKeys()
{
    if (std::size(kTemplates) != static_cast<size_t>(Template::count))
        return false;
    for (size_t i = 0; i < std::size(kTemplates); ++i) {
        if (kTemplates[i].key != static_cast<Template>(i))
            return false;
    }
    return true;
}
static_assert(rowsMatchKeys(), "one template row per key, in key order");

QString number(qint64 value)
{
    return QString::number(value);
}

// The template of key in the language of strings, with its values inserted in one pass (a
// value that itself holds "%2" is not expanded again).
template <typename... Values>
QString fill(const AppStrings &strings, Template key, const Values &...values)
{
    const TemplateRow &row = kTemplates[static_cast<int>(key)];
    const QStringView text = strings.isChinese() ? row.chinese : row.english;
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
    return fill(*this, n == 1 ? T::availableModelsCountOne : T::availableModelsCount, number(n));
}

QString AppStrings::avgPerDayLabel(const QString &value) const
{
    return fill(*this, T::avgPerDayLabel, value);
}

QString AppStrings::offlineChannels(qint64 n) const
{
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
    return fill(*this, T::billingCreditsExchangeRate, TextNumberFormat::amount(creditsPerUsd));
}

QString AppStrings::billingPaymentDiscount(const QString &label, const QString &amount) const
{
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
    const QString shown = label ? *label : fill(*this, T::marketplacePromotionFeatured);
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
    return fill(*this, T::storagePageSummary, number(page), number(count));
}

QString AppStrings::storageUsedOfTotal(const QString &used, const QString &total) const
{
    return fill(*this, T::storageUsedOfTotal, used, total);
}

QString AppStrings::storageAccessCount(qint64 count, std::optional<qint64> limit) const
{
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
    return fill(*this, n == 1 ? T::imagesCountOne : T::imagesCount, number(n));
}

QString AppStrings::templateReferencesMissing(qint64 n) const
{
    return fill(*this, T::templateReferencesMissing, number(n));
}

QString AppStrings::secondsLabel(qint64 n) const
{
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
    return fill(*this, T::redeemedReferralCredits, TextNumberFormat::groupedInteger(n));
}

QString AppStrings::referralRewardLabel(double rate) const
{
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
    return fill(*this, T::referralInvitePaginationRange, number(start), number(end), number(total));
}

QString AppStrings::quoteDraft(const QString &content) const
{
    QStringList lines = content.split(u'\n');
    for (QString &line : lines)
        line = line.isEmpty() ? QStringLiteral(">") : QStringLiteral("> ") + line;
    return fill(*this, T::quoteDraftHeading) + lines.join(u'\n') + QStringLiteral("\n\n");
}
