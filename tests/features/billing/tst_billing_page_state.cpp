/*
 * Drives BillingPageState through sign-in, language and organisation changes, resume and top-up,
 * with a fake HTTP service standing behind a real session controller and billing service. Each
 * state test builds a StateFixture, changes routes if it needs to, and then calls setLanguage,
 * which starts the first load once a user is signed in. Assertions read the state's own getters as
 * well as the requests the fake service recorded. The formatting and amount tests at the end use
 * no fixture and call plain functions, one data row at a time.
 */
#include "features/billing/billing_format.h"
#include "features/billing/billing_page_state.h"
#include "features/billing/billing_service.h"
#include "features/billing/billing_topup_amount.h"

#include "core/app_lifecycle.h"
#include "core/detached_task.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Lets FakeResponse travel as a test-data column, which topupFailures uses for its answers. The
// macro specialises a Qt template, so it has to stay outside the unnamed namespace below.
Q_DECLARE_METATYPE(FakeResponse)

namespace {

using TopupRequest = BillingPageState::TopupRequest;
using TopupFailure = BillingPageState::TopupFailure;

// A balance that names the organisation it was asked for: 1 for personal-1, 2 for org-2.
FakeResponse summaryFor(const RecordedRequest &request)
{
    // Anything but org-2 counts as personal, a missing header included, so a balance of 1 alone
    // does not prove that the header was sent.
    const QByteArray org = request.header("x-org-id");
    return FakeResponse::json(
        {{"balance", {{"balance", org == "org-2" ? 2 : 1}}}, {"creditsPerUsd", 100}});
}

// Member order matters: billing is built from session.client, and state is built from the three
// members above it. Being declared last, state is also destroyed first, while the objects it was
// given still exist.
struct StateFixture
{
    explicit StateFixture(bool signIn = true)
    {
        // The memberships are in place before the sign-in below, and personal-1 is the
        // organisation the tests then find active.
        session.setMemberships(
            Json::array({SessionFixture::membership(u"personal-1"_s, u"personal"_s),
                         SessionFixture::membership(u"org-2"_s, u"organization"_s, u"admin"_s)}));
        // The answer is worked out per request, so this one route serves both organisations and
        // follows a switch without being set again.
        session.service.route("GET", "/api/billing", [](const RecordedRequest &request) {
            return summaryFor(request);
        });
        session.service.route(
            "GET",
            "/api/billing/payments",
            FakeResponse::json(Json::parse(R"({"payments": [{"id": "p1", "amount": 10}]})")));
        setCoupons(false);
        if (signIn)
            session.signIn();
        else
            session.initialize();
        // Forgets the traffic of the sign-in, so that the counts in the tests start at zero just
        // before the state exists.
        session.service.clearRequests();
        state = std::make_unique<BillingPageState>(*session.controller, billing, lifecycle);
    }

    // Can be called again in the middle of a test: it replaces the route, and the next load sees
    // the new value.
    void setCoupons(bool enabled)
    {
        session.service.route(
            "GET", "/api/platform/features", FakeResponse::json({{"marketing_coupons", enabled}}));
    }
    // Counts one exact path: payments are loaded along with the summary, yet they do not add to
    // the count for /api/billing.
    qsizetype requests(const char *method, const char *path) const
    {
        return session.service.requests(method, path).size();
    }
    // Gives -1 when there is no summary, which cannot be confused with the balances 1 and 2 that
    // summaryFor hands out.
    double balance() const { return state->summary() ? state->summary()->balance.balance : -1; }
    // Works directly after setLanguage because loading is already flagged when that call returns.
    // On a timeout the macro records the failure and leaves this helper only; the calling test
    // carries on.
    void settle() { QTRY_VERIFY(!state->isLoading()); }

    SessionFixture session;
    BillingService billing{*session.client};
    AppLifecycle lifecycle;
    std::unique_ptr<BillingPageState> state;
};

// A dialog that answers at once.
BillingPageState::TopupDialog answering(std::optional<TopupRequest> request, int *opened = nullptr)
{
    // Captures of a coroutine lambda live in the closure and not in the coroutine frame, so the
    // closure must outlive the task. Here nothing suspends before co_return, so the body has
    // finished by the time the call returns.
    return [request, opened](bool) -> QCoro::Task<std::optional<TopupRequest>> {
        if (opened)
            ++*opened;
        co_return request;
    };
}

} // namespace

// Slots with a _data partner run once per row, and the state tests among them build a new fixture
// for each row, so no row sees the routes or requests of another.
class TestBillingPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutSendsNothingAndSignInLoads();
    void languageGoesOutAndAChangeReloads();
    void switchDuringALoadLoadsTheNewScope();
    void awayAndBackIsNeverStuck();
    void couponsOnlyWithTheFeature();
    void failureMessages_data();
    void failureMessages();
    void failedReloadKeepsTheSummary();
    void resumedReloads();
    void topupOpensCheckoutAndReloadsOnce();
    void topupFailures_data();
    void topupFailures();
    void switchWhileTheDialogIsOpenSendsNothing();
    void formatNumber_data();
    void formatNumber();
    void money_data();
    void money();
    void topupAmounts_data();
    void topupAmounts();
};

void TestBillingPageState::signedOutSendsNothingAndSignInLoads()
{
    StateFixture f(false);
    // Without a user the language alone must not start a load; it is remembered and used after the
    // sign-in below.
    f.state->setLanguage(u"en"_s);
    QVERIFY(!f.state->isLoading());
    QCOMPARE(f.requests("GET", "/api/billing"), 0);
    // Signing in and loading the profile are separate steps here, and no explicit load follows:
    // the state has to notice the completed scope by itself. That scope joins the user and the
    // organisation, as in u1:personal-1.
    awaitTask(f.session.controller->signInWithPassword(
        SessionFixture::kEmail, SessionFixture::kPassword, std::nullopt));
    awaitTask(f.session.controller->loadProfile());
    // The scope is complete once the profile names the organisation.
    QTRY_COMPARE(f.state->loadedScope(), std::optional(u"u1:personal-1"_s));
    f.settle();
    QCOMPARE(f.balance(), 1.0);
}

void TestBillingPageState::languageGoesOutAndAChangeReloads()
{
    StateFixture f;
    f.state->setLanguage(u"zh"_s);
    f.settle();
    QTRY_COMPARE(f.requests("GET", "/api/billing"), 1);
    QCOMPARE(f.session.service.requests("GET", "/api/billing").last().header("accept-language"),
             QByteArray("zh"));
    // Setting the same value again is no change and must not add a request.
    f.state->setLanguage(u"zh"_s);
    QCOMPARE(f.requests("GET", "/api/billing"), 1);
    // The change from zh to fr triggers a reload, yet the header says en: the state sends a
    // language it has settled on, not the raw code it was given.
    f.state->setLanguage(u"fr"_s);
    f.settle();
    QTRY_COMPARE(f.requests("GET", "/api/billing"), 2);
    QCOMPARE(f.session.service.requests("GET", "/api/billing").last().header("accept-language"),
             QByteArray("en"));
}

void TestBillingPageState::switchDuringALoadLoadsTheNewScope()
{
    StateFixture f;
    // The personal answer is held back for 400 ms while org-2 answers at once, so the replies come
    // in the reverse order of the requests.
    f.session.service.route("GET", "/api/billing", [](const RecordedRequest &request) {
        return summaryFor(request).withDelay(request.header("x-org-id") == "org-2" ? 0 : 400);
    });
    f.state->setLanguage(u"en"_s);
    // Loading has to be visible without a turn of the event loop; it also proves that the switch
    // below happens while the personal request is still open.
    QVERIFY(f.state->isLoading());
    awaitTask(f.session.controller->switchOrg(u"org-2"_s));
    QTRY_VERIFY(f.state->summary().has_value());
    f.settle();
    QCOMPARE(f.balance(), 2.0);
    // The personal answer arriving later is dropped.
    QTest::qWait(500);
    QCOMPARE(f.balance(), 2.0);
    QCOMPARE(f.state->loadedScope(), std::optional(u"u1:org-2"_s));
}

void TestBillingPageState::awayAndBackIsNeverStuck()
{
    StateFixture f;
    f.state->setLanguage(u"en"_s);
    f.settle();
    QCOMPARE(f.balance(), 1.0);
    // Set only after the first load, this makes org-2 the slow one, so the return to personal-1
    // happens while its request is still waiting.
    f.session.service.route("GET", "/api/billing", [](const RecordedRequest &request) {
        return summaryFor(request).withDelay(request.header("x-org-id") == "org-2" ? 400 : 0);
    });
    awaitTask(f.session.controller->switchOrg(u"org-2"_s));
    // The switch drops the personal summary at once, so the page does not show one organisation's
    // balance under another.
    QVERIFY(!f.state->summary());
    // The scope is now the same one that was loaded at the start, but its summary is gone. A state
    // that skipped the load because the scope looked familiar would stay empty, and the wait below
    // would time out.
    awaitTask(f.session.controller->switchOrg(u"personal-1"_s));
    QTRY_VERIFY(f.state->summary().has_value());
    f.settle();
    QCOMPARE(f.balance(), 1.0);
}

void TestBillingPageState::couponsOnlyWithTheFeature()
{
    StateFixture f;
    // The route exists from the start, so the count of 0 below comes from the feature being off
    // and not from a request that had nowhere to go.
    f.session.service.route(
        "GET", "/api/marketing/coupons/history", FakeResponse::json({{"usages", Json::array()}}));
    f.state->setLanguage(u"en"_s);
    f.settle();
    QCOMPARE(f.requests("GET", "/api/marketing/coupons/history"), 0);
    f.setCoupons(true);
    // The feature flag is read again on every load, so a plain reload is enough to bring in the
    // coupon history.
    awaitTask(f.state->load());
    QCOMPARE(f.requests("GET", "/api/marketing/coupons/history"), 1);
    QVERIFY(f.state->features().marketingCoupons);
    QVERIFY(!f.state->couponsFailed());
}

void TestBillingPageState::failureMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("server message") << u"Billing is down"_s;
    // A null QString becomes an empty std::string, so the server sends a message key with empty
    // text.
    QTest::newRow("empty message") << QString();
}

void TestBillingPageState::failureMessages()
{
    QFETCH(QString, message);
    StateFixture f;
    f.session.service.route(
        "GET", "/api/billing", FakeResponse::json({{"message", message.toStdString()}}, 500));
    f.state->setLanguage(u"en"_s);
    // The optional being set marks the failure, even when the text in it is empty; a caller must
    // test has_value and not the length of the text.
    QTRY_VERIFY(f.state->errorMessage().has_value());
    f.settle();
    QVERIFY(!f.state->summary());
    // The service's own text when the server gave none; the page shows its fixed one then.
    QVERIFY(f.state->errorMessage()->isEmpty() == message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(*f.state->errorMessage(), message);
}

void TestBillingPageState::failedReloadKeepsTheSummary()
{
    StateFixture f;
    f.state->setLanguage(u"en"_s);
    f.settle();
    // Both the summary and the payments fail on the second load. The old balance and the one old
    // payment must survive, and the error shown is the summary's "Try later", not the "y" of the
    // payments.
    f.session.service.route(
        "GET", "/api/billing", FakeResponse::json({{"message", "Try later"}}, 503));
    f.session.service.route(
        "GET", "/api/billing/payments", FakeResponse::error(500, u"x"_s, u"y"_s));
    awaitTask(f.state->load());
    QCOMPARE(f.balance(), 1.0);
    QCOMPARE(f.state->payments().size(), 1);
    QCOMPARE(f.state->errorMessage(), std::optional(u"Try later"_s));
}

void TestBillingPageState::resumedReloads()
{
    StateFixture f;
    f.state->setLanguage(u"en"_s);
    f.settle();
    QTRY_COMPARE(f.requests("GET", "/api/billing"), 1);
    // Pausing first makes the next call a real change to resumed. The pair together must bring the
    // count from 1 to 2, which is a single reload.
    f.lifecycle.setStateForTesting(AppLifecycle::State::paused);
    f.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    QTRY_COMPARE(f.requests("GET", "/api/billing"), 2);
}

void TestBillingPageState::topupOpensCheckoutAndReloadsOnce()
{
    StateFixture f;
    f.state->setLanguage(u"en"_s);
    f.settle();
    f.session.service.route("POST",
                            "/api/billing/topup/checkout",
                            FakeResponse::json({{"url", "https://checkout.kestrin.invalid/s/1"}}));
    // Taken after the first load has settled, so the difference further down counts only what the
    // top-up caused.
    const qsizetype before = f.requests("GET", "/api/billing");
    QList<QUrl> opened;
    QSignalSpy failures(f.state.get(), &BillingPageState::topupFailed);
    // Json(10.0) holds a real number and must arrive as 10.0 in the body; an integer would be
    // written as 10. The reference captures below are fine because awaitTask finishes the task
    // before these locals go away.
    awaitTask(f.state->openTopup(answering(TopupRequest{Json(10.0), u"SPRING"_s}),
                                 [&opened, &f](const QUrl &url) -> QCoro::Task<bool> {
                                     // Marked in progress while the browser opens.
                                     if (f.state->isTopupInProgress())
                                         opened.append(url);
                                     co_return true;
                                 }));
    QCOMPARE(opened, QList<QUrl>({QUrl(u"https://checkout.kestrin.invalid/s/1"_s)}));
    // Compared without waiting: the reload has already been requested when openTopup completes.
    QCOMPARE(f.requests("GET", "/api/billing"), before + 1);
    QVERIFY(!f.state->isTopupInProgress());
    QCOMPARE(failures.size(), 0);
    const Json body = Json::parse(f.session.service.requests("POST", "/api/billing/topup/checkout")
                                      .last()
                                      .body.toStdString());
    // A missing key yields the null default, which dumps as null and fails the comparison instead
    // of throwing. The dumped coupon keeps its JSON quotes, hence the raw string below.
    QCOMPARE(body.value("amount", Json()).dump(), "10.0");
    QCOMPARE(body.value("coupon_code", Json()).dump(), R"("SPRING")");
}

void TestBillingPageState::topupFailures_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<bool>("browserAccepts");
    // Carries a TopupFailure as a plain int, so the column needs no enum type of its own.
    QTest::addColumn<int>("failure");
    // The reply succeeds but holds no address, so whether the browser would accept one plays no
    // part; the same goes for the server error row.
    QTest::newRow("no url") << FakeResponse::json({{"ok", true}}) << true
                            << int(TopupFailure::urlMissing);
    QTest::newRow("browser refuses")
        << FakeResponse::json({{"url", "https://checkout.kestrin.invalid/s/2"}}) << false
        << int(TopupFailure::cannotOpen);
    QTest::newRow("server error") << FakeResponse::error(500, u"boom"_s, u"Broken"_s) << true
                                  << int(TopupFailure::failed);
}

void TestBillingPageState::topupFailures()
{
    QFETCH(FakeResponse, answer);
    QFETCH(bool, browserAccepts);
    QFETCH(int, failure);
    StateFixture f;
    f.state->setLanguage(u"en"_s);
    f.settle();
    f.session.service.route("POST", "/api/billing/topup/checkout", answer);
    const qsizetype before = f.requests("GET", "/api/billing");
    QSignalSpy failures(f.state.get(), &BillingPageState::topupFailed);
    awaitTask(f.state->openTopup(
        answering(TopupRequest{Json(50), std::nullopt}),
        [browserAccepts](const QUrl &) -> QCoro::Task<bool> { co_return browserAccepts; }));
    QCOMPARE(failures.size(), 1);
    // The failure kind is the first argument of the signal; exactly one signal is expected per
    // attempt.
    QCOMPARE(int(failures[0][0].value<TopupFailure>()), failure);
    QVERIFY(!f.state->isTopupInProgress());
    // No reload without an opened checkout.
    QCOMPARE(f.requests("GET", "/api/billing"), before);
}

void TestBillingPageState::switchWhileTheDialogIsOpenSendsNothing()
{
    StateFixture f;
    f.state->setLanguage(u"en"_s);
    f.settle();
    int dialogs = 0;
    SessionFixture &session = f.session;
    // The closure is held in a local that lives until awaitTask returns, which matters because
    // this dialog suspends on switchOrg while using its captured references.
    BillingPageState::TopupDialog switching =
        [&session, &dialogs](bool) -> QCoro::Task<std::optional<TopupRequest>> {
        ++dialogs;
        co_await session.controller->switchOrg(u"org-2"_s);
        // The dialog still returns a complete request, so the missing POST below is owed to the
        // changed organisation and not to a cancelled dialog.
        co_return TopupRequest{Json(50), std::nullopt};
    };
    awaitTask(
        f.state->openTopup(switching, [](const QUrl &) -> QCoro::Task<bool> { co_return true; }));
    QCOMPARE(dialogs, 1);
    QCOMPARE(f.requests("POST", "/api/billing/topup/checkout"), 0);
    QVERIFY(!f.state->isTopupInProgress());
}

// Numbers are rounded to two decimals first, then grouped in thousands, with trailing zeros
// dropped: 1234567.891 becomes 1,234,567.89, while 999.999 rounds to 1000.00 and appears as 1,000.
void TestBillingPageState::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The product may miss 1234.5 by a tiny binary fraction; rounding has to hide that.
    QTest::newRow("fraction") << 12.345 * 100 << u"1,234.5"_s;
    QTest::newRow("whole") << 100000.0 << u"100,000"_s;
    QTest::newRow("negative") << -50.0 << u"-50"_s;
    QTest::newRow("two decimals") << 1234567.891 << u"1,234,567.89"_s;
    QTest::newRow("small") << 0.5 << u"0.5"_s;
    QTest::newRow("rounds to whole") << 999.999 << u"1,000"_s;
}

void TestBillingPageState::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(BillingFormat::formatNumber(value), text);
}

// Dollars get a sign, other currencies their code in capitals and a space. Case and surrounding
// blanks are ignored, an empty currency counts as dollars, and the two decimals stay, unlike in
// formatNumber.
void TestBillingPageState::money_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("text");
    QTest::newRow("eur") << u"eur"_s << u"EUR 10.00"_s;
    QTest::newRow("usd") << u"usd"_s << u"$10.00"_s;
    QTest::newRow("USD") << u" USD "_s << u"$10.00"_s;
    QTest::newRow("empty") << QString() << u"$10.00"_s;
}

void TestBillingPageState::money()
{
    QFETCH(QString, currency);
    QFETCH(QString, text);
    QCOMPARE(BillingFormat::money(10, currency), text);
}

// The valid rows fit multiples of 5 from 5 to 10,000. Text without a point is sent as an integer
// and text with one as a real, so 10 and 10.0 are both valid but differ in the request.
void TestBillingPageState::topupAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("5") << u"5"_s << u"5"_s << true << QByteArray("5");
    QTest::newRow("10") << u"10"_s << u"10"_s << true << QByteArray("10");
    QTest::newRow("10,000") << u"10000"_s << u"10000"_s << true << QByteArray("10000");
    QTest::newRow("10.0") << u"10.0"_s << u"10.0"_s << true << QByteArray("10.0");
    QTest::newRow("0") << u"0"_s << u"0"_s << false << QByteArray("0");
    QTest::newRow("4") << u"4"_s << u"4"_s << false << QByteArray("4");
    QTest::newRow("7") << u"7"_s << u"7"_s << false << QByteArray("7");
    QTest::newRow("12.5") << u"12.5"_s << u"12.5"_s << false << QByteArray("12.5");
    // A multiple of 5, so only the upper limit can reject it.
    QTest::newRow("10,005") << u"10005"_s << u"10005"_s << false << QByteArray("10005");
    QTest::newRow("empty") << QString() << QString() << false << QByteArray("0");
    // The filter removes the minus and the letter and joins what remains, so -1a5 turns into a
    // valid 15.
    QTest::newRow("letters and minus") << u"-1a5"_s << u"15"_s << true << QByteArray("15");
    // The filter lets both points through; the text is then no number and counts as zero, written
    // 0.0 because it contains a point.
    QTest::newRow("two points") << u"1.2.5"_s << u"1.2.5"_s << false << QByteArray("0.0");
}

void TestBillingPageState::topupAmounts()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, valid);
    QFETCH(QByteArray, sent);
    // The later steps get the filtered text, not the typed one; validity is judged on the number,
    // the request on the text.
    const QString text = BillingTopupAmount::filtered(typed);
    QCOMPARE(text, kept);
    QCOMPARE(BillingTopupAmount::isValid(BillingTopupAmount::valueOf(text)), valid);
    QCOMPARE(QByteArray::fromStdString(BillingTopupAmount::requestAmount(text).dump()), sent);
}

QTEST_MAIN(TestBillingPageState)
#include "tst_billing_page_state.moc"
