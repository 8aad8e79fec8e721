/*
 * Checks the AppStrings lookups that turn a code or a run state into display text, in English and
 * in Chinese. The two _data slots list the cases, and chatRunStatus and labels replay one row at a
 * time on AppStrings::english() and AppStrings::chinese(). In labels_data a row carries the call
 * itself as a std::function, so one short test body serves many methods. The last test takes its
 * cases from imageOptionLabels() instead and compares that table with what imageOptionLabel
 * returns. The tests share no state and do not depend on their order.
 */
#include "core/strings/app_strings.h"
#include "core/strings/image_option_labels.h"

#include <QSet>
#include <QTest>

#include <functional>

namespace {

using Call = std::function<QString(const AppStrings &)>;

// The values are streamed in the order of the columns that labels_data declares: call, English,
// Chinese. Both texts must be null-terminated, because fromUtf16 gets no length here and reads up
// to the terminator.
void row(const char *name, Call call, const char16_t *english, const char16_t *chinese)
{
    QTest::newRow(name) << call << QString::fromUtf16(english) << QString::fromUtf16(chinese);
}

} // namespace

// addColumn and QFETCH pass the callable through Qt's meta-type system, which has to know the
// type. The macro specialises a Qt template, so it must stay at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Call)

class TestAppStringsLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: it runs the one ending in _data first, then calls its partner
    // once per row. Renaming only one of the two breaks the pair.
    void chatRunStatus_data();
    void chatRunStatus();
    void labels_data();
    void labels();
    void imageOptionTableHoldsEveryKeyInBothLanguages();
};

// The rows pin an order of precedence. Activities such as approval_required and compressing win
// outright. Next a progress map whose phase is started decides, unless the activity is streaming.
// After that come the activities streaming and warming, then the status queued, and at last the
// general "Thinking..." text.
void TestAppStringsLabels::chatRunStatus_data()
{
    QTest::addColumn<QString>("activity");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");

    const auto add = [](const char *name,
                        const char16_t *activity,
                        const char16_t *progress,
                        const char16_t *status,
                        const char16_t *english,
                        const char16_t *chinese) {
        // Qt Test matches streamed values to columns by position, so this order has to follow the
        // addColumn calls above.
        QTest::newRow(name) << QString::fromUtf16(activity) << QString::fromUtf16(progress)
                            << QString::fromUtf16(status) << QString::fromUtf16(english)
                            << QString::fromUtf16(chinese);
    };
    const char16_t *started = uR"({"phase":"started","kind":"web_search"})";
    // On its own the status queued gives "Waiting to start…", as the row "queued" shows; the
    // activity has to be looked at first.
    add("approval wins over status",
        u"approval_required",
        u"",
        u"queued",
        u"Approval required",
        u"需要批准");
    add("approval wins over progress",
        u"approval_required",
        started,
        u"",
        u"Approval required",
        u"需要批准");
    add("recovery",
        u"workspace_finalization_recovery",
        u"",
        u"",
        u"Recovering file delivery…",
        u"正在恢复文件交付…");
    // The same progress with no activity gives "Searching the web…", so this row fails if the
    // phase is tested before compressing.
    add("compressing", u"compressing", started, u"", u"Organizing context…", u"正在整理上下文…");
    add("backpressure",
        u"backpressure",
        u"",
        u"",
        u"Waiting for available capacity…",
        u"正在等待可用容量…");
    add("kind without operation", u"", started, u"", u"Searching the web…", u"正在搜索网页…");
    // Both keys are known here: web_search would give the search text, but operation is read first
    // and write gives "Updating files…".
    add("operation over kind",
        u"",
        uR"({"phase":"started","operation":"write","kind":"web_search"})",
        u"",
        u"Updating files…",
        u"正在修改文件…");
    // A JSON null counts as an absent operation. Reading it as a string, or stopping at it because
    // the key exists, would lose the tool_use text.
    add("null operation falls to kind",
        u"",
        uR"({"phase":"started","operation":null,"kind":"tool_use"})",
        u"",
        u"Using tools…",
        u"正在使用工具…");
    // The activity warming alone would give "Preparing…"; a started operation is more specific and
    // replaces it.
    add("publish",
        u"warming",
        uR"({"phase":"started","operation":"publish"})",
        u"",
        u"Publishing deliverables…",
        u"正在发布交付文件…");
    add("source_read",
        u"",
        uR"({"phase":"started","operation":"source_read"})",
        u"",
        u"Reading selected sources…",
        u"正在阅读选中的来源…");
    add("workspace_read",
        u"",
        uR"({"phase":"started","kind":"workspace_read"})",
        u"",
        u"Reading files…",
        u"正在读取文件…");
    add("workspace_update",
        u"",
        uR"({"phase":"started","kind":"workspace_update"})",
        u"",
        u"Processing files…",
        u"正在处理文件…");
    // Once the phase is started, an unknown operation ends in the general text. It does not fall
    // through to the status, or queued would give "Waiting to start…".
    add("unknown operation",
        u"",
        uR"({"phase":"started","operation":"dance"})",
        u"queued",
        u"Thinking...",
        u"正在思考中...");
    add("started without operation",
        u"",
        uR"({"phase":"started"})",
        u"",
        u"Thinking...",
        u"正在思考中...");
    add("streaming skips the phase rule",
        u"streaming",
        started,
        u"",
        u"Generating a response…",
        u"正在生成回复…");
    // Only the phase started makes kind count. With finished, web_search is ignored and the
    // activity warming supplies the text.
    add("other phase",
        u"warming",
        uR"({"phase":"finished","kind":"web_search"})",
        u"",
        u"Preparing…",
        u"正在准备…");
    add("no phase",
        u"",
        uR"({"kind":"web_search"})",
        u"queued",
        u"Waiting to start…",
        u"正在等待开始…");
    // Valid JSON that is an array has no phase to look up. It must be passed over without an error
    // so that the status still decides.
    add("progress not a map",
        u"",
        uR"(["started"])",
        u"queued",
        u"Waiting to start…",
        u"正在等待开始…");
    add("queued", u"", u"", u"queued", u"Waiting to start…", u"正在等待开始…");
    add("nothing", u"", u"", u"", u"Thinking...", u"正在思考中...");
    // Activities are compared with case: Approval_Required is not approval_required. The status
    // running has no text of its own either.
    add("unknown activity and status",
        u"Approval_Required",
        u"",
        u"running",
        u"Thinking...",
        u"正在思考中...");
}

void TestAppStringsLabels::chatRunStatus()
{
    QFETCH(QString, activity);
    QFETCH(QString, progress);
    QFETCH(QString, status);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    // Empty text is not valid JSON, so rows without progress pass a default Json value instead of
    // going through the parser.
    const Json map = progress.isEmpty() ? Json() : Json::parse(progress.toStdString());
    QCOMPARE(AppStrings::english().chatRunStatus(activity, map, status), english);
    QCOMPARE(AppStrings::chinese().chatRunStatus(activity, map, status), chinese);
}

// Besides known codes, the rows record what each method does with a code it does not know, which
// differs: some return the code, some reshape it and some settle on a default label.
void TestAppStringsLabels::labels_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");

    using S = const AppStrings &;
    row(
        "scenario title",
        [](S s) { return s.imageScenarioTitle(u"icon_maker"_qs); },
        u"ICON Maker",
        u"图标生成器");
    row(
        "scenario description",
        [](S s) { return s.imageScenarioDescription(u"brand_merch"_qs); },
        u"Turn a logo and brand system into merchandise concepts.",
        u"把 Logo 和品牌体系转化为周边产品概念。");
    row(
        "scenario hint",
        [](S s) { return s.imagePromptHint(u"text_to_image"_qs); },
        u"Describe the image you want to generate...",
        u"描述你想生成的图片...");
    row(
        "scenario title last",
        [](S s) { return s.imageScenarioTitle(u"virtual_styling"_qs); },
        u"Versatile Styling",
        u"电商出图");
    // An unknown scenario title falls back to the code itself, underscores included, in both
    // languages.
    row(
        "unknown scenario title",
        [](S s) { return s.imageScenarioTitle(u"sketch_to_art"_qs); },
        u"sketch_to_art",
        u"sketch_to_art");
    row(
        "unknown scenario description",
        [](S s) { return s.imageScenarioDescription(u"sketch_to_art"_qs); },
        u"",
        u"");
    // The lookup is case-sensitive: this spelling does not get the hint that text_to_image gets
    // above.
    row(
        "unknown scenario hint",
        [](S s) { return s.imagePromptHint(u"Text_To_Image"_qs); },
        u"",
        u"");
    row(
        "styling checking",
        [](S s) { return s.stylingAssessment(u"checking"_qs); },
        u"Checking the model reference…",
        u"正在验证模特参考图…");
    row(
        "styling unable",
        [](S s) { return s.stylingAssessment(u"unable_to_verify"_qs); },
        u"Unable to verify an adult model. Choose another image.",
        u"无法验证为成年模特，请更换图片");
    row(
        "styling unknown", [](S s) { return s.stylingAssessment(u"idle"_qs); }, u"", u"");

    row(
        "option label",
        [](S s) { return s.imageOptionLabel(u"all_white"_qs); },
        u"Pure white studio",
        u"纯白影棚");
    row(
        "option group",
        [](S s) { return s.imageOptionLabel(u"palette"_qs); },
        u"Color palette",
        u"色彩");
    row(
        "option auto", [](S s) { return s.imageOptionLabel(u"auto"_qs); }, u"Auto", u"自动");
    row(
        "option last",
        [](S s) { return s.imageOptionLabel(u"golden_hour"_qs); },
        u"Golden hour",
        u"黄金时刻");
    // An option code missing from the table is still made readable: its underscores become spaces,
    // so moody_night_city turns into "moody night city".
    row(
        "option unknown",
        [](S s) { return s.imageOptionLabel(u"moody_night_city"_qs); },
        u"moody night city",
        u"moody night city");
    // The Chinese column carries the proof here: the lower-case code square is in the table, yet
    // Square comes back untranslated.
    row(
        "option case-sensitive",
        [](S s) { return s.imageOptionLabel(u"Square"_qs); },
        u"Square",
        u"Square");
    row(
        "option empty", [](S s) { return s.imageOptionLabel(QString()); }, u"", u"");

    row(
        "animation none", [](S s) { return s.overlayAnimationName(u"none"_qs); }, u"None", u"无");
    row(
        "animation pop", [](S s) { return s.overlayAnimationName(u"pop"_qs); }, u"Pop", u"弹出");
    // The overlay methods answer an unmatched code with a default label rather than the code: Fade
    // here, and Center, Top, Sans serif and End card in the rows below.
    row(
        "animation other",
        [](S s) { return s.overlayAnimationName(u"spin"_qs); },
        u"Fade",
        u"淡入");
    row(
        "align right", [](S s) { return s.overlayAlignName(u"right"_qs); }, u"Right", u"右对齐");
    row(
        "align other", [](S s) { return s.overlayAlignName(u"LEFT"_qs); }, u"Center", u"居中");
    row(
        "position bottom",
        [](S s) { return s.overlayPositionName(u"bottom"_qs); },
        u"Bottom (subtitle conflict)",
        u"底部（会与字幕冲突）");
    row(
        "position empty", [](S s) { return s.overlayPositionName(QString()); }, u"Top", u"顶部");
    row(
        "font mono", [](S s) { return s.overlayFontName(u"mono"_qs); }, u"Monospace", u"等宽体");
    row(
        "font other",
        [](S s) { return s.overlayFontName(u"sans"_qs); },
        u"Sans serif",
        u"无衬线体");
    row(
        "preset badge", [](S s) { return s.overlayPresetName(u"badge"_qs); }, u"Badge", u"标签");
    row(
        "preset other", [](S s) { return s.overlayPresetName(QString()); }, u"End card", u"收尾卡");

    // The English table shows coupon statuses as the raw code, while the Chinese one translates
    // the known ones. An unknown status comes back as it is in both.
    row(
        "coupon status",
        [](S s) { return s.billingCouponStatus(u"claimed"_qs); },
        u"claimed",
        u"已领取");
    row(
        "coupon status refunded",
        [](S s) { return s.billingCouponStatus(u"partially_refunded"_qs); },
        u"partially_refunded",
        u"部分退款");
    row(
        "coupon status unknown",
        [](S s) { return s.billingCouponStatus(u"voided"_qs); },
        u"voided",
        u"voided");
    row(
        "payment kind",
        [](S s) { return s.billingCouponPaymentKind(u"credit_topup"_qs); },
        u"Credit top-up",
        u"额度充值");
    row(
        "payment kind unknown",
        [](S s) { return s.billingCouponPaymentKind(u"gift"_qs); },
        u"gift",
        u"gift");

    row(
        "usage LLM", [](S s) { return s.usageCategory(u"LLM"_qs); }, u"LLM", u"LLM");
    row(
        "usage Compute", [](S s) { return s.usageCategory(u"Compute"_qs); }, u"Compute", u"计算");
    row(
        "usage AppPlatform",
        [](S s) { return s.usageCategory(u"AppPlatform"_qs); },
        u"App Platform",
        u"App Platform");
    row(
        "usage Marketplace",
        [](S s) { return s.usageCategory(u"Marketplace"_qs); },
        u"Marketplace",
        u"应用市场");
    row(
        "usage unknown", [](S s) { return s.usageCategory(u"Voice"_qs); }, u"Voice", u"Voice");
    // Compute has a Chinese label, but compute does not match it and is returned unchanged.
    row(
        "usage case-sensitive",
        [](S s) { return s.usageCategory(u"compute"_qs); },
        u"compute",
        u"compute");

    row(
        "model type chat", [](S s) { return s.planModelTypeLabel(u"chat"_qs); }, u"Chat", u"对话");
    // Model types, unlike usage categories, are matched without regard to case, so IMAGE and image
    // share one label.
    row(
        "model type upper",
        [](S s) { return s.planModelTypeLabel(u"IMAGE"_qs); },
        u"Image",
        u"图像");
    row(
        "model type mixed",
        [](S s) { return s.planModelTypeLabel(u"Embedding"_qs); },
        u"Embedding",
        u"嵌入");
    row(
        "model type video",
        [](S s) { return s.planModelTypeLabel(u"video"_qs); },
        u"Video",
        u"视频");
    row(
        "model type other",
        [](S s) { return s.planModelTypeLabel(u"audio"_qs); },
        u"Audio",
        u"Audio");
    // For an unknown type only the first letter is raised and the rest is kept: rERANK becomes
    // RERANK. Lower-casing the rest would give Rerank.
    row(
        "model type other keeps rest",
        [](S s) { return s.planModelTypeLabel(u"rERANK"_qs); },
        u"RERANK",
        u"RERANK");
    // Raising the first letter must cope with text that has no first letter.
    row(
        "model type empty", [](S s) { return s.planModelTypeLabel(QString()); }, u"", u"");
}

void TestAppStringsLabels::labels()
{
    QFETCH(Call, call);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(call(AppStrings::english()), english);
    QCOMPARE(call(AppStrings::chinese()), chinese);
}

void TestAppStringsLabels::imageOptionTableHoldsEveryKeyInBothLanguages()
{
    const auto table = imageOptionLabels();
    // Adding or removing an option means changing this count and the one at the end; the two
    // checks below also pin the first and last entries.
    QCOMPARE(table.size(), 160u);
    QCOMPARE(table.front().code, u"square");
    QCOMPARE(table.back().code, u"golden_hour");
    QSet<QString> keys;
    for (const CodeLabel &label : table) {
        const QString key = label.code.toString();
        // The key is passed as the message so that a failure names the entry, which a loop without
        // data rows would not show.
        QVERIFY2(!label.english.isEmpty() && !label.chinese.isEmpty(), qPrintable(key));
        // Going through the public lookup proves that each entry can be reached by its code and
        // that the two languages are not swapped.
        QCOMPARE(AppStrings::english().imageOptionLabel(key), label.english);
        QCOMPARE(AppStrings::chinese().imageOptionLabel(key), label.chinese);
        keys.insert(key);
    }
    // The set drops repeats, so a code listed twice would leave 159 keys although the table still
    // has 160 entries.
    QCOMPARE(keys.size(), 160);
}

// No widgets are used, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestAppStringsLabels)
#include "tst_app_strings_labels.moc"
