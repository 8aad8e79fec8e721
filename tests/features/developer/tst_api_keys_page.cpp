/*
 * Drives ApiKeysPage in a real window against a fake service and checks what it shows and which
 * requests it sends. PageFixture signs in, or not, and routes a listing of three keys; a test then
 * changes routes where it needs to, calls open() to build and show the page, and waits with
 * settled() for the first listing. After that, widgets are looked up by object name, clicked or
 * typed into, and the outcome is read from labels, page state and recorded requests. The last test
 * checks the card's label functions without any page.
 */
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/developer/api_key_card.h"
#include "features/developer/api_key_service.h"
#include "features/developer/api_keys_page.h"
#include "features/developer/api_keys_page_state.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/navigation/app_navigator.h"

#include "support/button_drive.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The display prefix and name are derived from the id, so key a has the prefix pzk-a; usage, cost
// and creation date are the same for all keys.
Json key(const char *id, const char *status)
{
    return {{"id", id},
            {"name", std::string("Key ") + id},
            {"display_prefix", std::string("pzk-") + id},
            {"status", status},
            {"usage_count", 3},
            {"cost_mtd_usd", 0.25},
            {"created_at", "2026-01-05T10:00:00Z"}};
}

// Two active keys, one revoked and none expired: the tab counts and card counts expected below
// rest on this mix.
Json threeKeys()
{
    return Json::array({key("a", "active"), key("b", "active"), key("c", "revoked")});
}

// Building the fixture and opening the page are separate steps, so that a test can replace the
// default listing before the page sends its first request.
struct PageFixture
{
    explicit PageFixture(bool signIn = true)
    {
        session.service.route("GET", "/api/api-keys", FakeResponse::json(threeKeys()));
        if (signIn)
            session.signIn();
        else
            session.initialize();
        // Forgets whatever signing in has sent, so that listings() and requestCount() start from
        // zero. The routes stay in place.
        session.service.clearRequests();
    }

    // Puts the page below window by way of theme and navigator, which is what lets find() reach
    // its widgets by name. The wait for exposure matters because later checks use isVisible() and
    // keyboard focus.
    void open()
    {
        auto *theme = new ThemeScope;
        window.setChild(theme);
        theme->setChild(navigator);
        host = new DesktopSectionTab(u"Host"_s, true, [] {});
        page = new ApiKeysPage(*session.controller, keys, clock, [this] { ++logins; }, {host});
        navigator->push(AppRoute::page(page, u"keys"_s));
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    int listings() const { return int(session.service.requests("GET", "/api/api-keys").size()); }
    // Runs the event loop until no load is under way. It returns at once if none has started, so
    // after triggering a reload a test must first wait for some sign of it.
    bool settled() const
    {
        return QTest::qWaitFor([this] { return !page->state().isLoading(); });
    }
    template <class T> T *find(const QString &name) const { return window.findChild<T *>(name); }
    // A missing tab gives empty text, so a comparison fails with a readable mismatch instead of a
    // null dereference.
    QString tabText(const char *tab) const
    {
        auto *button = find<DesktopSectionTab>(u"api-key-tab-"_s + QLatin1String(tab));
        return button ? button->text() : QString();
    }
    // False both when the column does not exist and when it, or a parent of it, is hidden.
    bool statusTabsShown() const
    {
        QWidget *column = find<QWidget>(u"api-key-status-tabs"_s);
        return column && column->isVisible();
    }

    // The order counts: keys is built from the session's client, and as members are destroyed in
    // reverse, the window and the widgets below it go before the clock, the service and the
    // session that the page was given.
    SessionFixture session;
    ApiKeyService keys{*session.client};
    ManualClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    AppStringsScope window;
    AppNavigator *navigator = new AppNavigator;
    DesktopSectionTab *host = nullptr;
    ApiKeysPage *page = nullptr;
    int logins = 0;
};

} // namespace

class TestApiKeysPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutShowsOnlyLogin();
    void countsAndEmptyTexts_data();
    void countsAndEmptyTexts();
    void firstListingFailedShowsRetry();
    void failedReloadKeepsTheList();
    void createRevealCopyAndReload();
    void blankNameKeepsTheDialogOpen();
    void revocation_data();
    void revocation();
    void twoRevocationsAtOnce();
    void billingAndLoginFailures_data();
    void billingAndLoginFailures();
    void labels();
};

void TestApiKeysPage::signedOutShowsOnlyLogin()
{
    PageFixture fixture(false);
    fixture.open();
    QVERIFY(!fixture.statusTabsShown());
    QVERIFY(fixture.host->isVisible());
    auto *login = fixture.find<QPushButton>(u"api-key-login"_s);
    QVERIFY(login && login->isVisible());
    QCOMPARE(login->text(), u"Login"_s);
    QVERIFY(ButtonDrive::drive(login, u"press action"_s));
    QTRY_COMPARE(fixture.logins, 1);
    // Leaves time for a stray listing to arrive; without the wait a count of 0 could simply be too
    // early.
    QTest::qWait(50);
    QCOMPARE(fixture.listings(), 0);
}

// An empty text in the second column means that the label must be hidden. The cards add up: 2
// active, 0 expired and 1 revoked make 3 under all.
void TestApiKeysPage::countsAndEmptyTexts_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("empty");
    QTest::addColumn<int>("cards");
    QTest::newRow("active") << u"active"_s << QString() << 2;
    QTest::newRow("expired") << u"expired"_s << u"No expired API keys."_s << 0;
    QTest::newRow("revoked") << u"revoked"_s << QString() << 1;
    QTest::newRow("all") << u"all"_s << QString() << 3;
}

void TestApiKeysPage::countsAndEmptyTexts()
{
    QFETCH(QString, tab);
    QFETCH(QString, empty);
    QFETCH(int, cards);
    PageFixture fixture;
    fixture.open();
    QVERIFY(fixture.settled());
    // The counts are checked before any tab is pressed and are the same for every row: they cover
    // the whole listing, not the chosen tab.
    QCOMPARE(fixture.tabText("active"), u"Active 2"_s);
    QCOMPARE(fixture.tabText("expired"), u"Expired 0"_s);
    QCOMPARE(fixture.tabText("revoked"), u"Revoked 1"_s);
    QCOMPARE(fixture.tabText("all"), u"All 3"_s);
    auto *button = fixture.find<DesktopSectionTab>(u"api-key-tab-"_s + tab);
    QVERIFY(ButtonDrive::drive(button, u"press action"_s));
    QTRY_VERIFY(button->isSelected());
    auto *emptyLabel = fixture.find<QLabel>(u"api-key-empty"_s);
    QCOMPARE(emptyLabel->isVisible(), !empty.isEmpty());
    if (!empty.isEmpty())
        QCOMPARE(emptyLabel->text(), empty);
    // findChildren also returns hidden widgets, so cards of other tabs have to be gone, not merely
    // out of sight.
    QCOMPARE(fixture.page->findChildren<ApiKeyCard *>().size(), cards);
    // Revoke only on active keys.
    QCOMPARE(fixture.find<QPushButton>(u"api-key-revoke-c"_s), nullptr);
    if (tab == u"active")
        QVERIFY(fixture.find<QPushButton>(u"api-key-revoke-a"_s));
}

void TestApiKeysPage::firstListingFailedShowsRetry()
{
    PageFixture fixture;
    // The first listing gets the failure and the second the keys. This replaces the fixture's
    // route and so must come before open().
    fixture.session.service.routeSequence(
        "GET",
        "/api/api-keys",
        {FakeResponse::json({{"error", "api_key_list_failed"}}, 500),
         FakeResponse::json(threeKeys())});
    fixture.open();
    QVERIFY(fixture.settled());
    auto *message = fixture.find<QLabel>(u"api-key-error-state-message"_s);
    QVERIFY(message && message->isVisible());
    QCOMPARE(message->text(), u"Could not load API keys."_s);
    QVERIFY(!fixture.statusTabsShown());
    auto *retry = fixture.find<QPushButton>(u"api-key-error-state-retry"_s);
    QVERIFY(ButtonDrive::drive(retry, u"press action"_s));
    // Two cards, not three, because the page starts on the active tab. The listing count of 2
    // below is the failed one plus the retry, so the page did not repeat the request by itself.
    QTRY_COMPARE(fixture.page->findChildren<ApiKeyCard *>().size(), 2);
    QVERIFY(fixture.statusTabsShown());
    QCOMPARE(fixture.listings(), 2);
}

// A failure after a successful load is reported in the api-key-error label, while cards, tabs and
// counts stay. The error state with its retry button is for a first listing that fails.
void TestApiKeysPage::failedReloadKeepsTheList()
{
    PageFixture fixture;
    fixture.open();
    QVERIFY(fixture.settled());
    fixture.session.service.route(
        "GET", "/api/api-keys", FakeResponse::json({{"error", "weird"}, {"message", "Nope"}}, 500));
    fixture.find<QToolButton>(u"api-key-refresh"_s)->click();
    // Waiting for the label comes before settled(), which could return true before the reload has
    // even begun.
    QTRY_VERIFY(fixture.find<QLabel>(u"api-key-error"_s)->isVisible());
    QVERIFY(fixture.settled());
    QVERIFY(!fixture.find<QLabel>(u"api-key-error"_s)->text().isEmpty());
    QCOMPARE(fixture.page->findChildren<ApiKeyCard *>().size(), 2);
    QVERIFY(fixture.statusTabsShown());
    QCOMPARE(fixture.tabText("all"), u"All 3"_s);
}

void TestApiKeysPage::createRevealCopyAndReload()
{
    PageFixture fixture;
    const QString secret = u"pzk-new-secret-value-0123456789"_s;
    fixture.session.service.route(
        "POST",
        "/api/api-keys",
        FakeResponse::json(
            {{"id", "n"}, {"display_prefix", "pzk-new"}, {"key", secret.toStdString()}}));
    fixture.open();
    QVERIFY(fixture.settled());
    QVERIFY(ButtonDrive::drive(fixture.find<QPushButton>(u"api-key-create"_s), u"press action"_s));
    QLineEdit *name = nullptr;
    // The dialog opens some time after the press, so the lookup is repeated inside the condition;
    // the null check keeps isVisible() from being called too early.
    QTRY_VERIFY((name = fixture.find<QLineEdit>(u"api-key-name-field"_s)) && name->isVisible());
    QTRY_VERIFY(name->hasFocus());
    QTest::keyClicks(name, u"  Deploy bot  "_s);
    QTest::keyClicks(fixture.find<QLineEdit>(u"api-key-description-field"_s), u"   "_s);
    fixture.find<QPushButton>(u"api-key-create-confirm"_s)->click();

    QLabel *revealed = nullptr;
    QTRY_VERIFY((revealed = fixture.find<QLabel>(u"api-key-reveal-key"_s)) &&
                revealed->isVisible());
    QCOMPARE(revealed->text(), secret);
    const RecordedRequest created =
        fixture.session.service.requests("POST", "/api/api-keys").first();
    // Shows the trimming on the way out: "  Deploy bot  " is sent as "Deploy bot", and a
    // description of three spaces as an empty string.
    QCOMPARE(created.body,
             R"({"name":"Deploy bot","description":"","providerScope":"kestrin_platform"})");
    const int before = fixture.listings();
    // Cleared first, so that text left over from elsewhere cannot satisfy the comparison below.
    QGuiApplication::clipboard()->clear();
    auto *copy = fixture.find<QPushButton>(u"api-key-reveal-copy"_s);
    QVERIFY(ButtonDrive::drive(copy, u"press action"_s));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), secret);
    QCOMPARE(copy->text(), u"Copied"_s);
    // Nothing lists again while the secret is on screen.
    QCOMPARE(fixture.listings(), before);
    fixture.find<QPushButton>(u"api-key-reveal-done"_s)->click();
    // Closing the reveal dialog is what triggers the new listing, and the label must then be
    // deleted, not just hidden, so the secret does not linger in the widget tree.
    QTRY_COMPARE(fixture.listings(), before + 1);
    QTRY_VERIFY(!fixture.find<QLabel>(u"api-key-reveal-key"_s));
    QVERIFY(fixture.settled());
    QVERIFY(!fixture.page->state().isCreating());
}

void TestApiKeysPage::blankNameKeepsTheDialogOpen()
{
    PageFixture fixture;
    fixture.open();
    QVERIFY(fixture.settled());
    fixture.find<QPushButton>(u"api-key-create"_s)->click();
    QLineEdit *name = nullptr;
    QTRY_VERIFY((name = fixture.find<QLineEdit>(u"api-key-name-field"_s)) && name->isVisible());
    QTest::keyClicks(name, u"   "_s);
    fixture.find<QPushButton>(u"api-key-create-confirm"_s)->click();
    // Gives a wrongly accepted name time to close the dialog or send its request before both are
    // ruled out.
    QTest::qWait(100);
    QVERIFY(fixture.find<QLineEdit>(u"api-key-name-field"_s));
    QVERIFY(fixture.session.service.requests("POST", "/api/api-keys").isEmpty());
    fixture.find<QPushButton>(u"api-key-create-cancel"_s)->click();
    QTRY_VERIFY(!fixture.find<QLineEdit>(u"api-key-name-field"_s));
    QVERIFY(fixture.session.service.requests("POST", "/api/api-keys").isEmpty());
}

// The answer is the object name of the button to click, except for escape, which stands for the
// key press.
void TestApiKeysPage::revocation_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("revoked");
    QTest::newRow("confirmed") << u"api-key-revoke-confirm"_s << true;
    QTest::newRow("cancelled") << u"api-key-revoke-cancel"_s << false;
    QTest::newRow("dismissed") << u"escape"_s << false;
}

void TestApiKeysPage::revocation()
{
    QFETCH(QString, answer);
    QFETCH(bool, revoked);
    PageFixture fixture;
    fixture.session.service.route("DELETE", "/api/api-keys/*", FakeResponse::json({{"ok", true}}));
    fixture.open();
    QVERIFY(fixture.settled());
    const int before = fixture.listings();
    QVERIFY(
        ButtonDrive::drive(fixture.find<QPushButton>(u"api-key-revoke-a"_s), u"press action"_s));
    QWidget *dialog = nullptr;
    QTRY_VERIFY((dialog = fixture.find<QWidget>(u"api-key-revoke-dialog"_s)) &&
                dialog->isVisible());
    if (answer == u"escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        fixture.find<QPushButton>(answer)->click();
    // The lookup also finds hidden widgets, so this waits until the dialog object itself is gone.
    QTRY_VERIFY(!fixture.find<QWidget>(u"api-key-revoke-dialog"_s));
    if (revoked) {
        QTRY_COMPARE(fixture.listings(), before + 1);
        QCOMPARE(fixture.session.service.requests("DELETE", "/api/api-keys/a").size(), 1);
        QVERIFY(fixture.settled());
        QTRY_VERIFY(!fixture.page->state().isRevoking(u"a"_s));
    } else {
        QTest::qWait(100);
        // Compares the count of all requests with the number of listings before the dialog. As
        // listings are all that was sent until then, equality rules out both a DELETE and a
        // reload.
        QCOMPARE(fixture.session.service.requestCount(), before);
    }
}

// The 400 ms delay keeps the first DELETE unanswered while the second key is confirmed. Revoking
// is tracked per id, so the second must be accepted and both buttons stay disabled meanwhile.
void TestApiKeysPage::twoRevocationsAtOnce()
{
    PageFixture fixture;
    fixture.session.service.route(
        "DELETE", "/api/api-keys/*", FakeResponse::json({{"ok", true}}).withDelay(400));
    fixture.open();
    QVERIFY(fixture.settled());
    for (const QString id : {u"a"_s, u"b"_s}) {
        fixture.find<QPushButton>(u"api-key-revoke-"_s + id)->click();
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = fixture.find<QPushButton>(u"api-key-revoke-confirm"_s)) &&
                    confirm->isVisible());
        confirm->click();
        // Waits until this id is marked before the next turn, so the second dialog is opened with
        // the first revocation already begun.
        QTRY_VERIFY(fixture.page->state().isRevoking(id));
    }
    QTRY_VERIFY(!fixture.find<QPushButton>(u"api-key-revoke-a"_s)->isEnabled());
    QVERIFY(!fixture.find<QPushButton>(u"api-key-revoke-b"_s)->isEnabled());
    QTRY_VERIFY(!fixture.page->state().isRevoking(u"a"_s) &&
                !fixture.page->state().isRevoking(u"b"_s));
    // One DELETE for each id: neither was lost nor sent twice because of the other.
    QCOMPARE(fixture.session.service.requests("DELETE", "/api/api-keys/a").size(), 1);
    QCOMPARE(fixture.session.service.requests("DELETE", "/api/api-keys/b").size(), 1);
}

// These codes are not specific to API keys, yet their own wording must show in the error state in
// place of the general listing failure.
void TestApiKeysPage::billingAndLoginFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("402 billing") << 402 << Json{{"error", "insufficient_credits"}}
                                 << u"Add billing or credits to continue chatting."_s;
    QTest::newRow("401") << 401 << Json{{"error", "unauthorized"}}
                         << u"Login or create an account to send messages."_s;
}

void TestApiKeysPage::billingAndLoginFailures()
{
    QFETCH(int, status);
    QFETCH(Json, body);
    QFETCH(QString, message);
    PageFixture fixture;
    // Replaced before open(), so it is the first listing that fails and the page has no keys to
    // keep.
    fixture.session.service.route("GET", "/api/api-keys", FakeResponse::json(body, status));
    fixture.open();
    QVERIFY(fixture.settled());
    auto *text = fixture.find<QLabel>(u"api-key-error-state-message"_s);
    QTRY_VERIFY(text && text->isVisible());
    QCOMPARE(text->text(), message);
}

// The current time is passed in, which makes the results exact: 36 hours before noon on 10 March
// is midnight on 9 March, so Yesterday, and 45 days back is 24 January, shown as a date. A time
// one hour ahead reads Today, not a negative age.
void TestApiKeysPage::labels()
{
    const AppStrings &en = AppStrings::english();
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    QCOMPARE(ApiKeyCard::lastUsedLabel(en, std::nullopt, now), u"Never"_s);
    QCOMPARE(ApiKeyCard::lastUsedLabel(en, now.addSecs(-36 * 3600), now), u"Yesterday"_s);
    QCOMPARE(ApiKeyCard::lastUsedLabel(en, now.addDays(-3), now), u"3d ago"_s);
    QCOMPARE(ApiKeyCard::lastUsedLabel(en, now.addDays(-45), now), u"Jan 24, 2026"_s);
    QCOMPARE(ApiKeyCard::lastUsedLabel(en, now.addSecs(3600), now), u"Today"_s);
    QCOMPARE(ApiKeyCard::dateLabel(AppStrings::chinese(), now), u"2026\u5e743\u670810\u65e5"_s);
    QCOMPARE(ApiKeyCard::dateLabel(en, std::nullopt), u"\u2014"_s);
    // One dollar is 100 credits, shown with at most two decimals here: 0.25 gives 25 and 0.12345
    // gives 12.345, rounded to 12.35. Zero and NaN both give a dash instead of a figure.
    QCOMPARE(ApiKeyCard::costLabel(en, 0.25), u"25 credits"_s);
    QCOMPARE(ApiKeyCard::costLabel(en, 0.12345), u"12.35 credits"_s);
    QCOMPARE(ApiKeyCard::costLabel(en, 0), u"\u2014"_s);
    QCOMPARE(ApiKeyCard::costLabel(en, std::nan("")), u"\u2014"_s);
    ApiKeyRecord record;
    record.displayPrefix = u"pzk-ab"_s;
    // The mask is 20 bullets after the prefix.
    QCOMPARE(ApiKeyCard::maskedKey(record), u"pzk-ab"_s + QString(20, QChar(0x2022)));
}

// Needs the full application object, since the tests show widgets and use the clipboard.
QTEST_MAIN(TestApiKeysPage)
#include "tst_api_keys_page.moc"
