/*
 * Checks how JSON replies for the dashboard are read into structs, and how those structs become
 * display text and bar heights. The parsing slots feed literal JSON to the fromJson functions and
 * compare the resulting fields, with most cases aimed at missing, null or wrongly typed values.
 * The formatting slots fill structs or numbers by hand and pass in the string tables and the
 * current time, so their results do not depend on a server, the system clock or the user's
 * language. Where a slot has a partner ending in _data, Qt Test runs it once for each row the
 * partner adds.
 */
#include "features/billing/dashboard/dashboard_format.h"
#include "features/billing/dashboard/dashboard_model_analytics.h"
#include "features/billing/dashboard/dashboard_read.h"
#include "features/billing/dashboard/dashboard_summary.h"
#include "features/billing/dashboard/dashboard_trend_chart.h"

#include "features/billing/texts/billing_texts.h"

#include "core/strings/app_strings.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

} // namespace

// Qt Test runs the private slots in the order they are declared here. Each slot builds its own
// values and leaves nothing behind for the next, so slots can be added or moved freely.
class TestDashboardModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void integers_data();
    void integers();
    void combinedFallsBackToTheTopLevel();
    void agentsAndActiveCount();
    void vsYesterdayKeys();
    void subaccountUsage_data();
    void subaccountUsage();
    void events();
    void modelNames_data();
    void modelNames();
    void emptyReplies();
    void formatTokens_data();
    void formatTokens();
    void vsYesterdayText();
    void timeAgo_data();
    void timeAgo();
    void eventMessages();
    void captions();
    void barFractions();
};

void TestDashboardModels::integers_data()
{
    // The column holds JSON source, not the value itself: 42 in escaped quotes is a JSON string,
    // while a bare 1500 is a number.
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << u"1500"_s << qint64(1500);
    QTest::newRow("real rounds") << u"1500.6"_s << qint64(1501);
    // The two halves together pin the rounding down. Half to even would turn 2.5 into 2, and
    // always rounding halves up would turn -2.5 into -2.
    QTest::newRow("half away from zero") << u"2.5"_s << qint64(3);
    QTest::newRow("negative half") << u"-2.5"_s << qint64(-3);
    QTest::newRow("integer text") << u"\"42\""_s << qint64(42);
    QTest::newRow("decimal text") << u"\"1500.6\""_s << qint64(1501);
    // Values that are not numbers count as 0, so one bad field does not cost the whole reply.
    QTest::newRow("word") << u"\"many\""_s << qint64(0);
    QTest::newRow("boolean") << u"true"_s << qint64(0);
    QTest::newRow("null") << u"null"_s << qint64(0);
}

void TestDashboardModels::integers()
{
    QFETCH(QString, value);
    QFETCH(qint64, expected);
    const Json json = Json::parse(value.toStdString());
    // The reader takes a pointer, with nullptr for a value that is not there, and the "null" row
    // goes that way. The agent below gets the same null as a present key, so both forms must give
    // 0.
    QCOMPARE(DashboardRead::integer(json.is_null() ? nullptr : &json), expected);
    const DashboardAgent agent = DashboardAgent::fromJson({{"id", "a"}, {"tokensUsed", json}});
    QCOMPARE(agent.tokensUsed, expected);
}

// Older or flatter replies are covered too: figures at the top level are taken as the combined
// ones when "combined" has nothing to offer. They do not leak into platform or subaccount, which
// stay at 0.
void TestDashboardModels::combinedFallsBackToTheTopLevel()
{
    const DashboardTokenScopes top =
        DashboardTokenScopes::fromJson(j(R"({"today":12,"sevenDays":80})"));
    QCOMPARE(top.combined.today, 12);
    QCOMPARE(top.combined.sevenDays, 80);
    QCOMPARE(top.platform.today, 0);
    QCOMPARE(top.subaccount.sevenDays, 0);
    // An empty object and a value of the wrong type both lead to the top-level 5. Only a real
    // figure inside "combined" wins, as the 7 does in the last case.
    QCOMPARE(DashboardTokenScopes::fromJson(j(R"({"combined":{},"today":5})")).combined.today, 5);
    QCOMPARE(DashboardTokenScopes::fromJson(j(R"({"combined":3,"today":5})")).combined.today, 5);
    QCOMPARE(
        DashboardTokenScopes::fromJson(j(R"({"combined":{"today":7},"today":5})")).combined.today,
        7);
}

void TestDashboardModels::agentsAndActiveCount()
{
    // Five entries go in and three come out: the one with an empty id and the bare string "x" are
    // dropped, while "b" stays although it has no status.
    const DashboardSummary summary = DashboardSummary::fromJson(j(R"({"agents":[
        {"id":"a","status":"running","tokens_used":3},{"id":"","status":"running"},
        {"id":"b"},{"id":"c","status":"error","tokensUsed":null,"tokens_used":9},"x"]})"));
    QCOMPARE(summary.agents.size(), 3);
    // The dropped entry was also "running", so a count taken over the raw list would give 2.
    QCOMPARE(summary.activeAgents(), 1);
    QCOMPARE(summary.agents[0].tokensUsed, 3);
    QCOMPARE(summary.agents[1].status, QString());
    // A null under "tokensUsed" counts as missing, so the value is taken from "tokens_used".
    QCOMPARE(summary.agents[2].tokensUsed, 9);
}

// The field is optional because a missing comparison and a change of 0 are shown with different
// texts. Null under both spellings is still missing, not 0.
void TestDashboardModels::vsYesterdayKeys()
{
    QCOMPARE(DashboardTokenStats::fromJson(j(R"({"vs_yesterday":-12})")).vsYesterday,
             std::optional<qint64>(-12));
    QCOMPARE(DashboardTokenStats::fromJson(j(R"({})")).vsYesterday, std::nullopt);
    QCOMPARE(
        DashboardTokenStats::fromJson(j(R"({"vsYesterday":null,"vs_yesterday":null})")).vsYesterday,
        std::nullopt);
    // With both spellings filled in, "vsYesterday" wins over "vs_yesterday", and the text "4" is
    // read as a number.
    QCOMPARE(
        DashboardTokenStats::fromJson(j(R"({"vsYesterday":"4","vs_yesterday":9})")).vsYesterday,
        std::optional<qint64>(4));
}

void TestDashboardModels::subaccountUsage_data()
{
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<bool>("usage");
    QTest::newRow("today") << uR"({"subaccount":{"today":1}})"_s << true;
    QTest::newRow("seven days") << uR"({"subaccount":{"seven_days":3}})"_s << true;
    // Both totals are 0 here, so the single trend point of 5 tokens has to be enough. In the next
    // row the point holds 0 and does not count.
    QTest::newRow("one trend point")
        << uR"({"subaccount":{"today":0,"sevenDays":0,"trend":[{"date":"1/2","tokens":5}]}})"_s
        << true;
    QTest::newRow("zero trend") << uR"({"subaccount":{"trend":[{"tokens":0}]}})"_s << false;
    // The top-level 5 feeds the combined figures only, so it is no sign of subaccount usage.
    QTest::newRow("none") << uR"({"today":5})"_s << false;
}

void TestDashboardModels::subaccountUsage()
{
    QFETCH(QString, tokens);
    QFETCH(bool, usage);
    QCOMPARE(DashboardTokenScopes::fromJson(Json::parse(tokens.toStdString())).hasSubaccountUsage(),
             usage);
}

// The first event collects the clean-up rules: a message of spaces and an empty channel become
// nullopt, " gpt " is trimmed, and the text "1200" becomes a number. The second is dropped for its
// empty id even though it has a message.
void TestDashboardModels::events()
{
    const DashboardSummary summary = DashboardSummary::fromJson(j(R"({"events":[
        {"id":"e1","message":"   ","message_template":"subAccountRequest",
         "messageValues":{"model":" gpt ","tokens":"1200"},"level":"warn","channel":"",
         "scope":"subaccount","createdAt":"2026-01-01T00:00:00Z",
         "created_at":"2026-01-02T00:00:00Z"},
        {"id":"","message":"dropped"},
        {"id":"e2","createdAt":"2026-01-01T00:00:00Z","messageValues":[1]}]})"));
    QCOMPARE(summary.events.size(), 2);
    const DashboardEvent &first = summary.events[0];
    QCOMPARE(first.message, std::nullopt);
    QCOMPARE(first.messageTemplate, std::optional<QString>(u"subAccountRequest"_s));
    QCOMPARE(first.model, std::optional<QString>(u"gpt"_s));
    QCOMPARE(first.tokens, std::optional<qint64>(1200));
    QCOMPARE(first.channel, std::nullopt);
    // "created_at" comes first here.
    QCOMPARE(first.createdAt->toUTC().date(), QDate(2026, 1, 2));
    // Without "created_at" the other spelling is used. Dates are compared in UTC so that the time
    // zone of the machine cannot move them to another day.
    QCOMPARE(summary.events[1].createdAt->toUTC().date(), QDate(2026, 1, 1));
    // An array under "messageValues" has no named values to read, so the model stays unset and the
    // event itself is kept.
    QCOMPARE(summary.events[1].model, std::nullopt);
}

void TestDashboardModels::modelNames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("value");
    QTest::newRow("model id and requests")
        << uR"({"model_id":"m1","requests":7})"_s << u"m1"_s << qint64(7);
    // A value that is present but of the wrong type ends the search: 42 gives an empty name,
    // although "model_id" holds a usable one. Null, in the next row, is treated as missing and the
    // search goes on.
    QTest::newRow("a number does not fall through")
        << uR"({"model":42,"model_id":"m1","value":3})"_s << QString() << qint64(3);
    QTest::newRow("null falls through")
        << uR"({"model":null,"display_name":"Nice","value":null,"tokens":9})"_s << u"Nice"_s
        << qint64(9);
}

void TestDashboardModels::modelNames()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(qint64, value);
    const DashboardModelUsage usage =
        DashboardModelUsage::fromJson(Json::parse(entry.toStdString()));
    QCOMPARE(usage.name, name);
    QCOMPARE(usage.value, value);
}

void TestDashboardModels::emptyReplies()
{
    // A null reply, an empty object and an object with unknown keys only must all give default
    // values from both parsers.
    for (const Json &reply : {Json(), Json::object(), j(R"({"other":1})")}) {
        const DashboardSummary summary = DashboardSummary::fromJson(reply);
        QVERIFY(summary.agents.isEmpty());
        QVERIFY(summary.events.isEmpty());
        QCOMPARE(summary.channels.total, 0);
        QCOMPARE(summary.tokens.combined.today, 0);
        const DashboardModelAnalytics analytics = DashboardModelAnalytics::fromJson(reply);
        QCOMPARE(analytics.totals.value, 0);
        QVERIFY(analytics.models.isEmpty());
    }
}

void TestDashboardModels::formatTokens_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("999") << qint64(999) << u"999"_s;
    // Shortening is for positive counts only; a negative one is printed digit by digit.
    QTest::newRow("negative") << qint64(-5000) << u"-5000"_s;
    QTest::newRow("1000") << qint64(1000) << u"1K"_s;
    QTest::newRow("12,345") << qint64(12'345) << u"12K"_s;
    // 1.5 and 2.5 both go up. Rounding half to even would give 2K for both rows.
    QTest::newRow("1,500 rounds up") << qint64(1'500) << u"2K"_s;
    QTest::newRow("2,500 rounds up") << qint64(2'500) << u"3K"_s;
    // The unit is picked before rounding: 999,999 is below a million, so it is divided by 1,000
    // and 999.999 becomes 1000K rather than 1.0M.
    QTest::newRow("999,999") << qint64(999'999) << u"1000K"_s;
    QTest::newRow("1,000,000") << qint64(1'000'000) << u"1.0M"_s;
    QTest::newRow("1,234,567") << qint64(1'234'567) << u"1.2M"_s;
    QTest::newRow("1,250,000") << qint64(1'250'000) << u"1.3M"_s;
}

void TestDashboardModels::formatTokens()
{
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(DashboardFormat::tokens(n), text);
}

void TestDashboardModels::vsYesterdayText()
{
    const BillingTexts english(AppStrings::english());
    const BillingTexts chinese(AppStrings::chinese());
    DashboardTokenStats stats;
    QCOMPARE(DashboardFormat::vsYesterday(stats, english), u"No usage yesterday"_s);
    QCOMPARE(DashboardFormat::vsYesterday(stats, chinese), u"昨日暂无用量"_s);
    // Zero is a real comparison and gets a plus sign, unlike the unset value above, which gives
    // the sentence about no usage.
    stats.vsYesterday = 0;
    QCOMPARE(DashboardFormat::vsYesterday(stats, english), u"+0% vs yesterday"_s);
    stats.vsYesterday = 12;
    QCOMPARE(DashboardFormat::vsYesterday(stats, english), u"+12% vs yesterday"_s);
    stats.vsYesterday = -5;
    QCOMPARE(DashboardFormat::vsYesterday(stats, english), u"-5% vs yesterday"_s);
    QCOMPARE(DashboardFormat::vsYesterday(stats, chinese), u"-5% 较昨日"_s);
}

void TestDashboardModels::timeAgo_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    // A time 30 seconds ahead, as clocks that disagree can produce, is shown as 0 seconds instead
    // of a negative age.
    QTest::newRow("future") << qint64(-30) << u"0s ago"_s << u"0 秒前"_s;
    QTest::newRow("59 seconds") << qint64(59) << u"59s ago"_s << u"59 秒前"_s;
    QTest::newRow("90 seconds") << qint64(90) << u"1m ago"_s << u"1 分钟前"_s;
    // One second short of a full hour still reads 59 minutes: units are cut, not rounded. In the
    // same way 26 hours give 1 day.
    QTest::newRow("59 minutes") << qint64(59 * 60 + 59) << u"59m ago"_s << u"59 分钟前"_s;
    QTest::newRow("23 hours") << qint64(23 * 3600 + 3599) << u"23h ago"_s << u"23 小时前"_s;
    QTest::newRow("26 hours") << qint64(26 * 3600) << u"1d ago"_s << u"1 天前"_s;
}

void TestDashboardModels::timeAgo()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    // One time is local and the other UTC, so the age must come from the instants and not from the
    // clock faces.
    const QDateTime then = now.addSecs(-secondsAgo).toLocalTime();
    QCOMPARE(DashboardFormat::timeAgo(then, now, AppStrings::english()), english);
    QCOMPARE(DashboardFormat::timeAgo(then, now, AppStrings::chinese()), chinese);
}

// The same event is filled in step by step to walk through the order of choice: a complete
// template first, then the message, then the level, and an empty string when nothing is set.
void TestDashboardModels::eventMessages()
{
    DashboardEvent event;
    event.level = u"warn"_s;
    QCOMPARE(DashboardFormat::eventMessage(event, AppStrings::english()), u"warn"_s);
    event.message = u"Restarted"_s;
    QCOMPARE(DashboardFormat::eventMessage(event, AppStrings::english()), u"Restarted"_s);
    event.messageTemplate = u"subAccountRequest"_s;
    event.model = u"gpt-4o"_s;
    // Without tokens the template cannot be filled.
    QCOMPARE(DashboardFormat::eventMessage(event, AppStrings::english()), u"Restarted"_s);
    // With model and tokens both set, the template now beats the message. The count goes through
    // the short format, so 12,345 appears as 12K.
    event.tokens = 12'345;
    QCOMPARE(DashboardFormat::eventMessage(event, AppStrings::english()),
             u"Subaccount request: gpt-4o, 12K Token"_s);
    QCOMPARE(DashboardFormat::eventMessage(event, AppStrings::chinese()),
             u"子账户请求：gpt-4o，12K Token"_s);
    QCOMPARE(DashboardFormat::eventMessage(DashboardEvent{}, AppStrings::english()), QString());
}

void TestDashboardModels::captions()
{
    const BillingTexts texts(AppStrings::english());
    const AppStrings &strings = AppStrings::english();
    DashboardSummary summary;
    QCOMPARE(DashboardFormat::agentsCaption(summary, texts, strings), u"No agents yet"_s);
    // Whatever is not running counts as stopped, including an agent in error: 2 agents less 1
    // running gives 1.
    summary.agents = {{.id = u"a"_s, .status = u"running"_s}, {.id = u"b"_s, .status = u"error"_s}};
    QCOMPARE(DashboardFormat::agentsCaption(summary, texts, strings), u"1 stopped"_s);
    summary.agents.removeLast();
    QCOMPARE(DashboardFormat::agentsCaption(summary, texts, strings), u"All running"_s);
    QCOMPARE(DashboardFormat::channelsCaption({.total = 3, .online = 3}, texts, strings),
             u"All healthy"_s);
    // Here too online equals total, so the empty case must be told apart before "All healthy" is
    // chosen.
    QCOMPARE(DashboardFormat::channelsCaption({.total = 0, .online = 0}, texts, strings),
             u"No channels"_s);
    QCOMPARE(DashboardFormat::channelsCaption({.total = 5, .online = 3}, texts, strings),
             u"2 offline"_s);
}

void TestDashboardModels::barFractions()
{
    // With no points, or only zeros, there is no largest value to divide by, and the result is an
    // empty list.
    QVERIFY(DashboardTrendChart::barFractions({}).isEmpty());
    QVERIFY(DashboardTrendChart::barFractions({{u"a"_s, 0}, {u"b"_s, 0}, {u"c"_s, 0}}).isEmpty());
    // Fractions are relative to the largest value. 10 / 1000 would be 0.01, which is lifted to
    // 0.04 so that a small day keeps a visible bar.
    QCOMPARE(DashboardTrendChart::barFractions({{u"a"_s, 10}, {u"b"_s, 1000}}),
             (QList<double>{0.04, 1.0}));
    QCOMPARE(DashboardTrendChart::barFractions({{u"a"_s, 500}, {u"b"_s, 1000}}),
             (QList<double>{0.5, 1.0}));
}

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestDashboardModels)
#include "tst_dashboard_models.moc"
