/*
 * Shows the billing page in a real window over a fake service and operates it by mouse, keyboard
 * and accessibility actions. PageFixture prepares the replies and the session, routes external
 * links to a recorder and then pushes the page under the text and theme scopes. Tests that use the
 * payment list wait for loaded() first, then compare the recorded links, the toast and the page
 * state. Two tests use the billing dev service instead of the canned replies: one calls the
 * billing service without a page, the other lets the page start a desktop opener. The opener hook
 * and the toast outlive a single fixture, so its destructor resets both.
 */
#include "features/billing/billing_format.h"
#include "features/billing/billing_page.h"
#include "features/billing/billing_payment_list.h"
#include "features/billing/billing_service.h"
#include "features/billing/billing_topup_dialog.h"
#include "features/billing/credit_topup_dialog.h"
#include "features/billing/texts/billing_texts.h"

#include "core/app_clock.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "dev_service/billing.h"
#include "dev_service_fixtures.h"
#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/session_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The order is part of the tests, which address payments by row: 0 has web links, 1 a file link, 2
// a script link and 3 the app's callback scheme. Only row 0 has an invoice and a date, and only
// row 3 has a ledger kind. Add new payments at the end and adjust the expected count of four.
Json payments()
{
    return Json::parse(
        "{\"payments\": ["
        "{\"id\": \"p1\", \"amount\": 10, \"currency\": \"eur\", \"created\": "
        "\"2026-03-04T10:00:00Z\","
        "\"source\": \"stripe\", \"invoiceUrl\": \"https://pay.kestrin.invalid/invoice/1\","
        "\"receiptUrl\": \"https://pay.kestrin.invalid/receipt/1\","
        "\"discount\": {\"kind\": \"coupon\", \"amountUsd\": 2}},"
        "{\"id\": \"p2\", \"amount\": 25, \"currency\": \"usd\", \"refunded\": true, \"source\": "
        "\"offline\","
        "\"paymentMethod\": \"Bank transfer\", \"paymentReference\": \"REF-7\","
        "\"receiptUrl\": \"file:///etc/passwd\"},"
        "{\"id\": \"p3\", \"amount\": 5, \"source\": \"admin\", \"receiptUrl\": "
        "\"javascript:alert(1)\"},"
        "{\"id\": \"p4\", \"amount\": 5, \"ledgerKind\": \"aws_ou_budget\","
        "\"receiptUrl\": \"kestrin://auth/callback?code=1\"}"
        "]"
        "}");
}

// The constructor's order matters: the routes come before the session starts, the recorded
// requests are cleared before the page exists, and the link recorder is in place before anything
// can be clicked.
struct PageFixture
{
    explicit PageFixture(bool signIn = true,
                         bool balanceRequired = false,
                         std::optional<QString> message = std::nullopt,
                         const AppStrings &texts = AppStrings::english())
        : window(texts)
    {
        session.setMemberships(
            Json::array({SessionFixture::membership(u"personal-1"_s, u"personal"_s),
                         SessionFixture::membership(u"org-2"_s, u"organization"_s, u"admin"_s)}));
        session.service.route(
            "GET",
            "/api/billing",
            FakeResponse::json({{"balance", {{"balance", 12.345}}}, {"creditsPerUsd", 100}}));
        session.service.route("GET", "/api/billing/payments", FakeResponse::json(payments()));
        session.service.route(
            "GET", "/api/platform/features", FakeResponse::json({{"marketing_coupons", true}}));
        session.service.route(
            "GET", "/api/marketing/coupons/history", FakeResponse::json(Json::parse(R"({"usages": [
            {"campaignName": "Spring", "code": "SPRING5", "paymentKind": "credit_topup",
             "status": "applied", "listAmountUsd": 50, "discountAmountUsd": 5,
             "paidAmountUsd": 45, "appliedAt": "2026-03-04T10:00:00Z"}]})")));
        if (signIn)
            session.signIn();
        else
            session.initialize();
        // Drops what the session start sent, so that the counts begin with the page's own
        // requests. Clearing after the page is built could lose some of those.
        session.service.clearRequests();
        // Records the link even when it is refused, so a test can tell a refusal by the opener
        // from a link that never got that far. The accept flag is read on each call and may be
        // changed after construction.
        setExternalLinkOpenerForTesting([this](const QUrl &url) {
            opened.append(url);
            return accept;
        });
        theme = new ThemeScope;
        window.setChild(theme);
        // The navigator is placed under both scopes before the page is pushed, so the page enters
        // a tree that already has its texts and theme.
        theme->setChild(navigator);
        page = new BillingPage(
            *session.controller,
            billing,
            clock,
            [this](QWidget *) { ++logins; },
            balanceRequired,
            std::move(message));
        navigator->push(AppRoute::page(page, u"billing"_s));
        window.resize(900, 900);
        window.show();
    }
    ~PageFixture()
    {
        // The installed function captures this fixture and must not outlive it. The toast is
        // shared as well, and one left showing would be read by the next test.
        setExternalLinkOpenerForTesting({});
        AppToast::hide();
    }

    // Gives null when the page has no such child, which the tests also use to show that something
    // is absent.
    template <class T> T *find(const QString &name) const { return page->findChild<T *>(name); }
    // A missing label and an empty one both give an empty string; the "settings" row of
    // balanceRequiredPrompt relies on that.
    QString text(const QString &name) const
    {
        QLabel *label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    QString toast() const
    {
        return AppToast::current() ? AppToast::current()->message() : QString();
    }
    // The payment list can still be null while the page loads, so call this before using
    // paymentList().
    void loaded() const { QTRY_VERIFY(page->paymentList() && !page->state().isLoading()); }

    // Declaration order counts: the billing service is built from the session's client, so the
    // session comes first. In reverse, the window is destroyed before either of them.
    SessionFixture session;
    BillingService billing{*session.client};
    AppClock &clock = AppClock::system();
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = new AppNavigator;
    BillingPage *page = nullptr;
    QList<QUrl> opened;
    bool accept = true;
    int logins = 0;
};

} // namespace

class TestBillingPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutShowsTheLoginPrompt();
    void showsBalanceAndPayments();
    void linkSchemes_data();
    void linkSchemes();
    void paymentLinkThroughKeyboard_data();
    void paymentLinkThroughKeyboard();
    void paymentLinkThroughAccessibility_data();
    void paymentLinkThroughAccessibility();
    void balanceRequiredPrompt_data();
    void balanceRequiredPrompt();
    void couponTabThroughEveryWay_data();
    void couponTabThroughEveryWay();
    void refusedCheckoutToastsAndEndsTheBar();
    void devServiceCheckoutSettlesLater();
    void failingDesktopOpenerToasts_data();
    void failingDesktopOpenerToasts();
    void drawsInBothThemesAndLanguages_data();
    void drawsInBothThemesAndLanguages();
};

void TestBillingPage::signedOutShowsTheLoginPrompt()
{
    // Starts the session without signing in, so the page has no user to load billing data for.
    PageFixture f(false);
    QPushButton *login = f.find<QPushButton>(u"billing-login-button"_s);
    QVERIFY(login);
    QTest::mouseClick(login, Qt::LeftButton);
    QCOMPARE(f.logins, 1);
    // Gives a request sent by mistake time to arrive; without the wait the zero below would prove
    // little.
    QTest::qWait(50);
    QCOMPARE(f.session.service.requests("GET", "/api/billing").size(), 0);
}

void TestBillingPage::showsBalanceAndPayments()
{
    PageFixture f;
    f.loaded();
    // The balance of 12.345 is shown in credits: 12.345 * 100 credits per dollar = 1,234.5.
    QCOMPARE(f.text(u"billing-balance-amount"_s), u"1,234.5"_s);
    QCOMPARE(f.text(u"billing-balance-rate"_s), strings(f.page).billingCreditsExchangeRate(100));
    QCOMPARE(f.page->paymentList()->count(), 4);
    QVERIFY(f.find<QWidget>(u"billing-column"_s)->width() <= BillingPage::kMaxContentWidth);
    // The invoice wins over the receipt.
    QCOMPARE(BillingPaymentList::linkOf(f.page->state().payments().first()),
             std::optional(u"https://pay.kestrin.invalid/invoice/1"_s));
    QVERIFY(!f.find<QWidget>(u"billing-balance-required"_s));
}

void TestBillingPage::linkSchemes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << 0 << true;
    QTest::newRow("file") << 1 << false;
    QTest::newRow("javascript") << 2 << false;
    QTest::newRow("callback scheme") << 3 << false;
}

void TestBillingPage::linkSchemes()
{
    QFETCH(int, row);
    QFETCH(bool, opens);
    PageFixture f;
    f.loaded();
    BillingPaymentList *list = f.page->paymentList();
    const QRect link = list->linkRect(row);
    // Refused links still have a clickable area; the scheme is judged on the click, not when the
    // row is drawn.
    QVERIFY(!link.isEmpty());
    QTest::mouseClick(list, Qt::LeftButton, {}, link.center());
    QCOMPARE(f.opened.size(), opens ? 1 : 0);
    // The recorder accepts everything here, so a toast can only come from the page turning down
    // the scheme itself.
    QCOMPARE(f.toast(), opens ? QString() : u"Could not open checkout."_s);
}

namespace {

// Every case once per key when keys is set, else once.
void paymentLinkCases(bool keys)
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("key");
    const QString invoice = u"https://pay.kestrin.invalid/invoice/1"_s;
    // A failure has two forms. With a link in the opened column the opener was asked and refused;
    // with an empty one the page stopped the link before the opener.
    const QList<std::tuple<const char *, int, bool, QString, bool>> cases = {
        {"invoice, opener accepts", 0, true, invoice, false},
        {"invoice, opener refuses", 0, false, invoice, true},
        {"file receipt never reaches the opener", 1, true, QString(), true},
        {"callback scheme never reaches the opener", 3, true, QString(), true},
    };
    // Four cases with three keys make twelve rows. Without keys there are four, and the key column
    // is filled with 0, which the accessibility test does not fetch.
    const QList<std::pair<const char *, int>> keyList =
        keys ? QList<std::pair<const char *, int>>{{"return", Qt::Key_Return},
                                                   {"enter", Qt::Key_Enter},
                                                   {"space", Qt::Key_Space}}
             : QList<std::pair<const char *, int>>{{"", 0}};
    for (const auto &[keyName, key] : keyList) {
        for (const auto &[name, row, accept, opened, failed] : cases) {
            const QByteArray tag = keys ? QByteArray(keyName) + ": " + name : QByteArray(name);
            QTest::newRow(tag.constData()) << row << accept << opened << failed << key;
        }
    }
}

void checkOpened(const PageFixture &f, const QString &opened, bool failed)
{
    // The count is compared even when no link is expected, so a link that is opened and also
    // reported as failed does not slip through.
    QCOMPARE(f.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(f.opened.first(), QUrl(opened));
    QCOMPARE(f.toast(), failed ? u"Could not open checkout."_s : QString());
}

} // namespace

void TestBillingPage::paymentLinkThroughKeyboard_data()
{
    paymentLinkCases(true);
}

void TestBillingPage::paymentLinkThroughKeyboard()
{
    QFETCH(int, row);
    QFETCH(bool, accept);
    QFETCH(QString, opened);
    QFETCH(bool, failed);
    QFETCH(int, key);
    PageFixture f;
    f.accept = accept;
    f.loaded();
    BillingPaymentList *list = f.page->paymentList();
    QCOMPARE(list->focusPolicy(), Qt::StrongFocus);
    // Only an active window can give a widget keyboard focus, and activation may take a while,
    // hence the wait after setFocus.
    f.window.activateWindow();
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(list->currentRow(), 0);
    // End and Home are tried on the way. Home also brings the current row back to 0, so that the
    // loop below arrives at exactly the wanted row.
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentRow(), list->count() - 1);
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), row);
    // Moving through the rows must not open anything; only the key pressed next may.
    QVERIFY(f.opened.isEmpty());
    QTest::keyClick(list, Qt::Key(key));
    checkOpened(f, opened, failed);
}

void TestBillingPage::paymentLinkThroughAccessibility_data()
{
    paymentLinkCases(false);
}

void TestBillingPage::paymentLinkThroughAccessibility()
{
    QFETCH(int, row);
    QFETCH(bool, accept);
    QFETCH(QString, opened);
    QFETCH(bool, failed);
    PageFixture f;
    f.accept = accept;
    f.loaded();
    BillingPaymentList *list = f.page->paymentList();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::List);
    QCOMPARE(accessible->childCount(), 4);
    QAccessibleInterface *item = accessible->child(row);
    QVERIFY(item && item->isValid());
    QCOMPARE(item->role(), QAccessible::ListItem);
    QCOMPARE(item->parent(), accessible);
    QCOMPARE(accessible->indexOfChild(item), row);
    // Asking twice must give the same interface object, not a second one for the same row.
    QCOMPARE(accessible->child(row), item);
    // Both rect() and childAt() work in screen coordinates, so the centre of the item has to lead
    // back to it.
    QCOMPARE(accessible->childAt(item->rect().center().x(), item->rect().center().y()), item);
    const QString name = item->text(QAccessible::Name);
    const PaymentRecord &payment = f.page->state().payments().at(row);
    // A screen reader announces the row by this name alone, so the amount and the kind of payment
    // must both be in it.
    QVERIFY2(name.contains(BillingFormat::money(payment.amount, payment.currency)),
             qPrintable(name));
    const BillingTexts texts = BillingTexts::of(list);
    QVERIFY2(name.contains(row == 3 ? texts.billingPaymentAws() : texts.billingPaymentTopup()),
             qPrintable(name));
    // Only the first payment has a date among the rows tested, and reading the empty optional of
    // another row would be undefined.
    if (row == 0)
        QVERIFY2(name.startsWith(BillingFormat::formatDate(*payment.created)), qPrintable(name));
    // Row 0 has both links and announces the invoice, in line with the link it opens. The other
    // rows have a receipt only.
    QCOMPARE(item->text(QAccessible::Description),
             row == 0 ? texts.billingDownloadInvoice() : texts.billingViewReceipt());
    QAccessibleActionInterface *actions = item->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QVERIFY(f.opened.isEmpty());
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Pressing through accessibility also makes the row current, so a later key press acts on the
    // same payment.
    QCOMPARE(list->currentRow(), row);
    checkOpened(f, opened, failed);
}

void TestBillingPage::balanceRequiredPrompt_data()
{
    QTest::addColumn<bool>("required");
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("settings") << false << std::optional<QString>() << QString();
    // Without a message of its own the prompt falls back to the standard recharge text.
    QTest::newRow("required, default")
        << true << std::optional<QString>() << AppStrings::english().rechargePromptMessage();
    QTest::newRow("required, message")
        << true << std::optional(u"Out of credits."_s) << u"Out of credits."_s;
}

void TestBillingPage::balanceRequiredPrompt()
{
    QFETCH(bool, required);
    QFETCH(std::optional<QString>, message);
    QFETCH(QString, shown);
    PageFixture f(true, required, message);
    f.loaded();
    QCOMPARE(bool(f.find<QWidget>(u"billing-balance-required"_s)), required);
    QCOMPARE(f.text(u"billing-balance-required-message"_s), shown);
}

void TestBillingPage::couponTabThroughEveryWay_data()
{
    QTest::addColumn<QString>("way");
    // The rows come from the list in ButtonDrive, so a way added there is tested here without
    // further change.
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

void TestBillingPage::couponTabThroughEveryWay()
{
    QFETCH(QString, way);
    PageFixture f;
    f.loaded();
    // loaded() covers the payments only, so the coupon tab needs a wait of its own before it can
    // be pressed.
    QTRY_VERIFY(f.find<QToolButton>(u"billing-history-coupons"_s));
    QVERIFY(ButtonDrive::drive(f.find<QToolButton>(u"billing-history-coupons"_s), way));
    QTRY_VERIFY(f.find<QWidget>(u"billing-coupons"_s));
    QCOMPARE(f.page->historyTab(), BillingPage::HistoryTab::coupons);
    QCOMPARE(f.text(u"billing-coupon-name"_s), u"Spring"_s);
    // The coupons take the place of the payment list; the two are not shown together.
    QVERIFY(!f.find<QWidget>(u"billing-payments"_s));
}

void TestBillingPage::refusedCheckoutToastsAndEndsTheBar()
{
    PageFixture f;
    f.loaded();
    // The page accepts the https address and hands it on, so the failure tested here is the
    // opener's refusal.
    f.accept = false;
    f.session.service.route("POST",
                            "/api/billing/topup/checkout",
                            FakeResponse::json({{"url", "https://checkout.kestrin.invalid/s/1"}}));
    QAccessibleInterface *add =
        QAccessible::queryAccessibleInterface(f.find<QPushButton>(u"billing-add-credits"_s));
    QVERIFY(add && add->actionInterface());
    add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The dialog is looked up from the top-level window, since it need not be a descendant of the
    // page.
    QTRY_VERIFY(f.page->window()->findChild<BillingTopupDialog *>());
    auto *dialog = f.page->window()->findChild<BillingTopupDialog *>();
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"billing-topup-continue"_s),
                      Qt::LeftButton);
    QTRY_COMPARE(f.toast(), u"Could not open checkout."_s);
    QCOMPARE(f.opened, QList<QUrl>({QUrl(u"https://checkout.kestrin.invalid/s/1"_s)}));
    // A checkout that could not be opened must not leave the page waiting: the progress ends, the
    // bar hides and the button can be used again.
    QTRY_VERIFY(!f.page->state().isTopupInProgress());
    QVERIFY(f.find<QProgressBar>(u"billing-topup-progress"_s)->isHidden());
    QVERIFY(f.find<QPushButton>(u"billing-add-credits"_s)->isEnabled());
}

void TestBillingPage::devServiceCheckoutSettlesLater()
{
    SessionFixture session;
    session.setMemberships(
        Json::array({SessionFixture::membership(u"personal-1"_s, u"personal"_s),
                     SessionFixture::membership(u"org-2"_s, u"organization"_s, u"admin"_s)}));
    // The dev service takes over the billing routes here, so a checkout changes later replies,
    // which canned ones could not do.
    registerBillingDevService(session.service, DevServiceFixtures());
    session.signIn();
    BillingService billing(*session.client);
    const BillingSummary before = awaitTask(billing.loadSummary(u"en"_s));
    const qsizetype payments = awaitTask(billing.loadPayments()).size();
    QVERIFY(payments >= 4);
    const QUrl url = awaitTask(billing.createTopupCheckout(Json(25), std::nullopt));
    // The .invalid domain is reserved and never resolves, so a checkout link that did get opened
    // would lead nowhere.
    QVERIFY(url.host().endsWith(u".invalid"_s));
    QCOMPARE(url.scheme(), u"https"_s);
    // Not yet: the payment arrives a few seconds after the checkout.
    QCOMPARE(awaitTask(billing.loadPayments()).size(), payments);
    // The expression is evaluated anew on each try, so every poll sends another payments request.
    // The limit of 8 seconds replaces the default of 5 to leave room for the delay.
    QTRY_VERIFY_WITH_TIMEOUT(awaitTask(billing.loadPayments()).size() == payments + 1, 8000);
    const BillingSummary after = awaitTask(billing.loadSummary(u"en"_s));
    // The balance rises by exactly the 25 that was checked out, so the settled payment is credited
    // once and in the same unit.
    QCOMPARE(after.balance.balance, before.balance.balance + 25);
}

void TestBillingPage::failingDesktopOpenerToasts_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("proceed");
    // The organisation decides which dialog the same button opens, so both checkout paths are run
    // against the failing opener.
    QTest::newRow("standard dialog")
        << u"personal-1"_s << u"billing-topup-dialog"_s << u"billing-topup-continue"_s;
    QTest::newRow("credit-pack dialog")
        << u"org-2"_s << u"credit-topup-dialog"_s << u"credit-topup-continue"_s;
}

void TestBillingPage::failingDesktopOpenerToasts()
{
    QFETCH(QString, org);
    QFETCH(QString, dialog);
    QFETCH(QString, proceed);
    // The desktop's opener starts, finds no browser and says so by its exit status.
    QTemporaryDir bin;
    QFile opener(bin.filePath(u"xdg-open"_s));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // The script writes the link it was given to a file named "asked" beside itself, then exits
    // with 3 to report failure.
    opener.write("#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/asked\"\nexit 3\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The directory goes in front, so this script is found before an installed xdg-open, while the
    // rest of the path still serves the shell and dirname.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    // Restores the path on an early return from a failed check too. As it is declared before the
    // fixture, it runs after the page is gone.
    const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });

    // Starts signed out so that the dev service's routes are in place before the sign-in below
    // makes its requests.
    PageFixture f(false);
    // Removes the recorder the fixture has just installed; with it in place the script would never
    // be started.
    setExternalLinkOpenerForTesting({});
    registerBillingDevService(f.session.service, DevServiceFixtures());
    f.session.signIn();
    awaitTask(f.session.controller->switchOrg(org));
    QTRY_VERIFY(f.page->state().summary() && !f.page->state().isLoading());
    QTRY_VERIFY(f.find<QPushButton>(u"billing-add-credits"_s));
    QTest::mouseClick(f.find<QPushButton>(u"billing-add-credits"_s), Qt::LeftButton);
    QTRY_VERIFY(f.page->window()->findChild<QWidget *>(dialog));
    auto *next = f.page->window()->findChild<QPushButton *>(proceed);
    QVERIFY(next);
    // The button may still be disabled when the dialog appears, and a click on a disabled button
    // does nothing.
    QTRY_VERIFY(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    // The failure is known only once the script has exited, hence more time than the default.
    QTRY_COMPARE_WITH_TIMEOUT(f.toast(), u"Could not open checkout."_s, 8000);
    // Proves that the script really ran, so the toast reports its exit status and not a program
    // that failed to start.
    QVERIFY(QFile::exists(bin.filePath(u"asked"_s)));
    QTRY_VERIFY(!f.page->state().isTopupInProgress());
}

void TestBillingPage::drawsInBothThemesAndLanguages_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light en") << false << false;
    QTest::newRow("dark en") << true << false;
    QTest::newRow("light zh") << false << true;
    QTest::newRow("dark zh") << true << true;
}

void TestBillingPage::drawsInBothThemesAndLanguages()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    const AppStrings &texts = chinese ? AppStrings::chinese() : AppStrings::english();
    // The required balance is switched on so that the prompt is part of the picture as well.
    PageFixture f(true, true, std::nullopt, texts);
    // The theme is set after the page was built, so the page has to follow a change and not just
    // its starting colours.
    f.theme->setTheme(
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
    f.window.resize(1400, 1000);
    f.loaded();
    QTRY_COMPARE(f.text(u"billing-balance-title"_s),
                 chinese ? u"消费额度余额"_s : u"Credit balance"_s);
    // The window is 1400 wide here, against 900 in the fixture, which puts the limit on the column
    // to a harder test.
    QVERIFY(f.find<QWidget>(u"billing-column"_s)->width() <= BillingPage::kMaxContentWidth);
    const QImage shot = f.window.grab().toImage();
    QVERIFY(!shot.isNull());
    // Shots for a person to look at, when asked for.
    if (const QString dir = qEnvironmentVariable("KESTRIN_SHOTS_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        // Theme and language are part of the name, as in billing-page-dark-zh.png, so the four
        // rows do not overwrite one another.
        shot.save(dir + u"/billing-page-%1-%2.png"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                         chinese ? u"zh"_s : u"en"_s));
    }
}

QTEST_MAIN(TestBillingPage)
#include "tst_billing_page.moc"
