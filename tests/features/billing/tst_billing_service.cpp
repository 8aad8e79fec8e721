/*
 * Checks how BillingService turns HTTP replies into summaries, payments, tiers, previews and
 * checkout addresses, and what it sends to get them. Each test sets routes on a fake service, runs
 * one or more service calls to their end with awaitTask or apiFailureOf, and then looks at the
 * result, the error or the recorded requests. Failures come in three kinds: a FormatException for
 * a summary of the wrong shape, an ApiRequestException with a fixed message and no status for
 * replies the service itself rejects, and the server's own status and message passed on.
 */
#include "billing_service_fixture.h"

#include "core/format_exception.h"

#include "support/json_compare.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Parsing the literals means that a typo in one throws here, and that the service gets a JSON
// value to serialise rather than raw text.
Json j(const char *text)
{
    return Json::parse(text);
}

// The plan key is what makes loadSummary ask for the credit lots as well. Its debtPoints of 99
// differ from the 4 in the lots reply of packSummaryLoadsLots, so the test can tell which of the
// two was kept.
const char *kPackSummary =
    R"({"balance":{"balance":12},"creditsPerUsd":100,
        "currentPlan":{"plan":{"key":"credit_pack_route"}},"creditLots":{"debtPoints":99}})";

} // namespace

// Every slot creates its own fixture, so none depends on the routes or the request count of an
// earlier one.
class TestBillingService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standardSummary();
    void packSummaryLoadsLots();
    void packSummaryNeedsPackMode_data();
    void packSummaryNeedsPackMode();
    void malformedSummaryIsAFormatError();
    void emptyBodies();
    void payments();
    void tiers_data();
    void tiers();
    void previews_data();
    void previews();
    void previewAmountQuery_data();
    void previewAmountQuery();
    void checkoutBody_data();
    void checkoutBody();
    void checkoutUrl_data();
    void checkoutUrl();
    void checkoutNoticesScopeChange();
    void transportFailurePassesThrough();
};

void TestBillingService::standardSummary()
{
    BillingServiceFixture f;
    // The balance comes under the key amount here, whereas kPackSummary has it under balance; the
    // service has to accept this form too.
    f.service.route("GET",
                    "/api/billing",
                    FakeResponse::json(j(R"({"balance":{"amount":3},"creditLots":{"lots":[]}})")));
    const BillingSummary summary = awaitTask(f.billing->loadSummary(u"zh"_s));
    QCOMPARE(summary.balance.balance, 3.0);
    QVERIFY(!summary.creditPackRoute);
    // A standard summary's own lots are read too; no credit-lots request is sent.
    QVERIFY(summary.creditLots);
    QCOMPARE(f.service.requestCount(), 1);
    const RecordedRequest request = f.service.lastRequest();
    QCOMPARE(request.header("accept-language"), QByteArray("zh"));
    // The target includes any query string, so this also shows that the language travels in the
    // header alone.
    QCOMPARE(request.target, QByteArray("/api/billing"));
}

// A pack summary takes two requests in a fixed order, because only the first reply tells whether
// the second is needed.
void TestBillingService::packSummaryLoadsLots()
{
    BillingServiceFixture f;
    f.service.route("GET", "/api/billing", FakeResponse::json(j(kPackSummary)));
    f.service.route("GET",
                    "/api/billing/credit-lots",
                    FakeResponse::json(j(R"({"mode":"credit_pack","debtPoints":4,
                        "lots":[{"source":"pack_purchase","remainingPoints":50}]})")));
    const BillingSummary summary = awaitTask(f.billing->loadSummary(u"en"_s));
    QVERIFY(summary.creditPackRoute);
    QVERIFY(summary.creditLots);
    // The credit-lots reply replaces what the summary carried.
    QCOMPARE(summary.creditLots->debtPoints, 4.0);
    QCOMPARE(summary.creditLots->lots.size(), 1);
    const QList<RecordedRequest> requests = f.service.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].path, u"/api/billing"_s);
    QCOMPARE(requests[1].path, u"/api/billing/credit-lots"_s);
    QCOMPARE(requests[0].header("accept-language"), QByteArray("en"));
    // Qt adds its own default to every request; the language goes on the summary only.
    QVERIFY(requests[1].header("accept-language") != QByteArray("en"));
}

// The lots reply must state the mode credit_pack. A different mode, lots without a mode and an
// empty object each fail the whole summary, although the summary reply itself was good.
void TestBillingService::packSummaryNeedsPackMode_data()
{
    QTest::addColumn<QString>("lots");
    QTest::newRow("other mode") << uR"({"mode":"standard"})"_s;
    QTest::newRow("no mode") << uR"({"lots":[]})"_s;
    QTest::newRow("empty") << uR"({})"_s;
}

void TestBillingService::packSummaryNeedsPackMode()
{
    QFETCH(QString, lots);
    BillingServiceFixture f;
    f.service.route("GET", "/api/billing", FakeResponse::json(j(kPackSummary)));
    f.service.route(
        "GET", "/api/billing/credit-lots", FakeResponse::json(Json::parse(lots.toStdString())));
    const ApiRequestException error = apiFailureOf(f.billing->loadSummary(u"en"_s));
    QCOMPARE(error.message(), u"billing_load_failed"_s);
    // Both HTTP replies succeeded, so there is no status to report; the missing status marks a
    // failure that the service found by itself.
    QCOMPARE(error.statusCode(), std::nullopt);
}

void TestBillingService::malformedSummaryIsAFormatError()
{
    BillingServiceFixture f;
    // The plan is text where an object is expected. This is a format error and not an
    // ApiRequestException, and the macro accepts no unrelated exception type.
    f.service.route("GET", "/api/billing", FakeResponse::json(j(R"({"currentPlan":"pro"})")));
    QVERIFY_THROWS_EXCEPTION(FormatException, awaitTask(f.billing->loadSummary(u"en"_s)));
    // Replaces the bad route with a good summary, so that this time the error can only come from
    // the lots reply: its mode is right, but grants is text. It must surface as a format error as
    // well, not as billing_load_failed.
    f.service.route("GET", "/api/billing", FakeResponse::json(j(kPackSummary)));
    f.service.route("GET",
                    "/api/billing/credit-lots",
                    FakeResponse::json(j(R"({"mode":"credit_pack","grants":"none"})")));
    QVERIFY_THROWS_EXCEPTION(FormatException, awaitTask(f.billing->loadSummary(u"en"_s)));
}

// An answer without a body falls in two groups. Summary, payments, features and coupon history
// fall back to defaults, so the page can still show something; tiers, preview and checkout have no
// usable default and fail with their fixed messages.
void TestBillingService::emptyBodies()
{
    BillingServiceFixture f;
    for (const char *path : {"/api/billing",
                             "/api/billing/payments",
                             "/api/platform/features",
                             "/api/marketing/coupons/history",
                             "/api/billing/topup/tiers",
                             "/api/billing/topup/pack-preview"})
        f.service.route("GET", path, FakeResponse::noContent());
    f.service.route("POST", "/api/billing/topup/checkout", FakeResponse::noContent());

    // 100 credits per dollar is the default when the reply does not give a rate.
    QCOMPARE(awaitTask(f.billing->loadSummary(u"en"_s)).creditsPerUsd, 100.0);
    QVERIFY(awaitTask(f.billing->loadPayments()).isEmpty());
    QVERIFY(!awaitTask(f.billing->loadPlatformFeatures()).marketingCoupons);
    QVERIFY(awaitTask(f.billing->loadCouponHistory()).usages.isEmpty());
    QCOMPARE(apiFailureOf(f.billing->loadTopupTiers()).message(), u"credit_pack_not_ready"_s);
    QCOMPARE(apiFailureOf(f.billing->previewTopup(Json(10))).message(), u"credit_pack_not_ready"_s);
    QCOMPARE(apiFailureOf(f.billing->createTopupCheckout(Json(10), std::nullopt)).message(),
             u"billing_topup_url_missing"_s);
}

void TestBillingService::payments()
{
    BillingServiceFixture f;
    // Entries are dropped one by one when they are no object or their id is missing or not text:
    // 7, the entry without an id and "x" go, b and a stay. Their order is that of the reply;
    // sorting would put a first.
    f.service.route("GET", "/api/billing/payments", FakeResponse::json(j(R"({"payments":[
                        {"id":"b","amount":2},{"id":7,"amount":3},{"amount":4},"x",
                        {"id":"a","amount":1}]})")));
    const QList<PaymentRecord> payments = awaitTask(f.billing->loadPayments());
    QCOMPARE(payments.size(), 2);
    QCOMPARE(payments[0].id, u"b"_s);
    QCOMPARE(payments[1].id, u"a"_s);
    // A single object in place of the list counts as no payments and raises no error, in contrast
    // to the tiers, where the same mistake is refused.
    f.service.route(
        "GET", "/api/billing/payments", FakeResponse::json(j(R"({"payments":{"id":"a"}})")));
    QVERIFY(awaitTask(f.billing->loadPayments()).isEmpty());
}

// Payments skip bad entries, but tiers are taken as a whole or not at all: each tier needs numeric
// limits and a numeric bonus, a minimum above zero, a maximum not below it and a bonus not below
// zero.
void TestBillingService::tiers_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("count"); // -1: "credit_pack_not_ready"
    // The second tier has equal limits of 100 and the first a bonus of 0, both of which are just
    // inside the rules.
    QTest::newRow("two tiers")
        << uR"({"mode":"credit_pack","tiers":[{"minUsd":5,"maxUsd":100,"bonusPct":0},
               {"minUsd":100,"maxUsd":100,"bonusPct":12.5,"expiresInDays":365}]})"_s
        << 2;
    // An empty list is a valid answer with no tiers, which is why the rejected rows use -1 and not
    // 0.
    QTest::newRow("empty list") << uR"({"mode":"credit_pack","tiers":[]})"_s << 0;
    QTest::newRow("other mode") << uR"({"mode":"standard","tiers":[]})"_s << -1;
    QTest::newRow("tiers not a list") << uR"({"mode":"credit_pack","tiers":{}})"_s << -1;
    QTest::newRow("minimum zero")
        << uR"({"mode":"credit_pack","tiers":[{"minUsd":0,"maxUsd":5,"bonusPct":0}]})"_s << -1;
    QTest::newRow("maximum below minimum")
        << uR"({"mode":"credit_pack","tiers":[{"minUsd":10,"maxUsd":5,"bonusPct":0}]})"_s << -1;
    QTest::newRow("negative bonus")
        << uR"({"mode":"credit_pack","tiers":[{"minUsd":1,"maxUsd":5,"bonusPct":-1}]})"_s << -1;
    // Numbers sent as text are not converted, even when they would parse.
    QTest::newRow("numeric text")
        << uR"({"mode":"credit_pack","tiers":[{"minUsd":"5","maxUsd":10,"bonusPct":0}]})"_s << -1;
    QTest::newRow("missing bonus")
        << uR"({"mode":"credit_pack","tiers":[{"minUsd":5,"maxUsd":10}]})"_s << -1;
    QTest::newRow("entry not an object") << uR"({"mode":"credit_pack","tiers":[5]})"_s << -1;
    QTest::newRow("one bad tier fails all")
        << uR"({"mode":"credit_pack","tiers":[{"minUsd":5,"maxUsd":10,"bonusPct":0},
               {"minUsd":0,"maxUsd":10,"bonusPct":0}]})"_s
        << -1;
}

void TestBillingService::tiers()
{
    QFETCH(QString, reply);
    QFETCH(int, count);
    BillingServiceFixture f;
    f.service.route(
        "GET", "/api/billing/topup/tiers", FakeResponse::json(Json::parse(reply.toStdString())));
    // Rejected rows end here, since awaiting the call again below would throw.
    if (count < 0) {
        const ApiRequestException error = apiFailureOf(f.billing->loadTopupTiers());
        QCOMPARE(error.message(), u"credit_pack_not_ready"_s);
        QCOMPARE(error.statusCode(), std::nullopt);
        return;
    }
    const QList<Json> tiers = awaitTask(f.billing->loadTopupTiers());
    QCOMPARE(tiers.size(), count);
    // The tier comes back whole, including expiresInDays, which the first tier does without and is
    // still accepted.
    if (count == 2)
        QCOMPARE_JSON(tiers[1], j(R"({"minUsd":100,"maxUsd":100,"bonusPct":12.5,
                                      "expiresInDays":365})"));
}

// The reply needs the mode credit_pack and a purchasable flag that is a real JSON boolean. Only
// when that flag is true are the three point values required, each a number and not negative.
void TestBillingService::previews_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("purchasable")
        << uR"({"mode":"credit_pack","purchasable":true,"issuedPoints":1100,"basePoints":1000,
               "bonusPoints":100})"_s
        << true;
    // Nothing can be bought, so the absence of the points is no fault and the reply is accepted.
    QTest::newRow("not purchasable, no points")
        << uR"({"mode":"credit_pack","purchasable":false})"_s << true;
    QTest::newRow("purchasable as text")
        << uR"({"mode":"credit_pack","purchasable":"true"})"_s << false;
    QTest::newRow("other mode") << uR"({"mode":"standard","purchasable":false})"_s << false;
    QTest::newRow("missing points")
        << uR"({"mode":"credit_pack","purchasable":true,"issuedPoints":1,"basePoints":1})"_s
        << false;
    // Only bonusPoints is out of range here; the other two are present and good, so the -1 alone
    // causes the refusal.
    QTest::newRow("negative points")
        << uR"({"mode":"credit_pack","purchasable":true,"issuedPoints":1,"basePoints":1,
               "bonusPoints":-1})"_s
        << false;
    QTest::newRow("points as text")
        << uR"({"mode":"credit_pack","purchasable":true,"issuedPoints":"1","basePoints":1,
               "bonusPoints":0})"_s
        << false;
}

void TestBillingService::previews()
{
    QFETCH(QString, reply);
    QFETCH(bool, accepted);
    BillingServiceFixture f;
    const Json body = Json::parse(reply.toStdString());
    f.service.route("GET", "/api/billing/topup/pack-preview", FakeResponse::json(body));
    if (!accepted) {
        QCOMPARE(apiFailureOf(f.billing->previewTopup(Json(10))).message(),
                 u"credit_pack_not_ready"_s);
        return;
    }
    // An accepted preview is handed on as it came, so the caller still reads the fields by their
    // JSON names.
    QCOMPARE_JSON(awaitTask(f.billing->previewTopup(Json(10))), body);
}

// The amount must appear in the query as it was written. 10.1 has no exact binary form, so
// printing it with too many digits would yield a longer number than the one typed.
void TestBillingService::previewAmountQuery_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("integer") << u"10"_s << QByteArray("/api/billing/topup/pack-preview?amount=10");
    QTest::newRow("decimal") << u"10.25"_s
                             << QByteArray("/api/billing/topup/pack-preview?amount=10.25");
    QTest::newRow("tenth") << u"10.1"_s
                           << QByteArray("/api/billing/topup/pack-preview?amount=10.1");
}

void TestBillingService::previewAmountQuery()
{
    QFETCH(QString, amount);
    QFETCH(QByteArray, target);
    BillingServiceFixture f;
    f.service.route("GET",
                    "/api/billing/topup/pack-preview",
                    FakeResponse::json(j(R"({"mode":"credit_pack","purchasable":false})")));
    // Parsing the text decides the JSON type: 10 becomes an integer and 10.25 a real, just as an
    // amount from the page would.
    awaitTask(f.billing->previewTopup(Json::parse(amount.toStdString())));
    QCOMPARE(f.service.lastRequest().target, target);
}

// Each row gives the exact body. The amount keeps its type, so 25 and 25.0 differ, and the coupon
// is trimmed and upper-cased before it is sent.
void TestBillingService::checkoutBody_data()
{
    QTest::addColumn<QString>("amount");
    // A separate marker is needed because an empty coupon is a case of its own, tested in the last
    // row.
    QTest::addColumn<QString>("coupon"); // "-" for none
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("integer, no coupon") << u"25"_s << u"-"_s << QByteArray(R"({"amount":25})");
    QTest::newRow("real stays real") << u"25.0"_s << u"-"_s << QByteArray(R"({"amount":25.0})");
    QTest::newRow("decimal") << u"10.25"_s << u"-"_s << QByteArray(R"({"amount":10.25})");
    QTest::newRow("coupon trimmed and upper-cased")
        << u"25"_s << u"  spring-10 "_s << QByteArray(R"({"amount":25,"coupon_code":"SPRING-10"})");
    // Trimming leaves nothing, and then the coupon_code key is left out altogether instead of
    // being sent as empty text.
    QTest::newRow("blank coupon") << u"25"_s << u"   "_s << QByteArray(R"({"amount":25})");
    QTest::newRow("empty coupon") << u"25"_s << u""_s << QByteArray(R"({"amount":25})");
}

void TestBillingService::checkoutBody()
{
    QFETCH(QString, amount);
    QFETCH(QString, coupon);
    QFETCH(QByteArray, body);
    BillingServiceFixture f;
    f.service.route("POST",
                    "/api/billing/topup/checkout",
                    FakeResponse::json(j(R"({"url":"https://pay.example/c/1"})")));
    const std::optional<QString> code = coupon == u"-" ? std::nullopt : std::optional(coupon);
    const QUrl url =
        awaitTask(f.billing->createTopupCheckout(Json::parse(amount.toStdString()), code));
    QCOMPARE(url, QUrl(u"https://pay.example/c/1"_s));
    const RecordedRequest request = f.service.lastRequest();
    QCOMPARE(request.method, u"POST"_s);
    // The raw bytes are compared, so the order of the keys and the lack of spaces count as well as
    // the values.
    QCOMPARE(request.body, body);
}

// Only an absolute https address with a host is accepted as a checkout page. The rows break this
// one way at a time: wrong scheme, empty host, no scheme, a number in place of text, no key.
void TestBillingService::checkoutUrl_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("http") << uR"({"url":"http://pay.example/c"})"_s;
    QTest::newRow("no host") << uR"({"url":"https:///c"})"_s;
    QTest::newRow("relative") << uR"({"url":"/c/1"})"_s;
    QTest::newRow("a number") << uR"({"url":42})"_s;
    QTest::newRow("absent") << uR"({})"_s;
    // The custom delimiter x is needed because the text contains a closing parenthesis followed by
    // a quote, which would end an ordinary raw string too early.
    QTest::newRow("javascript") << uR"x({"url":"javascript:alert(1)"})x"_s;
}

void TestBillingService::checkoutUrl()
{
    QFETCH(QString, reply);
    BillingServiceFixture f;
    f.service.route("POST",
                    "/api/billing/topup/checkout",
                    FakeResponse::json(Json::parse(reply.toStdString())));
    // All rows end in the same message, so a refused address looks to the caller just like a
    // missing one.
    QCOMPARE(apiFailureOf(f.billing->createTopupCheckout(Json(10), std::nullopt)).message(),
             u"billing_topup_url_missing"_s);
}

void TestBillingService::checkoutNoticesScopeChange()
{
    BillingServiceFixture f;
    // The first attempt is refused; while the sign-in refreshes, the organisation changes, and
    // the repeat is never sent.
    f.service.routeSequence("POST",
                            "/api/billing/topup/checkout",
                            {FakeResponse::error(401, u"expired"_s, u"Expired"_s),
                             FakeResponse::json(j(R"({"url":"https://pay.example/c/1"})"))});
    // The timer is tied to this object, which is declared after the fixture and so destroyed
    // before it; a timer still pending then is dropped and cannot touch a dead f.
    QObject context;
    // Half the refresh delay puts the change in the middle of the refresh: after the 401 has come
    // back, but before the request could be repeated.
    QTimer::singleShot(
        f.session.refreshDelay / 2, &context, [&f] { f.session.currentOrg = u"org-other"_s; });
    const ApiRequestException error =
        apiFailureOf(f.billing->createTopupCheckout(Json(10), std::nullopt));
    QCOMPARE(error.message(), u"request_scope_changed"_s);
    // One recorded POST means that the order made for the first organisation was not placed again
    // under org-other.
    QCOMPARE(f.service.requests("POST", "/api/billing/topup/checkout").size(), 1);
}

// A refusal from the server keeps its status 503 and its own text, unlike the failures above that
// carry a fixed message and no status.
void TestBillingService::transportFailurePassesThrough()
{
    BillingServiceFixture f;
    f.service.route(
        "GET", "/api/platform/features", FakeResponse::error(503, u"down"_s, u"Maintenance"_s));
    const ApiRequestException error = apiFailureOf(f.billing->loadPlatformFeatures());
    QCOMPARE(error.statusCode(), std::optional(503));
    QCOMPARE(error.message(), u"Maintenance"_s);
}

// Creates a core application without a GUI: the timer above and the service's asynchronous calls
// need an event loop, but no window.
QTEST_GUILESS_MAIN(TestBillingService)
#include "tst_billing_service.moc"
