/*
 * Checks the reading of usage replies, the text formats for tokens, times and money, the date
 * ranges behind the presets, and the spend chart. The chart is tested along its data path: daily
 * buckets go into UsageChartData, which groups them into one row per day and one column per model,
 * and UsageChartGeometry then turns those rows into bars, grid lines and day labels at fixed
 * positions. Inputs such as today's date and the canvas width are passed in, so results can be
 * compared exactly.
 */
#include "features/billing/usage/usage_chart_data.h"
#include "features/billing/usage/usage_chart_geometry.h"
#include "features/billing/usage/usage_format.h"
#include "features/billing/usage/usage_range_preset.h"
#include "features/billing/usage/usage_summary.h"
#include "features/billing/usage/usage_transaction_page.h"

#include "core/strings/app_strings.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

// Argument order follows the chart tests' way of reading a bucket: day, model, spend. An empty day
// or model is allowed and is used below to test skipping.
UsageDailyBucket bucket(const char *day, const char *model, double spend)
{
    return {QString::fromUtf8(day), QString::fromUtf8(model), spend};
}

} // namespace

class TestUsageModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summary();
    void buckets();
    void tokens_data();
    void tokens();
    void transactions();
    void formatTokens_data();
    void formatTokens();
    void formatUtc_data();
    void formatUtc();
    void amounts();
    void presets_data();
    void presets();
    void chartData();
    void cumulativeContinuesOverGaps();
    void zeroSpendChart();
    void labelSteps_data();
    void labelSteps();
    void barsStackTopModelAtTheBottom();
    void shortMoney();
};

// Amounts may come as text, as a number or as null, which counts as 0. The bare 4 in "daily" is no
// object and is left out, so one bucket remains.
void TestUsageModels::summary()
{
    const UsageSummary summary = UsageSummary::fromJson(
        j(R"({"totals":{"totalSpendUsd":"12.5","includedUsd":2,"onDemandUsd":null},
              "billingMode":"credit_pack","daily":[{"day":"2026-12-01","model":"m","spendUsd":1}, 4]})"));
    QCOMPARE(summary.totalSpendUsd, 12.5);
    QCOMPARE(summary.includedUsd, 2.0);
    QCOMPARE(summary.onDemandUsd, 0.0);
    QCOMPARE(summary.daily.size(), 1);
    QVERIFY(summary.creditPack);
    // The billing mode is compared letter by letter: other capitals do not count as a credit pack.
    QVERIFY(!UsageSummary::fromJson(j(R"({"billingMode":"Credit_Pack"})")).creditPack);
    QVERIFY(!UsageSummary::fromJson(j(R"({"totals":3})")).creditPack);
    QCOMPARE(UsageSummary::fromJson(Json()).totalSpendUsd, 0.0);
}

void TestUsageModels::buckets()
{
    // "date" stands in for a missing "day", and a null "spendUsd" makes way for "spend_usd", whose
    // text "1.5" is read as a number.
    const UsageDailyBucket fallback = UsageDailyBucket::fromJson(
        j(R"({"date":"2026-12-02","model":"m","spendUsd":null,"spend_usd":"1.5"})"));
    QCOMPARE(fallback.day, u"2026-12-02"_s);
    QCOMPARE(fallback.spendUsd, 1.5);
    // Fields of the wrong type become empty text or 0 and the bucket is still returned. It does no
    // harm in the chart, where buckets without a day or model are skipped.
    const UsageDailyBucket wrong =
        UsageDailyBucket::fromJson(j(R"({"day":5,"model":[],"spendUsd":"lots"})"));
    QCOMPARE(wrong.day, QString());
    QCOMPARE(wrong.model, QString());
    QCOMPARE(wrong.spendUsd, 0.0);
}

void TestUsageModels::tokens_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("tokens");
    // Token counts are cut towards zero here, so 12.9 gives 12 and -12.9 gives -12; rounding down
    // would give -13. The dashboard's reader rounds instead, so the two cannot be swapped.
    QTest::newRow("real cut") << u"12.9"_s << qint64(12);
    QTest::newRow("negative real") << u"-12.9"_s << qint64(-12);
    QTest::newRow("integer text") << u"\"12\""_s << qint64(12);
    // Text must be a whole number. "12.5" is not cut to 12 but counts as unreadable and gives 0.
    QTest::newRow("decimal text") << u"\"12.5\""_s << qint64(0);
    QTest::newRow("boolean") << u"true"_s << qint64(0);
}

void TestUsageModels::tokens()
{
    QFETCH(QString, value);
    QFETCH(qint64, tokens);
    Json row = Json::object();
    row["totalTokens"] = Json::parse(value.toStdString());
    QCOMPARE(UsageTransaction::fromJson(row).totalTokens, tokens);
}

void TestUsageModels::transactions()
{
    // The bare 3 is dropped, so two rows remain. The first uses the spellings with underscores,
    // and its numeric "resource" becomes empty text.
    const UsageTransactionPage page = UsageTransactionPage::fromJson(j(R"({"rows":[
        {"created_at":"2026-12-01T10:00:00Z","category":"llm","resource":7,"aggregationPeriod":"day",
         "total_tokens":5,"value_usd":"0.5","fully_included":true},
        {"createdAt":"x","category":"Marketplace","fullyIncluded":"true"}, 3],
        "hasNextPage":false,"has_next_page":true})"));
    QCOMPARE(page.rows.size(), 2);
    // A category that is not known, such as "llm", is marked unknown and the row is kept.
    QCOMPARE(page.rows[0].category, UsageTransactionCategory::unknown);
    QCOMPARE(page.rows[0].resource, QString());
    QCOMPARE(page.rows[0].aggregationPeriod, std::optional<QString>(u"day"_s));
    QCOMPARE(page.rows[0].valueUsd, 0.5);
    QVERIFY(page.rows[0].fullyIncluded);
    QCOMPARE(page.rows[1].category, UsageTransactionCategory::marketplace);
    // Only a JSON true counts as included; the text "true" does not.
    QVERIFY(!page.rows[1].fullyIncluded);
    // The two spellings disagree here, and a true under either is enough: a false "hasNextPage"
    // does not hide the true "has_next_page".
    QVERIFY(page.hasNextPage);
    QVERIFY(!UsageTransactionPage::fromJson(j(R"({"rows":{},"hasNextPage":"true"})")).hasNextPage);
    // An object where the list of rows should be gives an empty page rather than an error.
    QVERIFY(UsageTransactionPage::fromJson(j(R"({"rows":{}})")).rows.isEmpty());
}

void TestUsageModels::formatTokens_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    // Zero is shown as a dash, while other small counts are printed in full.
    QTest::newRow("zero") << qint64(0) << u"—"_s;
    QTest::newRow("999") << qint64(999) << u"999"_s;
    // One decimal is kept only when it says something: 1,500 gives 1.5K, but 2,000 gives 2K and
    // not 2.0K.
    QTest::newRow("1,500") << qint64(1500) << u"1.5K"_s;
    QTest::newRow("2,000") << qint64(2000) << u"2K"_s;
    // The unit is chosen before rounding, so 999.999 thousand rounds to 1000K and does not move up
    // to 1M.
    QTest::newRow("999,999") << qint64(999'999) << u"1000K"_s;
    QTest::newRow("1,000,000") << qint64(1'000'000) << u"1M"_s;
    QTest::newRow("2,000,000") << qint64(2'000'000) << u"2M"_s;
}

void TestUsageModels::formatTokens()
{
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(UsageFormat::tokens(n), text);
}

void TestUsageModels::formatUtc_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeDay");
    QTest::addColumn<QString>("shown");
    QTest::newRow("instant") << u"2026-12-20T09:05:00Z"_s << false << u"2026-12-20 09:05 UTC"_s;
    // The offset is applied before printing: 01:05 at eight hours behind UTC is 09:05 UTC.
    QTest::newRow("offset") << u"2026-12-20T01:05:00-08:00"_s << false << u"2026-12-20 09:05 UTC"_s;
    QTest::newRow("whole day") << u"2026-12-20T00:00:00Z"_s << true << u"2026-12-20 UTC"_s;
    // Text that is no date is passed through unchanged, so the reader still sees what was sent.
    QTest::newRow("unparseable") << u"yesterday"_s << false << u"yesterday"_s;
}

void TestUsageModels::formatUtc()
{
    QFETCH(QString, text);
    QFETCH(bool, wholeDay);
    QFETCH(QString, shown);
    QCOMPARE(UsageFormat::utc(text, wholeDay), shown);
}

void TestUsageModels::amounts()
{
    const AppStrings &english = AppStrings::english();
    QCOMPARE(UsageFormat::amount(12.5, false, english), u"$12.50"_s);
    // One dollar is 100 credits, so 12.5 becomes 1,250, with grouping and no empty decimals.
    QCOMPARE(UsageFormat::amount(12.5, true, english), u"1,250 credits"_s);
    // 0.00012345 times 100 is 0.012345. With 8 passed as the last argument the small amount keeps
    // its digits instead of being rounded away to 0.
    QCOMPARE(UsageFormat::amount(0.00012345, true, english, 8), u"0.012345 credits"_s);
    QCOMPARE(UsageFormat::amount(1, true, AppStrings::chinese()), u"100 积分"_s);
}

void TestUsageModels::presets_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<UsageRangePreset>("preset");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // The 31st is chosen because February has no such day: going back a month must land on the
    // whole of February and not spill over.
    const QDate march(2026, 3, 31);
    QTest::newRow("1d") << march << UsageRangePreset::oneDay << u"2026-03-31"_s << u"2026-03-31"_s;
    // Both ends belong to the range, so seven days ending on the 31st start on the 25th, and
    // thirty days start on the 2nd.
    QTest::newRow("7d") << march << UsageRangePreset::sevenDays << u"2026-03-25"_s
                        << u"2026-03-31"_s;
    QTest::newRow("30d") << march << UsageRangePreset::thirtyDays << u"2026-03-02"_s
                         << u"2026-03-31"_s;
    QTest::newRow("mtd") << march << UsageRangePreset::monthToDate << u"2026-03-01"_s
                         << u"2026-03-31"_s;
    QTest::newRow("last month") << march << UsageRangePreset::lastMonth << u"2026-02-01"_s
                                << u"2026-02-28"_s;
    QTest::newRow("leap year") << QDate(2028, 3, 31) << UsageRangePreset::lastMonth
                               << u"2028-02-01"_s << u"2028-02-29"_s;
    // From January the month before lies in the previous year, so the year has to step back as
    // well.
    QTest::newRow("january") << QDate(2027, 1, 1) << UsageRangePreset::lastMonth << u"2026-12-01"_s
                             << u"2026-12-31"_s;
}

void TestUsageModels::presets()
{
    QFETCH(QDate, today);
    QFETCH(UsageRangePreset, preset);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // Today comes from the row and not from the system clock, so the expected dates hold on any
    // day the test is run.
    QCOMPARE(resolveUsagePreset(preset, today), (UsageRange{from, to}));
}

void TestUsageModels::chartData()
{
    // b is first seen but spends less: a comes first and sits at the bottom of the stacks.
    const UsageChartData data = UsageChartData::fromBuckets({bucket("2026-12-02", "b", 1),
                                                             bucket("2026-12-01", "a", 2),
                                                             bucket("2026-12-02", "a", 3),
                                                             bucket("", "a", 100),
                                                             bucket("2026-12-03", "", 100),
                                                             bucket("2026-12-01", "c", 1)},
                                                            UsageChartMode::daily);
    // Totals set the order: a has 2 + 3 = 5, while b and c have 1 each and keep the order they
    // were first seen in. The two buckets of 100 lack a day or a model and are skipped; counted,
    // they would add a third day or raise a to 105.
    QCOMPARE(data.models, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(data.rows.size(), 2);
    // Days are sorted, although the 2nd came first in the input. Values line up with the list of
    // models, and a model without spend that day gets 0.0, so each row has the same length.
    QCOMPARE(data.rows[0], (UsageChartRow{u"2026-12-01"_s, {2.0, 0.0, 1.0}}));
    QCOMPARE(data.rows[1], (UsageChartRow{u"2026-12-02"_s, {3.0, 1.0, 0.0}}));
    // Ties keep their first appearance.
    const UsageChartData tie = UsageChartData::fromBuckets(
        {bucket("2026-12-01", "y", 1), bucket("2026-12-01", "x", 1)}, UsageChartMode::daily);
    QCOMPARE(tie.models, (QStringList{u"y"_s, u"x"_s}));
}

void TestUsageModels::cumulativeContinuesOverGaps()
{
    const QList<UsageDailyBucket> buckets = {bucket("2026-12-01", "A", 1.0),
                                             bucket("2026-12-03", "A", 2.0),
                                             bucket("2026-12-03", "B", 1.0)};
    const UsageChartData data = UsageChartData::fromBuckets(buckets, UsageChartMode::cumulative);
    // December 2 has no bucket and gets no row, but the running sums carry on across it.
    QCOMPARE(data.rows.size(), 2);
    QCOMPARE(data.rows[0], (UsageChartRow{u"2026-12-01"_s, {1.0, 0.0}}));
    // A carries its 1 forward and adds 2, giving 3. B has its first spend on this day, so its
    // earlier row holds 0.
    QCOMPARE(data.rows[1], (UsageChartRow{u"2026-12-03"_s, {3.0, 1.0}}));
    // The order of the models is the same in both modes, so a model keeps its place in the stacks
    // when the mode changes.
    QCOMPARE(UsageChartData::fromBuckets(buckets, UsageChartMode::daily).models, data.models);
}

// A day with a spend of 0 still makes a row, but the largest stack is then 0. The geometry must
// cope with that scale: no bars, and all five grid lines labelled as zero.
void TestUsageModels::zeroSpendChart()
{
    const UsageChartData data =
        UsageChartData::fromBuckets({bucket("2026-12-01", "a", 0)}, UsageChartMode::daily);
    QCOMPARE(data.rows.size(), 1);
    const UsageChartGeometry dollars = UsageChartGeometry::compute(data, false, 400);
    QVERIFY(dollars.bars.isEmpty());
    QCOMPARE(dollars.grid.size(), 5);
    for (const UsageChartGeometry::GridLine &line : dollars.grid)
        QCOMPARE(line.label, u"$0.00"_s);
    for (const UsageChartGeometry::GridLine &line :
         UsageChartGeometry::compute(data, true, 400).grid)
        QCOMPARE(line.label, u"0"_s);
    // From the plot's bottom up to its top.
    QCOMPARE(dollars.grid.first().y, 208.0);
    // y grows downwards, so the first line, at the bottom, has the larger value. 208 less 8 leaves
    // a plot 200 high.
    QCOMPARE(dollars.grid.last().y, 8.0);
}

void TestUsageModels::labelSteps_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("labelled");
    QTest::newRow("7 rows") << 7 << QList<int>{0, 1, 2, 3, 4, 5, 6};
    // Long ranges label only some days. The step is 5 for 30 rows and 2 for 8 rows, which is the
    // row count divided by 7 and rounded up. The last row is added even when it is off the step,
    // as 29 and 7 are here.
    QTest::newRow("30 rows") << 30 << QList<int>{0, 5, 10, 15, 20, 25, 29};
    QTest::newRow("8 rows") << 8 << QList<int>{0, 2, 4, 6, 7};
}

void TestUsageModels::labelSteps()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, labelled);
    QList<UsageDailyBucket> buckets;
    // Days are padded to two digits so that they form proper ISO dates, and November's 30 days
    // just cover the longest case.
    for (int day = 1; day <= rows; ++day)
        buckets.append({u"2026-11-%1"_s.arg(day, 2, 10, QLatin1Char('0')), u"m"_s, 1.0});
    const UsageChartGeometry geometry = UsageChartGeometry::compute(
        UsageChartData::fromBuckets(buckets, UsageChartMode::daily), false, 1400);
    QList<int> got;
    for (const UsageChartGeometry::DayLabel &label : geometry.days)
        got.append(label.row);
    QCOMPARE(got, labelled);
    QCOMPARE(geometry.days.first().text, u"11/1"_s);
}

void TestUsageModels::barsStackTopModelAtTheBottom()
{
    const UsageChartData data = UsageChartData::fromBuckets(
        {bucket("2026-12-01", "small", 1), bucket("2026-12-01", "big", 3)}, UsageChartMode::daily);
    const UsageChartGeometry geometry = UsageChartGeometry::compute(data, false, 460);
    QCOMPARE(geometry.bars.size(), 2);
    // One row: slot 400, bar 28 wide centred at 248; the plot is 200 high, its bottom at 208.
    QCOMPARE(geometry.bars[0].model, 0);
    // The stack of 3 + 1 = 4 fills the full 200. The larger share takes 3 / 4 of it, 150, from y
    // 58 down to 208. The bar's left edge is 248 - 14 = 234.
    QCOMPARE(geometry.bars[0].rect, QRectF(234, 58, 28, 150));
    // The remaining 1 / 4 is 50 high and ends where the lower bar begins, at y 58.
    QCOMPARE(geometry.bars[1].rect, QRectF(234, 8, 28, 50));
    // Thirty rows need 42 * 30 + 58 = 1318, more than the 300 available, so the canvas grows past
    // its view. At 2000 there is room enough and the given width is used.
    QCOMPARE(UsageChartGeometry::canvasWidth(300, 30), 42 * 30 + 58);
    QCOMPARE(UsageChartGeometry::canvasWidth(2000, 30), 2000);
}

void TestUsageModels::shortMoney()
{
    // Precision drops as amounts grow, to keep axis labels short: 9.5 keeps its cents, 12.4 loses
    // them, and 1240 becomes 1.2 thousand.
    QCOMPARE(UsageFormat::shortMoney(1240), u"$1.2k"_s);
    QCOMPARE(UsageFormat::shortMoney(12.4), u"$12"_s);
    QCOMPARE(UsageFormat::shortMoney(9.5), u"$9.50"_s);
    // The year and the leading zeros are dropped. Text that is no date comes back as it was.
    QCOMPARE(UsageChartGeometry::dayLabel(u"2026-03-07"_s), u"3/7"_s);
    QCOMPARE(UsageChartGeometry::dayLabel(u"soon"_s), u"soon"_s);
}

QTEST_MAIN(TestUsageModels)
#include "tst_usage_models.moc"
