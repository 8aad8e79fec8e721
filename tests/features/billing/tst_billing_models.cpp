/*
 * Pins how billing replies in JSON become model objects: which key wins, which default fills a gap
 * and which shapes are refused. The tests pass literal JSON to the readers and compare the
 * resulting fields, so they need neither a service nor a window. Single values are read leniently,
 * with numbers accepted as text and unreadable ones replaced by a default. A wrong container in
 * the summary's plan or credit lots throws instead, while a coupon history of the wrong shape
 * reads as empty.
 */
#include "features/billing/models/billing_platform_features.h"
#include "features/billing/models/billing_read.h"
#include "features/billing/models/billing_summary.h"
#include "features/billing/models/coupon_history.h"
#include "features/billing/models/payment_record.h"

#include "core/format_exception.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

} // namespace

class TestBillingModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dates_data();
    void dates();
    void secondsAndMillisecondsAgree();
    void creditsPerUsd_data();
    void creditsPerUsd();
    void balanceFallsBackToAmount();
    void paymentKeys();
    void lotDefaults();
    void consumptionOrder_data();
    void consumptionOrder();
    void malformedReplies_data();
    void malformedReplies();
    void creditPackRoute_data();
    void creditPackRoute();
    void couponHistorySkipsNonObjects();
    void featuresNeedTrue();
};

void TestBillingModels::dates_data()
{
    // The column holds JSON source, so a date text carries its own quotes while a number stands
    // bare.
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expectedMs"); // -1 for none
    QTest::newRow("seconds") << u"1700000000"_s << qint64(1'700'000'000'000);
    // Times 1000 this is 1,700,000,000,001.9 ms, and the fraction is cut off, not rounded up to
    // 002.
    QTest::newRow("fractional seconds truncated")
        << u"1700000000.0019"_s << qint64(1'700'000'000'001);
    QTest::newRow("milliseconds") << u"1700000000123"_s << qint64(1'700'000'000'123);
    // A number up to and including 100,000,000,000 counts as seconds and is multiplied by 1000.
    // Anything larger is taken as milliseconds already.
    QTest::newRow("boundary is seconds") << u"100000000000"_s << qint64(100'000'000'000) * 1000;
    // One more than the limit and the number is kept as it is, so the date falls from the year
    // 5138 back to 1973.
    QTest::newRow("just above boundary") << u"100000000001"_s << qint64(100'000'000'001);
    // 14:00 at +02:00 is 12:00 UTC, hence the same instant as in the next row.
    QTest::newRow("iso with offset")
        << u"\"2026-03-04T14:00:00+02:00\""_s << qint64(1'772'625'600'000);
    QTest::newRow("iso utc") << u"\"2026-03-04T12:00:00Z\""_s << qint64(1'772'625'600'000);
    QTest::newRow("empty text") << u"\"\""_s << qint64(-1);
    QTest::newRow("not a date") << u"\"soon\""_s << qint64(-1);
    // A boolean must not pass for the number 1.
    QTest::newRow("true") << u"true"_s << qint64(-1);
    QTest::newRow("null") << u"null"_s << qint64(-1);
    // Far outside the range of a 64-bit integer, so it has to be turned down before any
    // conversion.
    QTest::newRow("huge") << u"1e300"_s << qint64(-1);
}

void TestBillingModels::dates()
{
    QFETCH(QString, value);
    QFETCH(qint64, expectedMs);
    const Json json = Json::parse(value.toStdString());
    // The null row passes a null pointer, so it covers a value that is absent rather than a JSON
    // null.
    const std::optional<QDateTime> read = BillingRead::dateValue(json.is_null() ? nullptr : &json);
    if (expectedMs < 0) {
        QVERIFY(!read);
        return;
    }
    QVERIFY(read);
    QCOMPARE(read->toMSecsSinceEpoch(), expectedMs);
}

void TestBillingModels::secondsAndMillisecondsAgree()
{
    const Json seconds = 1'700'000'000;
    const Json milliseconds = 1'700'000'000'000LL;
    const QDateTime a = *BillingRead::dateValue(&seconds);
    const QDateTime b = *BillingRead::dateValue(&milliseconds);
    QCOMPARE(a, b);
    // QDateTime compares instants, so two equal values could still differ in time zone. The zone
    // therefore needs its own check.
    QCOMPARE(a.timeSpec(), Qt::UTC);
    // 100,000,000,000 seconds lies in the year 5138.
    const Json boundary = 100'000'000'000LL;
    QCOMPARE(BillingRead::dateValue(&boundary)->date().year(), 5138);
}

void TestBillingModels::creditsPerUsd_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<double>("expected");
    // Only a rate above zero is kept. Zero, negative, unreadable, null and absent values all give
    // 100.
    QTest::newRow("zero") << uR"({"creditsPerUsd":0})"_s << 100.0;
    QTest::newRow("negative") << uR"({"creditsPerUsd":-5})"_s << 100.0;
    QTest::newRow("unreadable") << uR"({"creditsPerUsd":"lots"})"_s << 100.0;
    QTest::newRow("null") << uR"({"creditsPerUsd":null})"_s << 100.0;
    QTest::newRow("absent") << uR"({})"_s << 100.0;
    QTest::newRow("numeric text") << uR"({"creditsPerUsd":"120"})"_s << 120.0;
    QTest::newRow("positive") << uR"({"creditsPerUsd":80.5})"_s << 80.5;
}

void TestBillingModels::creditsPerUsd()
{
    QFETCH(QString, summary);
    QFETCH(double, expected);
    QCOMPARE(BillingSummary::fromJson(Json::parse(summary.toStdString())).creditsPerUsd, expected);
}

void TestBillingModels::balanceFallsBackToAmount()
{
    QCOMPARE(BillingSummary::fromJson(j(R"({"balance":{"amount":7.5}})")).balance.balance, 7.5);
    // A null balance counts as missing and lets the amount through. In the next case both are
    // numbers and the balance wins.
    QCOMPARE(
        BillingSummary::fromJson(j(R"({"balance":{"balance":null,"amount":3}})")).balance.balance,
        3.0);
    QCOMPARE(BillingSummary::fromJson(j(R"({"balance":{"balance":2,"amount":3}})")).balance.balance,
             2.0);
    // A balance that is no object reads as an empty one.
    QCOMPARE(BillingSummary::fromJson(j(R"({"balance":5})")).balance.balance, 0.0);
}

void TestBillingModels::paymentKeys()
{
    const PaymentRecord snake = PaymentRecord::fromJson(j(R"({
        "id":"p1","amount":"12.5","currency":"usd","created_at":1700000000,"refunded":"true",
        "ledger_kind":"aws_ou_budget","payment_method":"card","payment_reference":"ref",
        "invoice_url":"https://inv","receipt_url":"","discount":{"kind":"coupon","amount_usd":2}})"));
    // Amounts may come as text, here "12.5".
    QCOMPARE(snake.amount, 12.5);
    QCOMPARE(snake.created->toMSecsSinceEpoch(), qint64(1'700'000'000'000));
    // The flag is stricter than the numbers: the text "true" does not count, only a JSON true
    // does.
    QVERIFY(!snake.refunded);
    QCOMPARE(snake.ledgerKind, u"aws_ou_budget"_s);
    QCOMPARE(snake.paymentMethod, u"card"_s);
    QCOMPARE(snake.paymentReference, u"ref"_s);
    QCOMPARE(snake.invoiceUrl, std::optional<QString>(u"https://inv"_s));
    // An empty link reads as no link, so callers need not test for empty text.
    QCOMPARE(snake.receiptUrl, std::nullopt);
    QVERIFY(snake.discount);
    QCOMPARE(snake.discount->amountUsd, 2.0);

    // An empty camel-case value is present, so the snake-case one is not read.
    const PaymentRecord camel = PaymentRecord::fromJson(
        j(R"({"id":"p2","invoiceUrl":"","invoice_url":"https://inv","ledgerKind":null,
              "ledger_kind":"x","created":"2026-03-04T12:00:00Z","created_at":1,
              "refunded":true,"discount":"coupon"})"));
    QCOMPARE(camel.invoiceUrl, std::nullopt);
    // A null camel-case value counts as absent, unlike the empty text above, so the snake-case key
    // is read.
    QCOMPARE(camel.ledgerKind, u"x"_s);
    // Both date keys are present and "created" wins; created_at would have given one second after
    // the epoch.
    QCOMPARE(camel.created->toMSecsSinceEpoch(), qint64(1'772'625'600'000));
    QVERIFY(camel.refunded);
    // A discount that is no object is dropped without failing the whole record.
    QVERIFY(!camel.discount);
}

void TestBillingModels::lotDefaults()
{
    const CreditLots lots = CreditLots::fromJson(j(R"({"lots":[
        {"source":"pack_purchase","remainingPoints":100,"remainingBonusPoints":30,
         "expiresAt":"2026-05-01T00:00:00Z"},
        {"remainingPoints":10,"remainingPaidPoints":4,"expiresAt":"2026-05-01T00:00:00Z",
         "bonusExpiresAt":null},
        "not an object",
        {"remainingPoints":"5","bonusExpiresAt":"2026-06-01T00:00:00Z"}],
        "grants":null,"totalUsd":null,"debtPoints":"2.5"})"));
    // Four entries go in, and the one that is plain text is skipped, so the indexes below count
    // only the objects.
    QCOMPARE(lots.lots.size(), 3);
    // The paid part is not given, so it is the remainder less the bonus: 100 - 30 = 70. The second
    // lot states 4, which stands although its remainder is 10.
    QCOMPARE(lots.lots[0].remainingPaidPoints, 70.0);
    // A missing bonus date takes over the lot's own expiry, but an explicit null, as in the second
    // lot, means that the bonus has none.
    QCOMPARE(lots.lots[0].bonusExpiresAt, lots.lots[0].expiresAt);
    QCOMPARE(lots.lots[1].remainingPaidPoints, 4.0);
    QVERIFY(lots.lots[1].expiresAt);
    QVERIFY(!lots.lots[1].bonusExpiresAt);
    // The fallback goes one way only: a bonus date is not used for a missing lot expiry.
    QVERIFY(!lots.lots[2].expiresAt);
    QVERIFY(lots.lots[2].bonusExpiresAt);
    QCOMPARE(lots.lots[2].remainingPaidPoints, 5.0);
    // Null grants read as an empty list, whereas an object in their place throws, as
    // malformedReplies shows.
    QVERIFY(lots.grants.isEmpty());
    QCOMPARE(lots.totalUsd, std::nullopt);
    QCOMPARE(lots.debtPoints, 2.5);
    QCOMPARE(CreditLots::fromJson(j(R"({"totalUsd":"3"})")).totalUsd, std::optional(3.0));
}

void TestBillingModels::consumptionOrder_data()
{
    QTest::addColumn<QString>("lots");
    QTest::addColumn<bool>("bonusFirst");
    // Only this exact spelling puts the bonus first. Any other text, null or a missing key means
    // paid first.
    QTest::newRow("bonus first") << uR"({"consumptionOrder":"bonus_first"})"_s << true;
    QTest::newRow("paid first") << uR"({"consumptionOrder":"paid_first"})"_s << false;
    QTest::newRow("other case") << uR"({"consumptionOrder":"BONUS_FIRST"})"_s << false;
    QTest::newRow("null") << uR"({"consumptionOrder":null})"_s << false;
    QTest::newRow("absent") << uR"({})"_s << false;
}

void TestBillingModels::consumptionOrder()
{
    QFETCH(QString, lots);
    QFETCH(bool, bonusFirst);
    QCOMPARE(CreditLots::fromJson(Json::parse(lots.toStdString())).bonusFirst, bonusFirst);
}

void TestBillingModels::malformedReplies_data()
{
    QTest::addColumn<QString>("summary");
    // The plan may be null or absent but not of another type. Matching text does not help, since
    // the key is looked up inside an object.
    QTest::newRow("plan a text") << uR"({"currentPlan":"credit_pack_route"})"_s;
    QTest::newRow("plan a list") << uR"({"currentPlan":[]})"_s;
    QTest::newRow("grants an object") << uR"({"creditLots":{"grants":{}}})"_s;
    QTest::newRow("lots a text") << uR"({"creditLots":{"lots":"none"}})"_s;
}

void TestBillingModels::malformedReplies()
{
    QFETCH(QString, summary);
    QVERIFY_THROWS_EXCEPTION(FormatException,
                             BillingSummary::fromJson(Json::parse(summary.toStdString())));
}

void TestBillingModels::creditPackRoute_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("route");
    QTest::newRow("pack") << uR"({"currentPlan":{"plan":{"key":"credit_pack_route"}}})"_s << true;
    QTest::newRow("standard") << uR"({"currentPlan":{"plan":{"key":"standard"}}})"_s << false;
    // One level further down the reader is lenient: a plan that is text gives false instead of
    // throwing.
    QTest::newRow("plan a text") << uR"({"currentPlan":{"plan":"credit_pack_route"}})"_s << false;
    QTest::newRow("no plan") << uR"({"currentPlan":{}})"_s << false;
    QTest::newRow("null plan") << uR"({"currentPlan":null})"_s << false;
}

void TestBillingModels::creditPackRoute()
{
    QFETCH(QString, summary);
    QFETCH(bool, route);
    QCOMPARE(BillingSummary::fromJson(Json::parse(summary.toStdString())).creditPackRoute, route);
}

void TestBillingModels::couponHistorySkipsNonObjects()
{
    const CouponHistory history = CouponHistory::fromJson(j(R"({"usages":[
        {"campaignName":"Spring","code":"SPRING","paymentKind":"credit_topup","status":"applied",
         "listAmountUsd":20,"discountAmountUsd":"5","paidAmountUsd":15,"appliedAt":1700000000},
        3, null]})"));
    // The number and the null beside the one object are skipped, so a bad entry does not cost the
    // user the rest of the history.
    QCOMPARE(history.usages.size(), 1);
    QCOMPARE(history.usages[0].discountAmountUsd, 5.0);
    QCOMPARE(history.usages[0].appliedAt->toMSecsSinceEpoch(), qint64(1'700'000'000'000));
    // An object in place of the list reads as no usages here, while the lists in the credit lots
    // throw.
    QVERIFY(CouponHistory::fromJson(j(R"({"usages":{}})")).usages.isEmpty());
}

void TestBillingModels::featuresNeedTrue()
{
    QVERIFY(BillingPlatformFeatures::fromJson(j(R"({"marketing_coupons":true})")).marketingCoupons);
    // Neither the text "true" nor the number 1 switches the feature on, so a badly typed reply
    // leaves it off.
    QVERIFY(
        !BillingPlatformFeatures::fromJson(j(R"({"marketing_coupons":"true"})")).marketingCoupons);
    QVERIFY(!BillingPlatformFeatures::fromJson(j(R"({"marketing_coupons":1})")).marketingCoupons);
}

// Runs with a QCoreApplication only, so tests added here must not create widgets.
QTEST_GUILESS_MAIN(TestBillingModels)
#include "tst_billing_models.moc"
