/*
 * Checks the AppStrings methods that put names, counts and amounts into a sentence, and the
 * TextNumberFormat functions that write numbers as text. For the sentences, texts_data stores each
 * call as a std::function next to its expected English and Chinese results, and texts runs it on
 * both tables. The quote and number tests use plain value columns and pass them straight to the
 * function under test. Numbers are checked both alone and inside sentences, so a change in
 * rounding or grouping can fail rows in two places.
 */
#include "core/strings/app_strings.h"
#include "core/strings/text_number_format.h"

#include <QTest>

#include <functional>

namespace {

using Call = std::function<QString(const AppStrings &)>;

// One row per case: the call, then what it gives on the English and on the Chinese table.
void row(const char *name, Call call, const char16_t *english, const char16_t *chinese)
{
    // The values have to follow the column order of texts_data: call, English, Chinese. Both
    // literals are read up to their terminating null.
    QTest::newRow(name) << call << QString::fromUtf16(english) << QString::fromUtf16(chinese);
}

} // namespace

// Lets Call travel through the test table as a QVariant, for addColumn and QFETCH alike. It has to
// be at global scope because it specialises a Qt template.
Q_DECLARE_METATYPE(Call)

class TestAppStringsParams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A slot ending in _data fills the table for the slot with the same name without the suffix,
    // which then runs once per row.
    void texts_data();
    void texts();
    void quoteDraft_data();
    void quoteDraft();
    void groupedInteger_data();
    void groupedInteger();
    void amount_data();
    void amount();
    void plainNumber_data();
    void plainNumber();
};

// Placeholder-like letters and short values such as M1 or P2 make it easy to see where an argument
// lands. Where a method takes several arguments, the rows use different values so that a swap
// shows up.
void TestAppStringsParams::texts_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");

    using S = const AppStrings &;
    row(
        "chatRunElapsed",
        [](S s) { return s.chatRunElapsed(u"12s"_qs); },
        u"Elapsed 12s",
        u"已用时 12s");
    row(
        "selectedImageModelWillAnswerText",
        [](S s) { return s.selectedImageModelWillAnswerText(u"M1"_qs); },
        u"Image model selected; text replies will use M1.",
        u"已选择图片模型，将使用文本模型回复（模型：M1）");
    row(
        "selectedTextModelWillGenerateImage",
        [](S s) { return s.selectedTextModelWillGenerateImage(u"P2"_qs); },
        u"Text model selected; images will use P2.",
        u"已选择文本模型，将为你生成图片（模型：P2）");
    row(
        "continueWith",
        [](S s) { return s.continueWith(u"GitHub"_qs); },
        u"Continue with GitHub",
        u"使用 GitHub 继续");
    row(
        "openingProvider",
        [](S s) { return s.openingProvider(u"Apple"_qs); },
        u"Opening Apple...",
        u"正在打开 Apple...");
    row(
        "accountDetailsLoadFailedWith",
        [](S s) { return s.accountDetailsLoadFailedWith(u"boom"_qs); },
        u"Signed in, but account details could not be loaded: boom",
        u"已登录，但无法加载账户详情：boom");
    // The detail is optional: leaving it out and passing empty text must give the same sentence,
    // with no space left hanging at the end. The next row covers the second form.
    row(
        "apiRejectedSessionWith none",
        [](S s) { return s.apiRejectedSessionWith(); },
        u"Signed in, but the API did not accept this session yet. Please try again later.",
        u"已登录，但 API 暂未接受当前会话，请稍后再试。");
    row(
        "apiRejectedSessionWith empty",
        [](S s) { return s.apiRejectedSessionWith(u""_qs); },
        u"Signed in, but the API did not accept this session yet. Please try again later.",
        u"已登录，但 API 暂未接受当前会话，请稍后再试。");
    // A detail is added after one space in both languages, even though the Chinese sentence ends
    // in a full-width stop.
    row(
        "apiRejectedSessionWith detail",
        [](S s) { return s.apiRejectedSessionWith(u"timeout"_qs); },
        u"Signed in, but the API did not accept this session yet. Please try again later. timeout",
        u"已登录，但 API 暂未接受当前会话，请稍后再试。 timeout");
    row(
        "accountDeletionScheduledFor",
        [](S s) { return s.accountDeletionScheduledFor(u"May 1"_qs); },
        u"Scheduled to become eligible for processing after May 1.",
        u"将在 May 1 之后进入可处理状态。");
    row(
        "accountDeletionResponseDeadline",
        [](S s) { return s.accountDeletionResponseDeadline(u"June 2"_qs); },
        u"The recorded response deadline is June 2.",
        u"系统记录的处理截止时间为 June 2。");
    row(
        "accountDeletionEmailSent",
        [](S s) { return s.accountDeletionEmailSent(u"a@b.c"_qs); },
        u"A single-use verification link was sent to a@b.c and expires in 30 minutes.",
        u"一次性验证链接已发送至 a@b.c，有效期 30 分钟。");
    // The balance arrives as finished text and is not formatted again: "12.50" keeps its last
    // zero, which TextNumberFormat::amount would drop. The two counts are numbers, and 0 is
    // written out.
    row(
        "accountDeletionBillingSummary",
        [](S s) { return s.accountDeletionBillingSummary(2, 0, u"12.50"_qs); },
        u"2 active subscription(s), 0 past-due subscription(s), USD 12.50 balance.",
        u"2 个活跃订阅，0 个逾期订阅，余额 USD 12.50。");
    // The first number counts personal workspaces that close, the second the shared organizations
    // the user leaves; 1 and 3 differ so that an exchange would be caught.
    row(
        "accountDeletionWorkspaceSummary",
        [](S s) { return s.accountDeletionWorkspaceSummary(1, 3); },
        u"1 personal workspace(s) will close. Membership in 3 other shared organization(s) will be "
        u"removed without deleting organization-owned data.",
        u"1 个个人工作区将关闭；你会退出另外 3 个共享组织，但这些组织拥有的数据不会被删除。");
    // A null name is inserted as nothing and the sentence around it stays: "for ." in English and
    // two adjoining spaces in Chinese.
    row(
        "accountDeletionSoleAdminBlocker missing name",
        [](S s) { return s.accountDeletionSoleAdminBlocker(QString()); },
        u"Assign another administrator for .",
        u"请为  指定另一位管理员。");
    // With true the title speaks of the user's own limit and the name is not used, although one is
    // passed.
    row(
        "memberQuotaEditTitle self",
        [](S s) { return s.memberQuotaEditTitle(true, u"Ann"_qs); },
        u"Set my limit",
        u"设置我的额度");
    row(
        "memberQuotaEditTitle member",
        [](S s) { return s.memberQuotaEditTitle(false, u"Ann"_qs); },
        u"Edit quota — Ann",
        u"编辑配额 — Ann");
    row(
        "quotaCycle",
        [](S s) { return s.quotaCycle(u"1 May"_qs, u"31 May"_qs); },
        u"Cycle 1 May to 31 May",
        u"周期 1 May 至 31 May");
    // Both numbers are passed as text, so a caller can put a sign such as "?" where it has no
    // figure.
    row(
        "apiKeyLimitReached",
        [](S s) { return s.apiKeyLimitReached(u"5"_qs, u"?"_qs); },
        u"The API key limit has been reached (5/?).",
        u"API 密钥数量已达上限（5/?）。");
    row(
        "connectTool",
        [](S s) { return s.connectTool(u"Claude Code"_qs); },
        u"Connect Claude Code",
        u"连接 Claude Code");
    // English has a singular for exactly 1; the next rows show that 0 and 12 take the plural.
    // Chinese uses one form for all three.
    row(
        "availableModelsCount 1",
        [](S s) { return s.availableModelsCount(1); },
        u"1 model",
        u"1 个模型");
    row(
        "availableModelsCount 0",
        [](S s) { return s.availableModelsCount(0); },
        u"0 models",
        u"0 个模型");
    row(
        "availableModelsCount 12",
        [](S s) { return s.availableModelsCount(12); },
        u"12 models",
        u"12 个模型");
    row(
        "avgPerDayLabel",
        [](S s) { return s.avgPerDayLabel(u"3.2K"_qs); },
        u"Avg 3.2K/day",
        u"日均 3.2K");
    row(
        "offlineChannels", [](S s) { return s.offlineChannels(2); }, u"2 offline", u"2 个离线");
    row(
        "stoppedAgents", [](S s) { return s.stoppedAgents(4); }, u"4 stopped", u"4 个已停止");
    row(
        "tokenUnit", [](S s) { return s.tokenUnit(u"1.2M"_qs); }, u"1.2M Token", u"1.2M Token");
    row(
        "subAccountRequest",
        [](S s) { return s.subAccountRequest(u"ops"_qs, u"900"_qs); },
        u"Subaccount request: ops, 900 Token",
        u"子账户请求：ops，900 Token");
    row(
        "timeAgoSeconds", [](S s) { return s.timeAgoSeconds(5); }, u"5s ago", u"5 秒前");
    row(
        "timeAgoMinutes", [](S s) { return s.timeAgoMinutes(7); }, u"7m ago", u"7 分钟前");
    row(
        "timeAgoHours", [](S s) { return s.timeAgoHours(3); }, u"3h ago", u"3 小时前");
    // The count is inserted as given: -2 is neither clamped to zero nor turned positive.
    row(
        "timeAgoDays", [](S s) { return s.timeAgoDays(-2); }, u"-2d ago", u"-2 天前");
    // The rate is a floating-point number, so 100 must appear without ".0", while 12.5 in the next
    // row keeps its decimal.
    row(
        "billingCreditsExchangeRate 100",
        [](S s) { return s.billingCreditsExchangeRate(100); },
        u"1 USD = 100 credits",
        u"1 USD = 100 额度");
    row(
        "billingCreditsExchangeRate 12.5",
        [](S s) { return s.billingCreditsExchangeRate(12.5); },
        u"1 USD = 12.5 credits",
        u"1 USD = 12.5 额度");
    // Spacing belongs to each language's own pattern: English sets a space after the code and
    // Chinese sets none.
    row(
        "billingPaymentDiscount",
        [](S s) { return s.billingPaymentDiscount(u"WELCOME"_qs, u"$5"_qs); },
        u"WELCOME discount: $5",
        u"WELCOME优惠：$5");
    row(
        "billingCouponAmountOff",
        [](S s) { return s.billingCouponAmountOff(u"5"_qs); },
        u"$5 off",
        u"减免 $5");
    row(
        "billingCouponPercentOff",
        [](S s) { return s.billingCouponPercentOff(u"15"_qs); },
        u"15% off",
        u"15% 折扣");
    row(
        "billingCouponUsageCount",
        [](S s) { return s.billingCouponUsageCount(3); },
        u"Used 3 times",
        u"已抵扣 3 次");
    row(
        "billingCouponClaimedAt",
        [](S s) { return s.billingCouponClaimedAt(u"2024-05-01"_qs); },
        u"Claimed 2024-05-01",
        u"领取于 2024-05-01");
    row(
        "marketplaceInstallTitle",
        [](S s) { return s.marketplaceInstallTitle(u"Notes"_qs); },
        u"Install Notes",
        u"安装 Notes");
    // The install price is shown with all its decimals, 12.345. The deployment price below takes
    // the same number and shows 12.35, so the two methods need different number formats.
    row(
        "marketplaceInstallPriceDescription",
        [](S s) { return s.marketplaceInstallPriceDescription(12.345); },
        u"Installing charges 12.345 credits. Runtime resources and model usage are billed "
        u"separately.",
        u"确认后将收取 12.345 积分安装费；运行资源和模型用量另行计费。");
    // Zero gets the ordinary sentence with "0", not a separate wording for a free install.
    row(
        "marketplaceInstallPriceDescription zero",
        [](S s) { return s.marketplaceInstallPriceDescription(0); },
        u"Installing charges 0 credits. Runtime resources and model usage are billed separately.",
        u"确认后将收取 0 积分安装费；运行资源和模型用量另行计费。");
    row(
        "marketplaceDeploymentPrice",
        [](S s) { return s.marketplaceDeploymentPrice(12.345); },
        u"Setup fee · 12.35 credits",
        u"部署费 · 12.35 积分");
    row(
        "marketplacePageLabel",
        [](S s) { return s.marketplacePageLabel(2, 9); },
        u"Page 2 of 9",
        u"第 2 / 9 页");
    // Without a label the rating uses the word for featured in its own language; the next row
    // shows a given label taking its place in both.
    row(
        "marketplacePromotionRating featured",
        [](S s) { return s.marketplacePromotionRating(4); },
        u"Featured: 4 of 5 stars",
        u"精选，4 / 5 星");
    row(
        "marketplacePromotionRating label",
        [](S s) { return s.marketplacePromotionRating(5, u"Editors"_qs); },
        u"Editors: 5 of 5 stars",
        u"Editors，5 / 5 星");
    row(
        "storageBulkResult",
        [](S s) { return s.storageBulkResult(3, 1); },
        u"3 completed, 1 failed.",
        u"已完成 3 项，失败 1 项。");
    row(
        "storageDeleteCollectionConfirm",
        [](S s) { return s.storageDeleteCollectionConfirm(u"Trip"_qs); },
        u"Delete “Trip”? Artifacts inside it will not be deleted.",
        u"确定删除集合“Trip”吗？集合中的产物不会被删除。");
    row(
        "storageItemCount 1", [](S s) { return s.storageItemCount(1); }, u"1 items", u"合计 1 项");
    row(
        "storageSelectedCount",
        [](S s) { return s.storageSelectedCount(2); },
        u"2 selected",
        u"已选择 2 项");
    row(
        "storagePageSummary",
        [](S s) { return s.storagePageSummary(1, 20); },
        u"Page 1 · 20 items on this page",
        u"第 1 页 · 本页合计 20 项");
    row(
        "storageUsedOfTotal",
        [](S s) { return s.storageUsedOfTotal(u"1 GB"_qs, u"5 GB"_qs); },
        u"1 GB used of 5 GB",
        u"已使用 1 GB / 5 GB");
    // Without a limit only the number of accesses is shown; with one, as in the next row, the text
    // becomes "3 / 10".
    row(
        "storageAccessCount unlimited",
        [](S s) { return s.storageAccessCount(3); },
        u"3 accesses",
        u"已访问 3 次");
    row(
        "storageAccessCount limited",
        [](S s) { return s.storageAccessCount(3, 10); },
        u"3 / 10 accesses",
        u"已访问 3 / 10 次");
    row(
        "historyPage", [](S s) { return s.historyPage(4); }, u"Page 4", u"第 4 页");
    row(
        "imageAndThumbnailCacheUsage",
        [](S s) { return s.imageAndThumbnailCacheUsage(u"12 MB"_qs); },
        u"Images, thumbnails and downloaded media · 12 MB",
        u"图片、缩略图与下载媒体 · 12 MB");
    row(
        "imagesCount 1", [](S s) { return s.imagesCount(1); }, u"1 image", u"1 张");
    // Zero takes the English plural, as it does for models, so the singular test has to be "equals
    // 1" and not "at most 1".
    row(
        "imagesCount 0", [](S s) { return s.imagesCount(0); }, u"0 images", u"0 张");
    row(
        "templateReferencesMissing",
        [](S s) { return s.templateReferencesMissing(2); },
        u"Template restored, but 2 reference image(s) are unavailable.",
        u"已恢复模板，但有 2 张参考图已不可用。");
    row(
        "secondsLabel", [](S s) { return s.secondsLabel(8); }, u"8 sec", u"8 秒");
    row(
        "subtitleLine", [](S s) { return s.subtitleLine(1); }, u"Subtitle 1", u"字幕 1");
    row(
        "studioDeleteCanvasConfirm",
        [](S s) { return s.studioDeleteCanvasConfirm(u"Moodboard"_qs); },
        u"Delete \"Moodboard\"? This cannot be undone.",
        u"确定删除“Moodboard”吗？此操作不可撤销。");
    // The four counts are, in order, assets, storyboard groups, videos and film records. Using 1
    // to 4 ties each number to its noun in both languages.
    row(
        "studioDeleteProjectSummary",
        [](S s) { return s.studioDeleteProjectSummary(u"Pilot"_qs, 1, 2, 3, 4); },
        u"Delete \"Pilot\"? This also removes 1 assets, 2 storyboard groups, 3 videos, and 4 film "
        u"records. This cannot be undone.",
        u"确定删除“Pilot”吗？将同时删除 1 个资产、2 组分镜、3 个视频和 4 "
        u"个成片记录。此操作不可撤销。");
    row(
        "studioHoursAgo",
        [](S s) { return s.studioHoursAgo(23); },
        u"Updated 23h ago",
        u"23 小时前更新");
    // The count is grouped in threes with commas in both languages, independent of the locale of
    // the machine.
    row(
        "redeemedReferralCredits",
        [](S s) { return s.redeemedReferralCredits(1234567); },
        u"Redeemed 1,234,567 credits",
        u"已兑换 1,234,567 积分");
    // A whole percentage has no decimals, and 7.25 in the next row keeps both of its own. The
    // percent sign stands directly after the number.
    row(
        "referralRewardLabel 20",
        [](S s) { return s.referralRewardLabel(20); },
        u"Reward: 20% of the first paid subscription",
        u"奖励：首个付费订阅金额的 20%");
    row(
        "referralRewardLabel 7.25",
        [](S s) { return s.referralRewardLabel(7.25); },
        u"Reward: 7.25% of the first paid subscription",
        u"奖励：首个付费订阅金额的 7.25%");
    row(
        "referredOfferLabel",
        [](S s) { return s.referredOfferLabel(12.5); },
        u"Referred users receive 12.5% off their first month on eligible monthly plans.",
        u"被推荐用户在符合条件的月付套餐首月可享 12.5% 折扣。");
    row(
        "referralCapRemaining",
        [](S s) { return s.referralCapRemaining(u"40"_qs); },
        u"40 remaining",
        u"剩余 40");
    row(
        "referralCapUsage",
        [](S s) { return s.referralCapUsage(u"60"_qs, u"100"_qs); },
        u"60 used of 100",
        u"已使用 60 / 100");
    // The arguments are the first item, the last item and the total: 11, 20 and 42 give "11-20 of
    // 42".
    row(
        "referralInvitePaginationRange",
        [](S s) { return s.referralInvitePaginationRange(11, 20, 42); },
        u"Showing 11-20 of 42",
        u"显示 11-20，共 42");
    // Values are inserted once: a value that looks like a placeholder stays as it is.
    row(
        "placeholder-like value",
        [](S s) { return s.quotaCycle(u"%2"_qs, u"%1"_qs); },
        u"Cycle %2 to %1",
        u"周期 %2 至 %1");
}

// The same stored call runs against both tables, so each row proves that the two languages take
// the same arguments.
void TestAppStringsParams::texts()
{
    QFETCH(Call, call);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(call(AppStrings::english()), english);
    QCOMPARE(call(AppStrings::chinese()), chinese);
}

// The column quoted holds only the quoted block; the test body adds the introduction of each
// language and the ending.
void TestAppStringsParams::quoteDraft_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("quoted");
    // Each line gets a mark of its own. The lines are "a", an empty one and "b"; the empty one
    // becomes ">" without a trailing space, which keeps the quote in one block.
    QTest::newRow("lines and an empty one") << u"a\n\nb"_qs << u"> a\n>\n> b"_qs;
    QTest::newRow("one line") << u"hello"_qs << u"> hello"_qs;
    // Empty content still counts as one empty line and so gives a single ">".
    QTest::newRow("empty") << QString() << u">"_qs;
    // A closing line feed starts one more, empty line: "x" and "" become "> x" and ">". It is not
    // trimmed away.
    QTest::newRow("trailing line feed") << u"x\n"_qs << u"> x\n>"_qs;
}

void TestAppStringsParams::quoteDraft()
{
    QFETCH(QString, content);
    QFETCH(QString, quoted);
    // The two line feeds after the quote leave a blank line, so text added to the draft starts
    // outside the quoted block.
    QCOMPARE(AppStrings::english().quoteDraft(content),
             u"Ask again using this context:\n"_qs + quoted + u"\n\n"_qs);
    QCOMPARE(AppStrings::chinese().quoteDraft(content),
             u"基于这段内容继续提问：\n"_qs + quoted + u"\n\n"_qs);
}

void TestAppStringsParams::groupedInteger_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    // The cast is needed because Qt Test requires the type of a value to match its column, and a
    // bare literal would be an int. Counting threes from the right splits 1234567 into 1, 234 and
    // 567.
    QTest::newRow("millions") << qint64(1234567) << u"1,234,567"_qs;
    QTest::newRow("three digits") << qint64(999) << u"999"_qs;
    // This is the smallest value that gets a comma; 999 above is the largest positive one without.
    QTest::newRow("thousand") << qint64(1000) << u"1,000"_qs;
    QTest::newRow("zero") << qint64(0) << u"0"_qs;
    QTest::newRow("negative") << qint64(-1234567) << u"-1,234,567"_qs;
    // The minus sign is not a digit. If it were counted as one, the three digits would be followed
    // by a fourth character and the result would be "-,123".
    QTest::newRow("negative three digits") << qint64(-123) << u"-123"_qs;
    // This value has no positive counterpart in qint64, so negating it to drop the sign would
    // overflow. Grouping has to work without that step.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min()
                            << u"-9,223,372,036,854,775,808"_qs;
}

void TestAppStringsParams::groupedInteger()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(TextNumberFormat::groupedInteger(value), text);
}

// Amounts are rounded to two decimals, then trailing zeros and a bare decimal point are dropped.
// The rows cover the rounding, the trimming and the sign.
void TestAppStringsParams::amount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Trimming may only touch zeros after the decimal point; otherwise 100 would shrink to 1.
    QTest::newRow("whole") << 100.0 << u"100"_qs;
    QTest::newRow("one decimal") << 12.5 << u"12.5"_qs;
    QTest::newRow("many decimals") << 3.14159 << u"3.14"_qs;
    QTest::newRow("tenth") << 0.1 << u"0.1"_qs;
    // Rounding comes before trimming: 2.999 becomes 3.00 and then 3.
    QTest::newRow("rounds up to whole") << 2.999 << u"3"_qs;
    // The carry runs through all the digits and adds one in front: 9.999 becomes 10.00, shown as
    // 10.
    QTest::newRow("rounds up to ten") << 9.999 << u"10"_qs;
    QTest::newRow("two decimals") << 7.25 << u"7.25"_qs;
    // Exact halves go away from zero; 1.005 and 2.675 are stored just below the half.
    QTest::newRow("exact half up") << 0.125 << u"0.13"_qs;
    // 2.625 is stored exactly, so it is a true half. Rounding halves to the even digit would give
    // 2.62.
    QTest::newRow("exact half up 2") << 2.625 << u"2.63"_qs;
    // Here both rules for halves agree on 0.38, so this row alone would not tell them apart; 0.125
    // and 2.625 do.
    QTest::newRow("exact half odd") << 0.375 << u"0.38"_qs;
    QTest::newRow("negative half") << -0.125 << u"-0.13"_qs;
    QTest::newRow("stored below half") << 1.005 << u"1"_qs;
    // Multiplying by 100 and rounding can lift this value onto the half and give 2.68. The result
    // has to follow the stored value, which is slightly smaller.
    QTest::newRow("stored below half 2") << 2.675 << u"2.67"_qs;
    QTest::newRow("negative") << -12.5 << u"-12.5"_qs;
    // Rounding leaves zero, and the minus sign must go with the lost digits so that "-0" is not
    // shown.
    QTest::newRow("tiny negative") << -0.001 << u"0"_qs;
    QTest::newRow("negative zero") << -0.0 << u"0"_qs;
    // 1e21 is beyond the range of qint64, so the whole part cannot pass through that type, and the
    // text must not switch to an exponent.
    QTest::newRow("large whole") << 1e21 << u"1000000000000000000000"_qs;
}

void TestAppStringsParams::amount()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(TextNumberFormat::amount(value), text);
    // Percent is amount with a sign appended, so each rounding row is checked for both functions.
    QCOMPARE(TextNumberFormat::percent(value), text + u'%');
}

// In contrast to amount, plainNumber does not round to two decimals and writes the number in full
// without an exponent.
void TestAppStringsParams::plainNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 5.0 << u"5"_qs;
    // The nearest double to 0.1 is not exactly 0.1. The text has to use the shortest digits that
    // identify the value, not its full binary expansion.
    QTest::newRow("tenth") << 0.1 << u"0.1"_qs;
    QTest::newRow("unrounded") << 12.345 << u"12.345"_qs;
    // General number formatting would turn to an exponent for a value this small; here the zeros
    // are written out.
    QTest::newRow("small") << 0.0000001 << u"0.0000001"_qs;
    QTest::newRow("negative") << -2.5 << u"-2.5"_qs;
}

void TestAppStringsParams::plainNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(TextNumberFormat::plainNumber(value), text);
}

QTEST_GUILESS_MAIN(TestAppStringsParams)
#include "tst_app_strings_params.moc"
