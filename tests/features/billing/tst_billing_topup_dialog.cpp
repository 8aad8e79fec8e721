/*
 * Drives BillingTopupDialog with simulated key and mouse input, then checks what it shows and what
 * it hands back on closing. Each test builds its own DialogFixture, which opens the dialog over a
 * navigator page and stores the awaited result in closed and result. Widgets are found by object
 * name, so those names are part of what the tests depend on. The result arrives through a
 * coroutine, so a test must wait for closed before it reads result.
 */
#include "features/billing/billing_topup_dialog.h"
#include "features/billing/credit_topup_request.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/button_drive.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The dialog opened over a page in a window, its result caught when it closes.
struct DialogFixture
{
    explicit DialogFixture(bool coupons = true)
    {
        // The page is pushed and the window shown before the dialog opens: showAppDialog is given
        // that page, and isVisible() is true only for widgets whose ancestors are shown too.
        auto *navigator = new AppNavigator;
        window.setChild(navigator);
        auto *page = new QWidget;
        navigator->push(AppRoute::page(page, u"page"_s));
        window.resize(720, 720);
        window.show();
        // The 100 is the exchange rate that startsAtFiftyWithItsChip expects in the rate label.
        dialog = new BillingTopupDialog(100, coupons);
        QCoro::Task<std::optional<CreditTopupRequest>> closing =
            showAppDialog<CreditTopupRequest>(page, dialog);
        watch(std::move(closing));
    }

    void watch(QCoro::Task<std::optional<CreditTopupRequest>> closing)
    {
        // The lambda keeps a pointer to this fixture, so a fixture must stay where it was built
        // and not be copied.
        QCoro::connect(
            std::move(closing), &window, [this](const std::optional<CreditTopupRequest> &request) {
                closed = true;
                result = request;
            });
    }

    template <class T> T *find(const QString &name) const { return dialog->findChild<T *>(name); }
    QPushButton *preset(int amount) const
    {
        return find<QPushButton>(u"billing-topup-preset-%1"_s.arg(amount));
    }
    QLineEdit *amount() const { return find<QLineEdit>(u"billing-topup-amount"_s); }
    QPushButton *continueButton() const { return find<QPushButton>(u"billing-topup-continue"_s); }
    // Replaces the amount through key events, because setText would skip the filtering of keys
    // that filterAndValidity checks. Backspace clears the selection first, so an empty text really
    // leaves the field empty.
    void type(const QString &text) const
    {
        amount()->selectAll();
        QTest::keyClick(amount(), Qt::Key_Backspace);
        QTest::keyClicks(amount(), text);
    }

    AppStringsScope window{AppStrings::english()};
    BillingTopupDialog *dialog = nullptr;
    // Kept apart from result because a cancelled dialog also leaves result empty; this flag alone
    // tells cancelled from still open.
    bool closed = false;
    std::optional<CreditTopupRequest> result;
};

} // namespace

class TestBillingTopupDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAtFiftyWithItsChip();
    void chipsAndTyping_data();
    void chipsAndTyping();
    void filterAndValidity_data();
    void filterAndValidity();
    void continuePopsTheTypedKind();
    void withoutCouponsThereIsNoField();
    void cancelPopsNothing();
};

void TestBillingTopupDialog::startsAtFiftyWithItsChip()
{
    DialogFixture f;
    QCOMPARE(f.amount()->text(), u"50"_s);
    QVERIFY(f.preset(50)->isChecked());
    QVERIFY(!f.preset(100)->isChecked());
    QVERIFY(f.continueButton()->isEnabled());
    QCOMPARE(f.find<QLabel>(u"billing-topup-rate"_s)->text(),
             AppStrings::english().billingCreditsExchangeRate(100));
    QVERIFY(!f.find<QLabel>(u"billing-topup-amount-error"_s)->isVisible());
}

void TestBillingTopupDialog::chipsAndTyping_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

void TestBillingTopupDialog::chipsAndTyping()
{
    QFETCH(QString, way);
    DialogFixture f;
    QVERIFY(ButtonDrive::drive(f.preset(1000), way));
    QCOMPARE(f.amount()->text(), u"1000"_s);
    QVERIFY(f.preset(1000)->isChecked());
    QVERIFY(!f.preset(50)->isChecked());
    // Typing 100 passes through 1 and 10 before it equals a preset. The chips follow the text, so
    // 1000 loses its check and 100 gains one without being clicked.
    f.type(u"100"_s);
    QVERIFY(f.preset(100)->isChecked());
    QVERIFY(!f.preset(1000)->isChecked());
}

void TestBillingTopupDialog::filterAndValidity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("valid");
    // Refused keys are dropped one by one, so -a15 leaves 15, which is valid. The other rows stay
    // as typed and fail on value: 1.2.5 is no number, while 7 and 10005 are well-formed but not
    // accepted.
    QTest::newRow("letters and minus") << u"-a15"_s << u"15"_s << true;
    QTest::newRow("7") << u"7"_s << u"7"_s << false;
    QTest::newRow("two points") << u"1.2.5"_s << u"1.2.5"_s << false;
    QTest::newRow("10,005") << u"10005"_s << u"10005"_s << false;
    QTest::newRow("empty") << QString() << QString() << false;
}

void TestBillingTopupDialog::filterAndValidity()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, valid);
    DialogFixture f;
    f.type(typed);
    QCOMPARE(f.amount()->text(), shown);
    QCOMPARE(f.continueButton()->isEnabled(), valid);
    QCOMPARE(f.find<QLabel>(u"billing-topup-amount-error"_s)->isVisible(), !valid);
}

void TestBillingTopupDialog::continuePopsTheTypedKind()
{
    DialogFixture f;
    f.type(u"10.0"_s);
    QTest::keyClicks(f.find<QLineEdit>(u"billing-topup-coupon"_s), u"  spring "_s);
    QTest::mouseClick(f.continueButton(), Qt::LeftButton);
    QTRY_VERIFY(f.closed);
    QVERIFY(f.result);
    // dump() reveals the kind of JSON number: typed 10.0 stays a floating value and prints as
    // 10.0, where an integer would print as 10.
    QCOMPARE(QByteArray::fromStdString(f.result->amount.dump()), QByteArray("10.0"));
    QCOMPARE(f.result->couponCode, std::optional(u"spring"_s));
}

void TestBillingTopupDialog::withoutCouponsThereIsNoField()
{
    DialogFixture f(false);
    // The field is hidden rather than left out, so find still returns a widget to ask.
    QVERIFY(!f.find<QLineEdit>(u"billing-topup-coupon"_s)->isVisible());
    QTest::mouseClick(f.continueButton(), Qt::LeftButton);
    QTRY_VERIFY(f.closed);
    // The untouched starting amount is sent as an integer, hence 50 and not 50.0.
    QCOMPARE(QByteArray::fromStdString(f.result->amount.dump()), QByteArray("50"));
    QVERIFY(!f.result->couponCode);
}

void TestBillingTopupDialog::cancelPopsNothing()
{
    DialogFixture f;
    QTest::mouseClick(f.find<QPushButton>(u"billing-topup-cancel"_s), Qt::LeftButton);
    QTRY_VERIFY(f.closed);
    QVERIFY(!f.result);
}

QTEST_MAIN(TestBillingTopupDialog)
#include "tst_billing_topup_dialog.moc"
