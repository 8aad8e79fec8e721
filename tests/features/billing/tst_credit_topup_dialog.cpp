/*
 * Tests the tiered top-up in two layers: CreditTopupDialogState, which loads tiers and fetches a
 * preview for the current amount, and CreditTopupDialog, the widget that shows that state.
 * DialogFixture supplies fake replies and a ManualClock. The debounce runs on that clock, so a
 * preview request leaves only after a test advances it, while replies arrive through the event
 * loop and need a QTRY wait. The usual order is therefore load, wait for the tiers, advance the
 * clock, wait for the preview.
 */
#include "billing_service_fixture.h"

#include "features/billing/credit_topup_dialog.h"
#include "features/billing/credit_topup_dialog_state.h"
#include "features/billing/texts/billing_texts.h"

#include "core/strings/app_strings.h"

#include "support/json_compare.h"
#include "support/manual_clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

// The second tier leaves out both expiry periods on purpose, which labels() expects to see as ∞.
// The minimums 5 and 100 are also the amounts the state fills in when a tier is selected.
const char *kTiers = R"({"mode":"credit_pack","tiers":[
    {"minUsd":5,"maxUsd":100,"bonusPct":0,"expiresInDays":365,"bonusExpiresInDays":90},
    {"minUsd":100,"maxUsd":1000,"bonusPct":12.5}]})";

// Takes the issued points as a parameter so that replies can be told apart, such as 999 for the
// slow one in staleReplyIsIgnored.
FakeResponse preview(int issued)
{
    Json body = j(R"({"mode":"credit_pack","purchasable":true,"basePoints":1000,
                      "bonusPoints":100,"expiresAt":"2027-03-01T12:00:00Z"})");
    body["issuedPoints"] = issued;
    return FakeResponse::json(body);
}

struct DialogFixture : BillingServiceFixture
{
    DialogFixture()
    {
        // These are defaults. A test may route the same path again, and the newer route then
        // answers, which the retry tests use to fail first and succeed later.
        service.route("GET", "/api/billing/topup/tiers", FakeResponse::json(j(kTiers)));
        service.route("GET", "/api/billing/topup/pack-preview", preview(1100));
    }

    QList<RecordedRequest> previews() const
    {
        return service.requests("GET", "/api/billing/topup/pack-preview");
    }

    // Loads the tiers and lets the first preview (for the first tier's minimum) arrive.
    void open(CreditTopupDialogState &state)
    {
        state.load();
        QTRY_VERIFY(state.tiers().has_value());
        // Advance only after the tiers have arrived, because the amount and its debounce timer
        // don't exist before that.
        clock.advance(CreditTopupDialogState::kPreviewDebounce);
        QTRY_VERIFY(state.preview().has_value());
    }

    ManualClock clock;
};

} // namespace

class TestCreditTopupDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validity_data();
    void validity();
    void parsing_data();
    void parsing();
    void loadSetsTheFirstMinimum();
    void typingBurstSendsOnePreview();
    void staleReplyIsIgnored();
    void tierChangeResetsAmount();
    void closingWhilePendingSendsNothing();
    void retryReloadsTiers();
    void retryRequeuesPreview();
    void emptyTiers();
    void request();
    void labels();
    void viewFollowsState();
};

void TestCreditTopupDialog::validity_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("valid");
    QTest::newRow("two decimals") << u"10.25"_s << true;
    QTest::newRow("one decimal") << u"10.1"_s << true;
    // 10.255 lies within the range, so it fails only because more than two decimals aren't
    // allowed.
    QTest::newRow("three decimals") << u"10.255"_s << false;
    // Both limits are inclusive: 5 and 100 pass, while 4.99 and 100.01 fail.
    QTest::newRow("maximum") << u"100"_s << true;
    QTest::newRow("minimum") << u"5"_s << true;
    QTest::newRow("above maximum") << u"100.01"_s << false;
    QTest::newRow("below minimum") << u"4.99"_s << false;
    // A half-typed number such as 7. already counts as 7, so the amount doesn't turn invalid while
    // decimals are being typed.
    QTest::newRow("trailing point") << u"7."_s << true;
    QTest::newRow("not a number") << u"ten"_s << false;
    QTest::newRow("empty") << u""_s << false;
}

void TestCreditTopupDialog::validity()
{
    QFETCH(QString, amount);
    QFETCH(bool, valid);
    const Json tier = j(R"({"minUsd":5,"maxUsd":100,"bonusPct":0})");
    const std::optional<Json> parsed = CreditTopupDialogState::parseAmount(amount);
    // The check on parsed comes first so that unreadable text counts as invalid and the empty
    // optional is never dereferenced.
    QCOMPARE(parsed && CreditTopupDialogState::isValidAmount(*parsed, tier), valid);
}

void TestCreditTopupDialog::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("json"); // empty: none
    QTest::newRow("integer") << u"25"_s << u"25"_s;
    // The point decides the kind of number: 25 stays an integer, while 25.0 becomes a floating
    // value and keeps its .0 in the JSON.
    QTest::newRow("whole with point") << u"25.0"_s << u"25.0"_s;
    QTest::newRow("decimal") << u"10.25"_s << u"10.25"_s;
    QTest::newRow("leading point") << u".5"_s << u"0.5"_s;
    QTest::newRow("negative") << u"-5"_s << QString();
    // 1e3 would be a legal JSON number, but the amount parser refuses exponents.
    QTest::newRow("exponent") << u"1e3"_s << QString();
    QTest::newRow("two points") << u"1.2.3"_s << QString();
}

void TestCreditTopupDialog::parsing()
{
    QFETCH(QString, text);
    QFETCH(QString, json);
    const std::optional<Json> parsed = CreditTopupDialogState::parseAmount(text);
    if (json.isEmpty()) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(QString::fromStdString(parsed->dump()), json);
}

void TestCreditTopupDialog::loadSetsTheFirstMinimum()
{
    DialogFixture f;
    CreditTopupDialogState state(*f.billing, f.clock);
    // The state reports loading even before load() is called, so a view built on it doesn't start
    // out looking idle or empty.
    QVERIFY(state.isLoading());
    state.load();
    QTRY_VERIFY(state.tiers().has_value());
    QCOMPARE(state.amountText(), u"5"_s);
    QCOMPARE(state.selectedTier(), 0);
    // Waiting for the debounce counts as loading; nothing is sent yet.
    QVERIFY(state.isLoading());
    QVERIFY(f.previews().isEmpty());
    f.clock.advance(CreditTopupDialogState::kPreviewDebounce);
    QTRY_VERIFY(state.preview().has_value());
    QVERIFY(!state.isLoading());
    QVERIFY(state.canContinue());
    QCOMPARE(f.previews().size(), 1);
    QCOMPARE(f.previews()[0].queryValue(u"amount"), u"5"_s);
}

void TestCreditTopupDialog::typingBurstSendsOnePreview()
{
    DialogFixture f;
    CreditTopupDialogState state(*f.billing, f.clock);
    f.open(state);
    // Each edit restarts the debounce, so although the clock moves 400 ms in all, none of the
    // partial texts is requested. Only 12.5 goes out, and the count of 2 includes the preview that
    // open() already fetched.
    for (const QString &text : {u"1"_s, u"12"_s, u"12."_s, u"12.5"_s}) {
        state.editAmount(text);
        f.clock.advance(100ms);
    }
    // An edit drops the old preview at once, so an estimate never stands beside an amount it
    // wasn't made for.
    QVERIFY(!state.preview());
    f.clock.advance(CreditTopupDialogState::kPreviewDebounce);
    QTRY_COMPARE(f.previews().size(), 2);
    QCOMPARE(f.previews().last().queryValue(u"amount"), u"12.5"_s);
    QTRY_VERIFY(state.preview().has_value());
    // An invalid amount sends nothing and waits for nothing.
    state.editAmount(u"12.555"_s);
    QVERIFY(!state.isLoading());
    QVERIFY(!state.isValid());
    f.clock.advance(1s);
    // Advancing the clock would fire any leftover timer; the short real wait then gives a wrongly
    // sent request time to reach the fake service before the count is checked.
    QTest::qWait(50);
    QCOMPARE(f.previews().size(), 2);
}

void TestCreditTopupDialog::staleReplyIsIgnored()
{
    DialogFixture f;
    FakeResponse slow = preview(999);
    slow.delayMs = 300;
    // Only amount 10 gets the slow reply. The first preview, for amount 5, still uses the
    // fixture's route, so open() isn't held up.
    f.service.route("GET",
                    "/api/billing/topup/pack-preview",
                    FakeRouteMatch{.query = {{u"amount"_s, u"10"_s}}},
                    slow);
    CreditTopupDialogState state(*f.billing, f.clock);
    f.open(state);
    state.editAmount(u"10"_s);
    f.clock.advance(CreditTopupDialogState::kPreviewDebounce);
    QTRY_COMPARE(f.previews().size(), 2);
    // A newer, invalid amount moves the counter on before the slow reply comes back.
    state.editAmount(u"10.255"_s);
    // The wait of 500 ms outlasts the reply's delay of 300 ms, so the late reply has come back
    // when the checks run. If it were accepted, its 999 credits would show for an amount no longer
    // in the field.
    QTest::qWait(500);
    QVERIFY(!state.preview());
    QVERIFY(!state.isLoading());
    QVERIFY(!state.error());
}

void TestCreditTopupDialog::tierChangeResetsAmount()
{
    DialogFixture f;
    CreditTopupDialogState state(*f.billing, f.clock);
    f.open(state);
    // Selecting a tier replaces the amount with that tier's minimum, here 100, and goes through
    // the same debounce as typing.
    state.selectTier(1);
    QCOMPARE(state.amountText(), u"100"_s);
    QVERIFY(!state.preview());
    QVERIFY(state.isLoading());
    f.clock.advance(CreditTopupDialogState::kPreviewDebounce);
    QTRY_VERIFY(state.preview().has_value());
    QCOMPARE(f.previews().last().queryValue(u"amount"), u"100"_s);
}

void TestCreditTopupDialog::closingWhilePendingSendsNothing()
{
    DialogFixture f;
    // Held by pointer so the state can be destroyed while the clock and service live on. Its one
    // waiting timer must go with it, or the later advance would call into a destroyed object.
    auto state = std::make_unique<CreditTopupDialogState>(*f.billing, f.clock);
    f.open(*state);
    state->editAmount(u"20"_s);
    QCOMPARE(f.clock.pendingTimers(), 1);
    state.reset();
    QCOMPARE(f.clock.pendingTimers(), 0);
    f.clock.advance(1s);
    QTest::qWait(50);
    QCOMPARE(f.previews().size(), 1);
}

void TestCreditTopupDialog::retryReloadsTiers()
{
    DialogFixture f;
    // A reply in another mode carries no tiers to choose from, so the state reports an error of
    // its own and leaves tiers unset.
    f.service.route(
        "GET", "/api/billing/topup/tiers", FakeResponse::json(j(R"({"mode":"standard"})")));
    CreditTopupDialogState state(*f.billing, f.clock);
    state.load();
    QTRY_VERIFY(state.error().has_value());
    QCOMPARE(*state.error(), u"credit_pack_not_ready"_s);
    QVERIFY(!state.isLoading());
    QVERIFY(!state.tiers());
    f.service.route("GET", "/api/billing/topup/tiers", FakeResponse::json(j(kTiers)));
    state.retry();
    // retry() clears the error and returns to loading right away, before the new reply arrives.
    QVERIFY(!state.error());
    QVERIFY(state.isLoading());
    QTRY_VERIFY(state.tiers().has_value());
    QCOMPARE(f.service.requests("GET", "/api/billing/topup/tiers").size(), 2);
}

void TestCreditTopupDialog::retryRequeuesPreview()
{
    DialogFixture f;
    f.service.route("GET",
                    "/api/billing/topup/pack-preview",
                    FakeResponse::error(500, u"oops"_s, u"Preview unavailable"_s));
    CreditTopupDialogState state(*f.billing, f.clock);
    state.load();
    QTRY_VERIFY(state.tiers().has_value());
    f.clock.advance(CreditTopupDialogState::kPreviewDebounce);
    QTRY_VERIFY(state.error().has_value());
    // The error shown is the message from the reply, not its code oops.
    QCOMPARE(*state.error(), u"Preview unavailable"_s);
    QVERIFY(!state.canContinue());
    f.service.route("GET", "/api/billing/topup/pack-preview", preview(1100));
    state.retry();
    // A retried preview waits for the debounce like any other, so the clock has to move again.
    f.clock.advance(CreditTopupDialogState::kPreviewDebounce);
    QTRY_VERIFY(state.preview().has_value());
    QVERIFY(state.canContinue());
    // Once the tiers are loaded, retry() repeats only the failed preview. In retryReloadsTiers,
    // where they never loaded, it requests the tiers again and the count is 2.
    QCOMPARE(f.service.requests("GET", "/api/billing/topup/tiers").size(), 1);
}

void TestCreditTopupDialog::emptyTiers()
{
    DialogFixture f;
    f.service.route("GET",
                    "/api/billing/topup/tiers",
                    FakeResponse::json(j(R"({"mode":"credit_pack","tiers":[]})")));
    CreditTopupDialogState state(*f.billing, f.clock);
    state.load();
    QTRY_VERIFY(state.tiers().has_value());
    // An empty list is a successful answer and differs from unset tiers. With no tier there is no
    // minimum to fill in, so no preview is queued, loading ends and Continue stays off.
    QVERIFY(state.tiers()->isEmpty());
    QVERIFY(!state.isLoading());
    QVERIFY(!state.error());
    QVERIFY(!state.canContinue());
    QVERIFY(f.previews().isEmpty());
}

void TestCreditTopupDialog::request()
{
    DialogFixture f;
    CreditTopupDialogState state(*f.billing, f.clock);
    f.open(state);
    // A coupon of spaces alone counts as none, while spaces around a real code are trimmed.
    QVERIFY(!state.request(u"   "_s).couponCode);
    const CreditTopupRequest request = state.request(u"  spring "_s);
    QCOMPARE(request.couponCode, std::optional<QString>(u"spring"_s));
    QCOMPARE_JSON(request.amount, Json(5));
    state.editAmount(u"7.50"_s);
    // The amount is sent as a number, not as the typed text, so 7.50 loses its trailing zero and
    // becomes 7.5.
    QCOMPARE(QString::fromStdString(state.request({}).amount.dump()), u"7.5"_s);
    QVERIFY(state.request({}).amount.is_number_float());
}

void TestCreditTopupDialog::labels()
{
    const BillingTexts english(AppStrings::english());
    const BillingTexts chinese(AppStrings::chinese());
    // Each tier is copied, because the parsed document is a temporary that is gone after the
    // statement.
    const Json first = j(kTiers)["tiers"][0];
    const Json second = j(kTiers)["tiers"][1];
    QCOMPARE(CreditTopupDialog::tierLabel(first, english), u"USD 5–100 · +0%"_s);
    QCOMPARE(CreditTopupDialog::tierLabel(second, chinese), u"USD 100–1000 · +12.5%"_s);
    QCOMPARE(CreditTopupDialog::tierDescription(first, english),
             u"Paid credits: 365 days; bonus: 90 days"_s);
    QCOMPARE(CreditTopupDialog::tierDescription(second, english),
             u"Paid credits: ∞ days; bonus: ∞ days"_s);
    const Json date = u"2027-03-01T12:00:00Z"_s;
    QCOMPARE(CreditTopupDialog::expiryText(&date, english), u"Monday, March 1, 2027"_s);
    QVERIFY(CreditTopupDialog::expiryText(&date, chinese).startsWith(u"2027年3月1日"_s));
    const Json notADate = u"soon"_s;
    // Text that isn't a date and a missing value both fall back to the same wording, so callers
    // may pass a null pointer.
    QCOMPARE(CreditTopupDialog::expiryText(&notADate, english), u"No fixed expiry"_s);
    QCOMPARE(CreditTopupDialog::expiryText(nullptr, english), u"No fixed expiry"_s);
}

void TestCreditTopupDialog::viewFollowsState()
{
    DialogFixture f;
    CreditTopupDialog dialog(*f.billing, f.clock, true);
    dialog.show();
    auto *amount = dialog.findChild<QLineEdit *>(u"credit-topup-amount"_s);
    auto *continueButton = dialog.findChild<QPushButton *>(u"credit-topup-continue"_s);
    auto *estimate = dialog.findChild<QLabel *>(u"credit-topup-estimate"_s);
    QVERIFY(amount && continueButton && estimate);
    // The test never calls load(): the dialog starts it by itself, and the amount appears once the
    // tiers arrive. Continue stays off until the preview has come too.
    QTRY_COMPARE(amount->text(), u"5"_s);
    QVERIFY(!continueButton->isEnabled());
    f.clock.advance(CreditTopupDialogState::kPreviewDebounce);
    QTRY_VERIFY(continueButton->isEnabled());
    QCOMPARE(estimate->text(), u"Estimated 1100 credits"_s);

    // Typing is an edit; it queues a preview and hides the estimate until it arrives.
    amount->selectAll();
    QTest::keyClicks(amount, u"3"_s);
    QCOMPARE(dialog.state().amountText(), u"3"_s);
    auto *error = dialog.findChild<QLabel *>(u"credit-topup-amount-error"_s);
    // 3 is below the first tier's minimum of 5, so the state takes the text but the view shows the
    // error, disables Continue and hides the estimate.
    QVERIFY(error->isVisible());
    QVERIFY(!continueButton->isEnabled());
    QVERIFY(!estimate->isVisible());
    QVERIFY(dialog.findChild<QLineEdit *>(u"credit-topup-coupon"_s)->isVisible());

    CreditTopupDialog withoutCoupons(*f.billing, f.clock, false);
    withoutCoupons.show();
    // Without coupons the field is still created, only hidden, so it can be found by name.
    QVERIFY(!withoutCoupons.findChild<QLineEdit *>(u"credit-topup-coupon"_s)->isVisible());
}

QTEST_MAIN(TestCreditTopupDialog)
#include "tst_credit_topup_dialog.moc"
