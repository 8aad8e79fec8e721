/*
 * Checks how referral replies in JSON become models, and how models and failures become the words
 * shown on the page. Tests with several inputs come as a pair: a _data function lists inputs with
 * expected results, and the matching function runs each through the parser or formatter. Together
 * the cases fix the reading rules: a camelCase key is preferred except for the cap flag, null
 * counts as absent, numbers may come as text, and unusable values fall back without an error. No
 * service is involved, and the tests share no state.
 */
#include "features/referral/models/referral_redemption.h"
#include "features/referral/models/referral_summary.h"
#include "features/referral/referral_format.h"
#include "features/referral/referral_page_message.h"
#include "features/referral/referral_service.h"
#include "features/referral/texts/referral_texts.h"

#include "core/api/api_request_exception.h"
#include "core/strings/app_strings.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

// maybeFromJson takes a pointer, so the parsed value is held in a local for the length of the
// call. value() throws when there is no pagination, so texts that yield none belong in
// noPagination instead.
ReferralInvitePagination paginationOf(const char *json, qint64 fallbackTotal = 0)
{
    const Json value = j(json);
    return ReferralInvitePagination::maybeFromJson(&value, fallbackTotal).value();
}

} // namespace

class TestReferralModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void integers_data();
    void integers();
    void optionalNumbers_data();
    void optionalNumbers();
    void referralLink_data();
    void referralLink();
    void invitesWithoutIdAreDropped();
    void pagination_data();
    void pagination();
    void noPagination_data();
    void noPagination();
    void cap_data();
    void cap();
    void camelCaseWinsOverSnakeCase();
    void invites();
    void redemption_data();
    void redemption();
    void statusLabels_data();
    void statusLabels();
    void formats();
    void percentText_data();
    void percentText();
    void posterFileName_data();
    void posterFileName();
    void payloadErrorCode_data();
    void payloadErrorCode();
    void loadMessages_data();
    void loadMessages();
    void redeemMessages_data();
    void redeemMessages();
};

// Each row gives one form of the number in points.available. Fractions are cut toward zero, not
// rounded: 7.9 gives 7 and -7.9 gives -7. Text holding a number is read the same way, while null,
// booleans and other text become 0.
void TestReferralModels::integers_data()
{
    QTest::addColumn<QByteArray>("points");
    QTest::addColumn<qint64>("available");
    QTest::newRow("integer") << QByteArray(R"({"available": 12})") << qint64(12);
    QTest::newRow("fraction truncated") << QByteArray(R"({"available": 7.9})") << qint64(7);
    QTest::newRow("negative fraction toward zero")
        << QByteArray(R"({"available": -7.9})") << qint64(-7);
    QTest::newRow("numeric text") << QByteArray(R"({"available": "42.7"})") << qint64(42);
    QTest::newRow("text that is no number") << QByteArray(R"({"available": "lots"})") << qint64(0);
    QTest::newRow("null") << QByteArray(R"({"available": null})") << qint64(0);
    QTest::newRow("boolean") << QByteArray(R"({"available": true})") << qint64(0);
    QTest::newRow("missing") << QByteArray(R"({})") << qint64(0);
    // 1e30 does not fit in 64 bits, so the result is pinned at the largest value instead of
    // overflowing.
    QTest::newRow("huge") << QByteArray(R"({"available": 1e30})")
                          << std::numeric_limits<qint64>::max();
}

void TestReferralModels::integers()
{
    QFETCH(QByteArray, points);
    QFETCH(qint64, available);
    const Json summary = {{"points", Json::parse(points.toStdString())}};
    QCOMPARE(ReferralSummary::fromJson(summary).points.available, available);
}

// Dollar amounts become credits at 100 to the dollar, so 12.5 gives 1250. An absent or unreadable
// limit means no cap, which is an empty optional and not 0; an absent used amount is simply 0.
void TestReferralModels::optionalNumbers_data()
{
    QTest::addColumn<QByteArray>("cap");
    QTest::addColumn<std::optional<qint64>>("limit");
    QTest::addColumn<qint64>("used");
    QTest::newRow("null limit is no cap")
        << QByteArray(R"({"limitUsd": null})") << std::optional<qint64>() << qint64(0);
    QTest::newRow("used as text") << QByteArray(R"({"usedUsd": "12.5", "limitUsd": 50})")
                                  << std::optional<qint64>(5000) << qint64(1250);
    QTest::newRow("limit as text")
        << QByteArray(R"({"limitUsd": "20"})") << std::optional<qint64>(2000) << qint64(0);
    QTest::newRow("limit text no number")
        << QByteArray(R"({"limitUsd": "none"})") << std::optional<qint64>() << qint64(0);
    QTest::newRow("empty text limit")
        << QByteArray(R"({"limitUsd": ""})") << std::optional<qint64>() << qint64(0);
    // 0.125 dollars is 12.5 credits, which rounds to 13.
    QTest::newRow("snake case") << QByteArray(R"({"used_usd": 0.125, "limit_usd": 1})")
                                << std::optional<qint64>(100) << qint64(13);
    // -12.5 credits becomes -13, where rounding halves upward would give -12.
    QTest::newRow("halves away from zero")
        << QByteArray(R"({"usedUsd": -0.125})") << std::optional<qint64>() << qint64(-13);
}

void TestReferralModels::optionalNumbers()
{
    QFETCH(QByteArray, cap);
    QFETCH(std::optional<qint64>, limit);
    QFETCH(qint64, used);
    const ReferralCapSummary read = ReferralCapSummary::fromJson(Json::parse(cap.toStdString()));
    QCOMPARE(read.limitCredits(), limit);
    QCOMPARE(read.usedCredits(), used);
}

// The key is chosen first and its type checked afterwards. Null counts as absent, so the
// snake_case key is tried next; a wrong type such as 12 counts as present, so the link ends up
// empty even when the other key holds text.
void TestReferralModels::referralLink_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("url");
    QTest::newRow("camel") << QByteArray(R"({"referralUrl": "https://a/r/1"})")
                           << u"https://a/r/1"_s;
    QTest::newRow("snake when camel is null")
        << QByteArray(R"({"referralUrl": null, "referral_url": "https://b/r/2"})")
        << u"https://b/r/2"_s;
    QTest::newRow("camel wins") << QByteArray(R"({"referralUrl": "x", "referral_url": "y"})")
                                << u"x"_s;
    QTest::newRow("a number is no link") << QByteArray(R"({"referralUrl": 12})") << QString();
    QTest::newRow("a mistyped camel is still the one read")
        << QByteArray(R"({"referralUrl": 12, "referral_url": "y"})") << QString();
    QTest::newRow("neither") << QByteArray(R"({"referralCode": {"code": "A"}})") << QString();
    QTest::newRow("not an object") << QByteArray(R"([1, 2])") << QString();
}

void TestReferralModels::referralLink()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, url);
    QCOMPARE(ReferralSummary::fromJson(Json::parse(json.toStdString())).referralUrl, url);
}

void TestReferralModels::invitesWithoutIdAreDropped()
{
    // Of the six entries only a and b stay. An empty id, a missing id, a numeric id and an entry
    // that is no object each lead to a drop.
    const ReferralSummary summary = ReferralSummary::fromJson(j(R"({"invites": [
        {"id": "a"}, {"id": ""}, {"status": "signed_up"}, {"id": 7}, 3, {"id": "b"}],
        "invitesPagination": {"page": 0}})"));
    QCOMPARE(summary.invites.size(), 2);
    QCOMPARE(summary.invites[1].id, u"b"_s);
    // The fallback total counts only the invites kept.
    QVERIFY(summary.invitesPagination.has_value());
    QCOMPARE(summary.invitesPagination->total, 2);
    QCOMPARE(summary.invitedAccountsTotal(), 2);
}

// The rows show the rules for missing values: the page starts at 1, the page size is 20, and the
// page count is the total divided by the size, rounded up but at least 1. The range end is page
// times size, limited to the total.
void TestReferralModels::pagination_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("fallbackTotal");
    QTest::addColumn<QList<qint64>>("expected"); // page, pageSize, total, totalPages, rangeEnd
    QTest::newRow("page 0 only") << QByteArray(R"({"page": 0})") << qint64(4)
                                 << QList<qint64>{1, 20, 4, 1, 4};
    // 41 / 20 rounds up to 3 pages, and the first page ends at 20.
    QTest::newRow("41 of 20 a page") << QByteArray(R"({"total": 41, "pageSize": 20})") << qint64(0)
                                     << QList<qint64>{1, 20, 41, 3, 20};
    // A total of 0 that was really sent wins over the fallback of 9, and it still makes one page.
    QTest::newRow("total 0") << QByteArray(R"({"total": 0})") << qint64(9)
                             << QList<qint64>{1, 20, 0, 1, 0};
    // 3 * 20 = 60 goes past the total, so the range ends at 45.
    QTest::newRow("last of 45")
        << QByteArray(R"({"page": 3, "page_size": 20, "total": 45, "total_pages": 3})") << qint64(0)
        << QList<qint64>{3, 20, 45, 3, 45};
    QTest::newRow("page size as text") << QByteArray(R"({"pageSize": "30", "total": 31})")
                                       << qint64(0) << QList<qint64>{1, 30, 31, 2, 30};
    // A negative total is treated as missing, so the fallback of 3 is used. In the next row, text
    // that is no number reads as 0 instead and the fallback is not used.
    QTest::newRow("negative total falls back")
        << QByteArray(R"({"total": -5})") << qint64(3) << QList<qint64>{1, 20, 3, 1, 3};
    QTest::newRow("total text no number")
        << QByteArray(R"({"total": "many"})") << qint64(3) << QList<qint64>{1, 20, 0, 1, 0};
    QTest::newRow("null total falls back")
        << QByteArray(R"({"total": null})") << qint64(3) << QList<qint64>{1, 20, 3, 1, 3};
    // A page count of 0 is worked out again from the total: 50 / 20 rounds up to 3.
    QTest::newRow("zero page count falls back") << QByteArray(R"({"total": 50, "totalPages": 0})")
                                                << qint64(0) << QList<qint64>{1, 20, 50, 3, 20};
    // The page number is kept as sent even beyond the last page; the range end alone is limited.
    QTest::newRow("page past the end") << QByteArray(R"({"page": 5, "total": 45})") << qint64(0)
                                       << QList<qint64>{5, 20, 45, 3, 45};
}

void TestReferralModels::pagination()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, fallbackTotal);
    QFETCH(QList<qint64>, expected);
    const ReferralInvitePagination read = paginationOf(json.constData(), fallbackTotal);
    QCOMPARE(
        (QList<qint64>{read.page, read.pageSize, read.total, read.totalPages, read.rangeEnd()}),
        expected);
}

// An empty object counts as no pagination, unlike an object holding just page 0, which the
// pagination rows accept.
void TestReferralModels::noPagination_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty object") << QByteArray(R"({"invitesPagination": {}})");
    QTest::newRow("missing") << QByteArray(R"({})");
    QTest::newRow("not an object") << QByteArray(R"({"invitesPagination": [1]})");
    QTest::newRow("null") << QByteArray(R"({"invitesPagination": null})");
}

void TestReferralModels::noPagination()
{
    QFETCH(QByteArray, json);
    Json body = Json::parse(json.toStdString());
    // The invites are added here, so each row has to be a JSON object for the key to be set.
    body["invites"] = j(R"([{"id": "a"}, {"id": "b"}])");
    const ReferralSummary summary = ReferralSummary::fromJson(body);
    QVERIFY(!summary.invitesPagination);
    // Without pagination the totals come from the invite list itself: two invites make one page
    // with a total of 2, while the page size stays at the usual 20.
    QCOMPARE(summary.invitedAccountsTotal(), 2);
    const ReferralInvitePagination single = summary.paginationOrSingle();
    QCOMPARE((QList<qint64>{single.page, single.pageSize, single.total, single.totalPages}),
             (QList<qint64>{1, 20, 2, 1}));
}

// The cap flag departs from the usual preference: true under either key is enough, so a false
// camelCase value does not mask a true snake_case one. Just a real boolean counts; the text true
// and the number 1 are read as false.
void TestReferralModels::cap_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("reached");
    QTest::newRow("camel true") << QByteArray(R"({"isReached": true})") << true;
    QTest::newRow("snake true") << QByteArray(R"({"is_reached": true})") << true;
    QTest::newRow("either key") << QByteArray(R"({"isReached": false, "is_reached": true})")
                                << true;
    QTest::newRow("text true") << QByteArray(R"({"isReached": "true"})") << false;
    QTest::newRow("one") << QByteArray(R"({"isReached": 1})") << false;
    QTest::newRow("missing") << QByteArray(R"({})") << false;
}

void TestReferralModels::cap()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, reached);
    QCOMPARE(ReferralCapSummary::fromJson(Json::parse(json.toStdString())).isReached, reached);
}

// One reply mixes both spellings. Where both keys carry a value the camelCase one is taken, 20
// over 5, but a camelCase null gives way: lifetimeRedeemed comes from the snake_case 9, and the
// used amount from 2 dollars, which is 200 credits.
void TestReferralModels::camelCaseWinsOverSnakeCase()
{
    const ReferralSummary summary = ReferralSummary::fromJson(j(R"({
        "program": {"referredOffer": {"value": 20}, "referred_offer": {"value": 5},
                    "referrer_reward": {"value": "7.25", "type": "percent"}},
        "referral_code": {"id": "c1", "code": "AB 12"},
        "points": {"available": 3, "pending": "4", "lifetimeRedeemed": null,
                   "lifetime_redeemed": 9},
        "cap": {"usedUsd": null, "used_usd": 2, "remainingUsd": 1.5}})"));
    QCOMPARE(summary.program.referredOffer.value, 20.0);
    QCOMPARE(summary.program.referrerReward.value, 7.25);
    QCOMPARE(summary.referralCode.id, u"c1"_s);
    QCOMPARE(summary.referralCode.code, u"AB 12"_s);
    QCOMPARE(summary.points.pending, 4);
    QCOMPARE(summary.points.lifetimeRedeemed, 9);
    QCOMPARE(summary.cap.usedCredits(), 200);
    QCOMPARE(summary.cap.remainingCredits(), std::optional<qint64>(150));
    QVERIFY(!summary.invitesPagination);
}

// An unreadable date, an empty date and an empty e-mail become empty optionals rather than invalid
// dates or blank text, so testing for presence is enough.
void TestReferralModels::invites()
{
    const ReferralSummary summary = ReferralSummary::fromJson(j(R"({"invites": [
        {"id": "i1", "status": "rewarded", "signupAt": "2026-03-04T10:00:00Z",
         "paid_at": "not a date", "reward_available_at": "",
         "referred_user": {"masked_id": "u***", "maskedEmail": ""},
         "referredOrg": {"maskedId": "o***"},
         "points": {"available": 2.9, "pending": "1", "earned": 99}}]})"));
    QCOMPARE(summary.invites.size(), 1);
    const ReferralInviteSummary &invite = summary.invites[0];
    // Compared in UTC, so the result does not depend on the time zone of the machine.
    QCOMPARE(invite.signupAt->toUTC(), QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC));
    QVERIFY(!invite.paidAt);
    QVERIFY(!invite.rewardAvailableAt);
    QCOMPARE(invite.referredUser.maskedId, u"u***"_s);
    QVERIFY(!invite.referredUser.maskedEmail);
    QCOMPARE(invite.referredOrg.maskedId, u"o***"_s);
    // 2.9 available is cut to 2 and the text 1 adds 1, giving 3; the 99 earned are left out of the
    // sum.
    QCOMPARE(invite.totalPoints(), 3);
    // With no pagination the invite list is its own single page.
    QCOMPARE(summary.paginationOrSingle().total, 1);
    QCOMPARE(summary.paginationOrSingle().totalPages, 1);
}

// Points are read from inside the redemption object; the same key at the top level is ignored and
// gives 0.
void TestReferralModels::redemption_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("points");
    QTest::newRow("points") << QByteArray(R"({"redemption": {"points": 1500, "idempotent": true}})")
                            << qint64(1500);
    QTest::newRow("no redemption object") << QByteArray(R"({"points": 1500})") << qint64(0);
    QTest::newRow("not an object") << QByteArray(R"({"redemption": 5})") << qint64(0);
}

void TestReferralModels::redemption()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, points);
    QCOMPARE(ReferralRedemption::fromJson(Json::parse(json.toStdString())).points, points);
}

// reward_pending has two labels, chosen by the points: none gives Processing, one pending point
// gives Reward pending. The English column spells the words out, while the Chinese one mostly asks
// ReferralTexts, so there the rows check which label is chosen and not how it reads.
void TestReferralModels::statusLabels_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("pending");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("processing") << u"reward_pending"_s << qint64(0) << u"Processing"_s
                                << ReferralTexts(AppStrings::chinese()).statusProcessing();
    QTest::newRow("pending with a point")
        << u"reward_pending"_s << qint64(1) << u"Reward pending"_s
        << ReferralTexts(AppStrings::chinese()).statusRewardPending();
    QTest::newRow("signed up") << u"signed_up"_s << qint64(0) << u"Signed up"_s
                               << ReferralTexts(AppStrings::chinese()).statusSignedUp();
    QTest::newRow("checkout") << u"checkout_started"_s << qint64(0) << u"Checkout started"_s
                              << ReferralTexts(AppStrings::chinese()).statusCheckoutStarted();
    QTest::newRow("rewarded") << u"rewarded"_s << qint64(0) << u"Rewarded"_s
                              << ReferralTexts(AppStrings::chinese()).statusRewarded();
    QTest::newRow("refunded") << u"refunded"_s << qint64(0) << u"Refunded"_s
                              << ReferralTexts(AppStrings::chinese()).statusRefunded();
    QTest::newRow("rejected") << u"rejected"_s << qint64(0) << u"Rejected"_s
                              << ReferralTexts(AppStrings::chinese()).statusRejected();
    // A status without its own label is shown with its underscores turned into blanks, the same in
    // both languages, so an unfamiliar one still displays.
    QTest::newRow("unlisted") << u"under_review"_s << qint64(0) << u"under review"_s
                              << u"under review"_s;
}

void TestReferralModels::statusLabels()
{
    QFETCH(QString, status);
    QFETCH(qint64, pending);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    ReferralInviteSummary invite;
    invite.status = status;
    invite.points.pending = pending;
    QCOMPARE(ReferralFormat::statusLabel(ReferralTexts(AppStrings::english()), invite), english);
    QCOMPARE(ReferralFormat::statusLabel(ReferralTexts(AppStrings::chinese()), invite), chinese);
}

void TestReferralModels::formats()
{
    QCOMPARE(ReferralFormat::formatInteger(1234567), u"1,234,567"_s);
    QCOMPARE(ReferralFormat::formatInteger(-1234), u"-1,234"_s);
    QCOMPARE(ReferralFormat::formatInteger(999), u"999"_s);
    const AppStrings &english = AppStrings::english();
    // A missing limit has its own wording and is not shown as 0 credits.
    QCOMPARE(ReferralFormat::creditsLabel(english, std::nullopt), u"No cap"_s);
    QCOMPARE(ReferralFormat::creditsLabel(english, 5000), u"5,000 credits"_s);
    QCOMPARE(ReferralFormat::creditsLabel(AppStrings::chinese(), std::nullopt),
             AppStrings::chinese().noCapLabel());
    QCOMPARE(ReferralFormat::dateLabel(std::nullopt), u"-"_s);
    // Starts from a local time and passes it in UTC, because the label shows the local date. Ten
    // hours ahead of UTC, 09:05 on 3 February is 23:05 on 2 February in UTC, and a label that
    // skipped the conversion would be a day early.
    const QDateTime local(QDate(2026, 2, 3), QTime(9, 5));
    QCOMPARE(ReferralFormat::dateLabel(local.toUTC()), u"2026-02-03"_s);
    // The share is a fraction of one: 0.125 is 12.5 percent, and the half rounds up to 13.
    QCOMPARE(ReferralFormat::sharePercent(0.25), u"25%"_s);
    QCOMPARE(ReferralFormat::sharePercent(0.125), u"13%"_s);
    QCOMPARE(ReferralFormat::sharePercent(0), u"0%"_s);
    QCOMPARE(english.referralCapUsage(ReferralFormat::creditsLabel(english, 1250),
                                      ReferralFormat::creditsLabel(english, 5000)),
             u"1,250 credits used of 5,000 credits"_s);
    QCOMPARE(english.redeemedReferralCredits(1500), u"Redeemed 1,500 credits"_s);
}

// These values are percentages already, unlike the fractions given to sharePercent. Two decimals
// are kept and unneeded zeros dropped, so 20.0 shows as 20% and 0.001 as 0%.
void TestReferralModels::percentText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 20.0 << u"20%"_s;
    QTest::newRow("half") << 12.5 << u"12.5%"_s;
    QTest::newRow("quarter") << 7.25 << u"7.25%"_s;
    QTest::newRow("tiny") << 0.001 << u"0%"_s;
}

void TestReferralModels::percentText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ReferralFormat::percentText(value), text);
}

// Blanks, dots and slashes in the code become hyphens or vanish, and leading hyphens are dropped,
// so ../../etc leaves just etc and no path. When nothing remains, the word code takes its place.
void TestReferralModels::posterFileName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("blank and slash") << u"AB 12/x"_s << u"referral-AB-12-x-poster.png"_s;
    QTest::newRow("empty") << QString() << u"referral-code-poster.png"_s;
    QTest::newRow("only hyphens") << u"---"_s << u"referral-code-poster.png"_s;
    QTest::newRow("dots and dots") << u"../../etc"_s << u"referral-etc-poster.png"_s;
}

void TestReferralModels::posterFileName()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(ReferralFormat::posterFileName(code), name);
}

// The error may be plain text or an object; in an object, code is taken before error. A code that
// is not text gives no result, and a top-level type is not consulted.
void TestReferralModels::payloadErrorCode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QString>>("code");
    QTest::newRow("error text") << QByteArray(R"({"error": "referral_program_unavailable"})")
                                << std::optional(u"referral_program_unavailable"_s);
    QTest::newRow("error object code")
        << QByteArray(R"({"error": {"code": "a", "error": "b"}})") << std::optional(u"a"_s);
    QTest::newRow("error object error")
        << QByteArray(R"({"error": {"error": "b"}})") << std::optional(u"b"_s);
    QTest::newRow("type is not read")
        << QByteArray(R"({"type": "referral_x"})") << std::optional<QString>();
    QTest::newRow("numeric code") << QByteArray(R"({"error": {"code": 5}})")
                                  << std::optional<QString>();
    QTest::newRow("not an object") << QByteArray(R"(["error"])") << std::optional<QString>();
}

void TestReferralModels::payloadErrorCode()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QString>, code);
    QCOMPARE(ReferralService::payloadErrorCode(Json::parse(body.toStdString())), code);
    // A failure that carries no body has no code either, and asking for it must not fail.
    QCOMPARE(ReferralService::payloadErrorCode(std::nullopt), std::optional<QString>());
}

// Either sign of an unavailable program is enough by itself: status 404 with an empty body, or the
// error code under status 500. In both cases the failure's own message is replaced; otherwise it
// is shown as it came.
void TestReferralModels::loadMessages_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("404") << 404 << QByteArray("{}") << u"Not found"_s
                         << u"Referral dashboard unavailable"_s;
    QTest::newRow("code alone") << 500 << QByteArray(R"({"error": "referral_program_unavailable"})")
                                << u"boom"_s << u"Referral dashboard unavailable"_s;
    QTest::newRow("other") << 500 << QByteArray("{}") << u"Server down"_s << u"Server down"_s;
}

void TestReferralModels::loadMessages()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    const ApiRequestException error(message, status, Json::parse(body.toStdString()));
    QCOMPARE(ReferralPageMessage::loadFailure(error).toString(AppStrings::english()), shown);
}

// Status and error code each decide on their own. 403 or the admin code gives the admin text, and
// 409 or either points code gives the nothing-to-redeem text, whatever message came along. Another
// failure shows its own message.
void TestReferralModels::redeemMessages_data()
{
    QTest::addColumn<std::optional<int>>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    const QString admin = u"Only organization admins can redeem referral credits."_s;
    const QString nothing = u"No available referral credits to redeem."_s;
    QTest::newRow("403 any body") << std::optional(403) << QByteArray("[]") << u"x"_s << admin;
    QTest::newRow("admin code") << std::optional(400)
                                << QByteArray(R"({"error": "referral_redeem_admin_required"})")
                                << u"x"_s << admin;
    QTest::newRow("409") << std::optional(409) << QByteArray("{}") << u"x"_s << nothing;
    QTest::newRow("insufficient code")
        << std::optional(400)
        << QByteArray(R"({"error": {"code": "referral_redeem_insufficient_points"}})") << u"x"_s
        << nothing;
    // There is no status at all here; the code in the body is enough to pick the text.
    QTest::newRow("no points code")
        << std::optional<int>() << QByteArray(R"({"error": "referral_redeem_no_available_points"})")
        << u"x"_s << nothing;
    QTest::newRow("other message")
        << std::optional(500) << QByteArray("{}") << u"Server down"_s << u"Server down"_s;
    // An empty message would leave the user with a blank notice, so a general text is shown
    // instead.
    QTest::newRow("empty message") << std::optional(500) << QByteArray("{}") << QString()
                                   << u"Referral credit redemption failed"_s;
}

void TestReferralModels::redeemMessages()
{
    QFETCH(std::optional<int>, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    const ApiRequestException error(message, status, Json::parse(body.toStdString()));
    QCOMPARE(ReferralPageMessage::redeemFailure(error).toString(AppStrings::english()), shown);
    // The leading "Exception: " is cut off, so the page shows just the reason.
    QCOMPARE(ReferralPageMessage::otherFailure("Exception: broke").text, u"broke"_s);
}

// Runs without an application object, which works as long as the tests here need no event loop,
// fonts or images.
QTEST_APPLESS_MAIN(TestReferralModels)
#include "tst_referral_models.moc"
