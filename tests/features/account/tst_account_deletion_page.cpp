/*
 * Drives the account deletion page against a fake HTTP service and checks both what the user sees
 * and what is posted. A test builds a PageFixture, routes the answers it needs, opens the page,
 * acts on widgets found by object name and then waits for the asynchronous result with the QTRY
 * macros. An answer must be routed before the action that requests it. The toast and the external
 * link opener live outside the page, so init and cleanup reset them between tests.
 */
#include "features/account/account_deletion_page.h"
#include "features/account/account_deletion_page_state.h"
#include "features/account/account_deletion_service.h"

#include "core/app_clock.h"
#include "core/method_channel.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/debug_print_capture.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const char *const kEligibilityPath = "/api/account/deletion/eligibility";

// Returns a baseline account that is ready for deletion, overlaid with extra. The overlay works on
// top-level keys: passing "billing" replaces the whole billing object, while a new key such as
// "blockers" is added beside the baseline.
Json eligibility(const char *extra = "{}")
{
    Json json = Json::parse(R"({"billing": {"activeSubscriptions": 1, "balanceUsd": "5.0000"},
                                "personalWorkspaces": [{"id": "p1", "name": "Personal space"}],
                                "policyVersion": "v1"})");
    json.update(Json::parse(extra));
    return json;
}

// Covers both cases of a business organisation: org-1 has one member who can take over, so it can
// be transferred or closed, while org-2 has no candidate and can only be closed.
const char *const kBusiness = R"({"businessOrganizations": [
    {"id": "org-1", "name": "Acme", "transferCandidates": [
        {"userId": "u7", "displayName": "Bea", "email": "bea@x.io"}]},
    {"id": "org-2", "name": "Lone", "transferCandidates": []}]})";

// Builds a deletion request with the same top-level overlay as eligibility(). The id must stay
// req-1, because the cancel and resend routes in the tests contain it in their paths.
Json requestJson(const char *status, const char *extra = "{}")
{
    Json json = {{"id", "req-1"}, {"status", status}, {"deadlineAt", "2026-04-01T08:00:00Z"}};
    json.update(Json::parse(extra));
    return json;
}

// Holds a signed-in session, a fixed clock and the page under test. Call setOverview() and other
// routes first, then open(), since the page loads its overview as it opens.
struct PageFixture
{
    PageFixture()
    {
        session.signIn();
        setOverview(eligibility());
        // Fixes the time that link expiry is measured against: 11:59 on this day counts as expired
        // and 12:01 does not. Changing it would break the rows of statusMessagesInPrecedence.
        clock.setWallTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    }

    // Routes the single answer the page loads from. The defaults mean no active request (JSON
    // null) and no sign-in providers, which gives the form confirmed by typing the email address.
    // The constructor routes a baseline, and a test calls this again to replace it.
    void setOverview(const Json &eligibilityJson,
                     const Json &request = nullptr,
                     const Json &providers = Json::array())
    {
        session.service.route("GET",
                              kEligibilityPath,
                              FakeResponse::json({{"eligibility", eligibilityJson},
                                                  {"active_request", request},
                                                  {"oauth_providers", providers}}));
    }

    void open(const AppStrings &strings = AppStrings::english())
    {
        scope = std::make_unique<AppStringsScope>(strings);
        auto *theme = new ThemeScope;
        scope->setChild(theme);
        auto *navigator = new AppNavigator;
        theme->setChild(navigator);
        page = new AccountDeletionPage(
            deletion, *session.controller, u"https://kestrin.invalid/privacy"_s, clock);
        navigator->push(AppRoute::page(page, u"account-deletion"_s));
        scope->resize(760, 1400);
        // The tree must be shown before the tests look at it, because isVisible() is false for a
        // widget whose window is hidden.
        scope->show();
        // Waits for the first load, so that on return the widgets already reflect the routed
        // overview.
        QTRY_VERIFY(!page->state().isLoading());
    }

    // Looks a widget up by object name below the page and logs the name when there is none.
    // Callers such as text() use the result directly, so the warning tells which name was wrong.
    // Where a widget is expected to be absent, the tests call findChild themselves to avoid the
    // warning.
    template <class T> T *find(const QString &name) const
    {
        T *found = page->findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    QPushButton *button(const QString &name) const { return find<QPushButton>(name); }
    QString text(const QString &name) const { return find<QLabel>(name)->text(); }
    // Ticks boxes 1 to count. Four complete the form of an ordinary account; a fifth is needed
    // once there is a business organisation.
    void acknowledge(int count)
    {
        for (int index = 1; index <= count; ++index)
            find<QCheckBox>(u"account-deletion-ack-%1"_s.arg(index))->setChecked(true);
    }
    // Replaces the text with real key events, one per character, so the field goes through the
    // same editing signals as when a user types.
    void typeEmail(const QString &text)
    {
        QLineEdit *email = find<QLineEdit>(u"account-deletion-email"_s);
        email->clear();
        QTest::keyClicks(email, text);
    }
    bool submitEnabled() const { return button(u"account-deletion-submit"_s)->isEnabled(); }

    SessionFixture session;
    // Initialised from session.client, so session has to stay declared above it.
    AccountDeletionService deletion{*session.client};
    ManualClock clock;
    // Declared after session, deletion and clock so that it is destroyed before them, since the
    // page inside it was built with references to them.
    std::unique_ptr<AppStringsScope> scope;
    // Not owned by this pointer. It is null until open() runs, or until a test builds a page
    // itself.
    AccountDeletionPage *page = nullptr;
};

// Gives an empty string when no toast is showing, so a comparison fails normally instead of
// dereferencing null.
QString toastMessage()
{
    return AppToast::current() ? AppToast::current()->message() : QString();
}

} // namespace

// Qt Test runs each private slot as a test, apart from init and cleanup, which it calls around
// every test run including each data row, and the _data slots, which supply the rows for the slot
// of the same name. A new test must therefore be declared under Q_SLOTS to run.
class TestAccountDeletionPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showsTheCardsOfTheEligibility();
    void emailReadiness_data();
    void emailReadiness();
    void businessChoicesThroughTheRadios_data();
    void businessChoicesThroughTheRadios();
    void sendsTheRequestAndShowsItsStatus();
    void statusMessagesInPrecedence_data();
    void statusMessagesInPrecedence();
    void statusButtons_data();
    void statusButtons();
    void cancelResetsTheFormAndKeepsTheChallenge();
    void rateLimitedResend_data();
    void rateLimitedResend();
    void slowLoadStartedBeforeASubmitIsDropped();
    void failedReloadKeepsTheCards();
    void ssoReauthenticatesAndSubmits();
    void ssoWithAnotherAccountSignsInAgainWithoutAChallenge();
    void ssoCancelledSignInClearsTheChallenge();
    void ssoWithUnknownProvidersOnly();
    void refusedLinkShowsTheToast();
};

void TestAccountDeletionPage::init()
{
    AppToast::hide();
}

void TestAccountDeletionPage::cleanup()
{
    // Drops the opener installed by refusedLinkShowsTheToast. That lambda refers to a local list
    // of the test and must not be called after it returns.
    setExternalLinkOpenerForTesting({});
    AppToast::hide();
}

void TestAccountDeletionPage::showsTheCardsOfTheEligibility()
{
    PageFixture fixture;
    // org-1 is listed both as shared and as business. The workspaces card must count it once: two
    // shared entries less the business one leaves the "Membership in 1 other" checked below.
    fixture.setOverview(eligibility(
        R"({"sharedOrganizations": [{"id": "s1"}, {"id": "org-1"}],
            "businessOrganizations": [{"id": "org-1", "name": "Acme"}],
            "blockers": [{"code": "sole_organization_admin", "scopeName": "Acme"}]})"));
    fixture.open();
    QVERIFY(fixture.page->findChild<QWidget *>(u"account-deletion-irreversible"_s));
    QVERIFY(fixture.page->findChild<QWidget *>(u"account-deletion-shared"_s));
    // The baseline carries no store data, so this card must not be created at all, rather than be
    // created and hidden.
    QVERIFY(!fixture.page->findChild<QWidget *>(u"account-deletion-store"_s));
    const auto *billing = fixture.find<QWidget>(u"account-deletion-billing"_s);
    // The baseline gives one active subscription and a balance but no past-due count, so this also
    // checks that the absent number is shown as 0.
    QCOMPARE(billing->findChild<QLabel *>(u"heading-subtitle"_s)->text(),
             u"1 active subscription(s), 0 past-due subscription(s), USD 5.0000 balance."_s);
    const auto *workspaces = fixture.find<QWidget>(u"account-deletion-workspaces"_s);
    QVERIFY(workspaces->findChild<QLabel *>(u"heading-subtitle"_s)
                ->text()
                .startsWith(u"1 personal workspace(s) will close. Membership in 1 other"_s));
    // The sentence is built from the blocker's code, which selects the wording, and its scopeName,
    // which fills in "Acme".
    QCOMPARE(fixture.text(u"account-deletion-blocker"_s),
             u"Assign another administrator for Acme."_s);
    // The business organisation in this overview is what brings up the fifth acknowledgement.
    QVERIFY(fixture.find<QCheckBox>(u"account-deletion-ack-5"_s)->isVisible());
    QCOMPARE(fixture.button(u"account-deletion-submit"_s)->text(), u"Send verification email"_s);
}

// The first row meets every condition. The later ones each start from a form that would otherwise
// pass and spoil it, so a failure points at one rule.
void TestAccountDeletionPage::emailReadiness_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("acknowledged");
    QTest::addColumn<bool>("ready");
    QTest::newRow("other case with blanks")
        << QByteArray("{}") << u"  ADA@Example.COM "_s << 4 << true;
    // Guards against a prefix match: the text typed so far agrees with the address but lacks the
    // final "m".
    QTest::newRow("one character short") << QByteArray("{}") << u"ada@example.co"_s << 4 << false;
    QTest::newRow("nothing typed") << QByteArray("{}") << QString() << 4 << false;
    QTest::newRow("three acknowledgements")
        << QByteArray("{}") << u"ada@example.com"_s << 3 << false;
    // The address and the four boxes are complete here, so the blocker alone has to hold the form
    // back.
    QTest::newRow("a blocker") << QByteArray(R"({"blockers": [{"code": "open_dispute"}]})")
                               << u"ada@example.com"_s << 4 << false;
    // Four boxes are enough in the first row, but not once a business organisation is present.
    QTest::newRow("business needs the fifth")
        << QByteArray(R"({"businessOrganizations": [{"id": "org-1"}]})") << u"ada@example.com"_s
        << 4 << false;
}

void TestAccountDeletionPage::emailReadiness()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, typed);
    QFETCH(int, acknowledged);
    QFETCH(bool, ready);
    PageFixture fixture;
    fixture.setOverview(eligibility(extra.constData()));
    fixture.open();
    fixture.typeEmail(typed);
    fixture.acknowledge(acknowledged);
    // The button and the state are checked separately, so a button that has not followed a change
    // in the state shows up as well.
    QCOMPARE(fixture.submitEnabled(), ready);
    QCOMPARE(fixture.page->state().requestReady(), ready);
}

void TestAccountDeletionPage::businessChoicesThroughTheRadios_data()
{
    QTest::addColumn<QString>("way");
    // One row for each way ButtonDrive can activate a button, so the whole sequence of choices is
    // repeated with each of them.
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

// Walks org-1 through transfer without a member, transfer with a member, close, and transfer
// again, checking the submit button at each step. The email and all five boxes are filled in
// first, so only the choices can change the result.
void TestAccountDeletionPage::businessChoicesThroughTheRadios()
{
    QFETCH(QString, way);
    PageFixture fixture;
    fixture.setOverview(eligibility(kBusiness));
    fixture.open();
    fixture.typeEmail(u"ada@example.com"_s);
    fixture.acknowledge(5);
    // org-2 has an empty candidate list, so transferring is disabled and a label takes the place
    // of the member choice.
    auto *lone = fixture.find<QRadioButton>(u"account-deletion-transfer-radio-org-2"_s);
    QVERIFY(!lone->isEnabled());
    QVERIFY(fixture.page->findChild<QLabel *>(u"account-deletion-no-candidates-org-2"_s));
    // Settles org-2 first, so that from here on readiness depends on org-1 alone.
    QVERIFY(ButtonDrive::drive(fixture.find<QRadioButton>(u"account-deletion-close-radio-org-2"_s),
                               way));
    QVERIFY(ButtonDrive::drive(
        fixture.find<QRadioButton>(u"account-deletion-transfer-radio-org-1"_s), way));
    auto *member = fixture.find<ModalSelectField>(u"account-deletion-transfer-org-1"_s);
    QVERIFY(member->isVisible());
    // Transfer without a member is not a valid disposition.
    QVERIFY(!fixture.submitEnabled());
    // Sets the member through the state instead of the selection dialog. The next check then
    // proves that the field follows the state.
    fixture.page->state().setTransferTarget(u"org-1"_s, u"u7"_s);
    QCOMPARE(member->value().toString(), u"u7"_s);
    QVERIFY(fixture.submitEnabled());
    // Close, then transfer again: the member must be chosen again.
    QVERIFY(ButtonDrive::drive(fixture.find<QRadioButton>(u"account-deletion-close-radio-org-1"_s),
                               way));
    // Closing needs no member, so the choice is complete as soon as the radio is switched.
    QVERIFY(fixture.submitEnabled());
    QVERIFY(!member->isVisible());
    QVERIFY(ButtonDrive::drive(
        fixture.find<QRadioButton>(u"account-deletion-transfer-radio-org-1"_s), way));
    // An invalid value means nothing is selected: u7 was forgotten when the choice went to close,
    // so transferring is incomplete once more.
    QVERIFY(!member->value().isValid());
    QVERIFY(!fixture.submitEnabled());
}

// Follows one request from the filled form to the status card, and checks the posted body as well
// as the texts.
void TestAccountDeletionPage::sendsTheRequestAndShowsItsStatus()
{
    PageFixture fixture;
    fixture.setOverview(eligibility(kBusiness));
    fixture.session.service.route(
        "POST",
        "/api/account/deletion-requests",
        FakeResponse::json({{"request", requestJson("pending_email_verification")}}));
    fixture.open();
    fixture.typeEmail(u" Ada@example.com"_s);
    // Clicks each box through ButtonDrive rather than calling acknowledge(), which sets the
    // checked state directly.
    for (int index = 1; index <= 5; ++index) {
        QVERIFY(ButtonDrive::drive(fixture.find<QCheckBox>(u"account-deletion-ack-%1"_s.arg(index)),
                                   u"click"_s));
    }
    fixture.find<QRadioButton>(u"account-deletion-transfer-radio-org-1"_s)->setChecked(true);
    fixture.page->state().setTransferTarget(u"org-1"_s, u"u7"_s);
    fixture.find<QRadioButton>(u"account-deletion-close-radio-org-2"_s)->setChecked(true);
    // Through the assistive press action, which must do what a click does.
    QAccessibleInterface *submit =
        QAccessible::queryAccessibleInterface(fixture.button(u"account-deletion-submit"_s));
    QVERIFY(submit && submit->actionInterface());
    submit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    // The POST is answered through the event loop, so the status card appears some time after the
    // press.
    QTRY_VERIFY(fixture.find<QWidget>(u"account-deletion-status"_s)->isVisible());
    const QList<RecordedRequest> posts =
        fixture.session.service.requests("POST", "/api/account/deletion-requests");
    // Exactly one request may be sent for one press, and posts[0] below relies on it being there.
    QCOMPARE(posts.size(), 1);
    const Json body = Json::parse(posts[0].body.toStdString());
    // dump() returns JSON text, so the expected value includes the quotation marks.
    QCOMPARE(body["confirmation"].dump(), R"("Ada@example.com")");
    QCOMPARE(body["locale"].dump(), R"("en")");
    // The comparison is exact: a transfer carries targetUserId, while a closed organisation must
    // not have that key at all.
    QVERIFY(body["organization_dispositions"] ==
            Json::parse(R"([{"organizationId": "org-1", "action": "transfer_admin",
                              "targetUserId": "u7"},
                             {"organizationId": "org-2", "action": "close_organization"}])"));
    // The form and the business card stay in the widget tree and are only hidden, which is why
    // find() still returns them here.
    QVERIFY(!fixture.find<QWidget>(u"account-deletion-form"_s)->isVisible());
    QVERIFY(!fixture.find<QWidget>(u"account-deletion-business"_s)->isVisible());
    QCOMPARE(fixture.text(u"account-deletion-status-title"_s), u"Waiting for email verification"_s);
    QCOMPARE(fixture.text(u"account-deletion-status-message"_s),
             u"A single-use verification link was sent to ada@example.com and expires in 30 "
             u"minutes."_s);
}

void TestAccountDeletionPage::statusMessagesInPrecedence_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("message");
    // Both conditions hold in this row, since February lies before the fixture's clock on 1 March.
    // It therefore shows that a failed delivery outranks an expired link.
    QTest::newRow("delivery failed wins")
        << QByteArray(R"({"lastErrorCode": "email_delivery_failed",
                          "verificationExpiresAt": "2026-02-01T00:00:00Z"})")
        << u"Could not send the verification email. Please resend it."_s;
    // One minute before the fixture's 12:00 UTC, so the link has expired.
    QTest::newRow("expired link")
        << QByteArray(R"({"verificationExpiresAt": "2026-03-01T11:59:00Z"})")
        << u"The verification link has expired. Resend the email and use the latest link."_s;
    // One minute after the fixture's 12:00 UTC. Neither earlier case applies, and the general text
    // is used.
    QTest::newRow("not yet expired")
        << QByteArray(R"({"verificationExpiresAt": "2026-03-01T12:01:00Z"})")
        << u"Open the verification link in your email. Resend if the email is missing or the "
           u"link has expired."_s;
}

void TestAccountDeletionPage::statusMessagesInPrecedence()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, message);
    PageFixture fixture;
    // The request is part of the first load, so the status card is shown without anything being
    // submitted.
    fixture.setOverview(eligibility(),
                        requestJson("pending_email_verification", extra.constData()));
    fixture.open();
    QCOMPARE(fixture.text(u"account-deletion-status-message"_s), message);
}

// Resending makes sense only while the email is unconfirmed; cancelling is possible until
// processing starts.
void TestAccountDeletionPage::statusButtons_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("resend");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("pending") << u"pending_email_verification"_s << true << true;
    QTest::newRow("cooling off") << u"cooling_off"_s << false << true;
    QTest::newRow("processing") << u"processing"_s << false << false;
    // A status the page does not know offers neither action, leaving only the refresh button.
    QTest::newRow("unknown") << u"gone"_s << false << false;
}

void TestAccountDeletionPage::statusButtons()
{
    QFETCH(QString, status);
    QFETCH(bool, resend);
    QFETCH(bool, cancel);
    PageFixture fixture;
    fixture.setOverview(eligibility(), requestJson(qPrintable(status)));
    fixture.open();
    QCOMPARE(fixture.button(u"account-deletion-resend"_s)->isVisible(), resend);
    QVERIFY(fixture.button(u"account-deletion-refresh"_s)->isVisible());
    QCOMPARE(fixture.button(u"account-deletion-cancel-request"_s)->isVisible(), cancel);
    // The remaining steps need a status that can be cancelled but not resent, so the other rows
    // end here.
    if (status != u"cooling_off")
        return;
    QCOMPARE(fixture.text(u"account-deletion-status-message"_s),
             u"Refresh to see the latest status. You can cancel until processing starts."_s);
    // A load running does not hold back a cancellation.
    fixture.session.service.route(
        "GET",
        kEligibilityPath,
        FakeResponse::json({{"eligibility", eligibility()}}).withDelay(400));
    // The answer is delayed by 400 ms to keep this load running while the buttons are checked. The
    // state must count as loading right after the click, so the next check does not wait.
    QTest::mouseClick(fixture.button(u"account-deletion-refresh"_s), Qt::LeftButton);
    QVERIFY(fixture.page->state().isLoading());
    QVERIFY(!fixture.button(u"account-deletion-refresh"_s)->isEnabled());
    QVERIFY(fixture.button(u"account-deletion-cancel-request"_s)->isEnabled());
    // Lets the delayed answer arrive before the fixture is destroyed.
    QTRY_VERIFY(!fixture.page->state().isLoading());
}

void TestAccountDeletionPage::cancelResetsTheFormAndKeepsTheChallenge()
{
    PageFixture fixture;
    fixture.open();
    fixture.typeEmail(u"ada@example.com"_s);
    fixture.acknowledge(4);
    fixture.session.service.route(
        "POST",
        "/api/account/deletion-requests",
        FakeResponse::json({{"request", requestJson("pending_email_verification")}}));
    fixture.session.service.route("POST",
                                  "/api/account/deletion-requests/req-1/cancel",
                                  FakeResponse::json({{"request", requestJson("canceled")}}));
    QTest::mouseClick(fixture.button(u"account-deletion-submit"_s), Qt::LeftButton);
    // The cancel button appears once the submitted request has come back as pending, so the click
    // below acts on req-1.
    QTRY_VERIFY(fixture.button(u"account-deletion-cancel-request"_s)->isVisible());

    QTest::mouseClick(fixture.button(u"account-deletion-cancel-request"_s), Qt::LeftButton);

    // A request answered as canceled no longer counts as active, so the form takes the place of
    // the status card.
    QTRY_VERIFY(fixture.find<QWidget>(u"account-deletion-form"_s)->isVisible());
    QCOMPARE(toastMessage(), u"The deletion request was canceled."_s);
    QCOMPARE(AppToast::current()->tone(), AppToastTone::success);
    // The earlier input must be gone, so that a second request needs the address and the
    // acknowledgements again.
    QCOMPARE(fixture.find<QLineEdit>(u"account-deletion-email"_s)->text(), QString());
    QVERIFY(!fixture.find<QCheckBox>(u"account-deletion-ack-1"_s)->isChecked());
    QVERIFY(!fixture.submitEnabled());
}

// The error code may arrive as plain text or inside an object, and both forms must lead to the
// same message.
void TestAccountDeletionPage::rateLimitedResend_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("error text") << QByteArray(R"({"error": "rate_limited"})")
                                << u"A confirmation email was sent recently. Wait a minute and "
                                   u"try again."_s;
    QTest::newRow("error object") << QByteArray(R"({"error": {"code": "rate_limited"}})")
                                  << u"A confirmation email was sent recently. Wait a minute and "
                                     u"try again."_s;
    // This row is also sent with status 429, so the message has to depend on the code and not on
    // the HTTP status. The page's own text is shown, not the server's "Server says".
    QTest::newRow("other") << QByteArray(R"({"error": {"code": "boom", "message": "Server says"}})")
                           << u"Could not send the verification email. Please resend it."_s;
}

void TestAccountDeletionPage::rateLimitedResend()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    PageFixture fixture;
    fixture.setOverview(eligibility(), requestJson("pending_email_verification"));
    fixture.session.service.route("POST",
                                  "/api/account/deletion-requests/req-1/resend",
                                  FakeResponse::json(Json::parse(body.toStdString()), 429));
    fixture.open();
    QTest::mouseClick(fixture.button(u"account-deletion-resend"_s), Qt::LeftButton);
    QTRY_VERIFY(fixture.find<QLabel>(u"account-deletion-error"_s)->isVisible());
    QCOMPARE(fixture.text(u"account-deletion-error"_s), message);
    // After a failure the button must become usable again so the user can retry.
    QTRY_VERIFY(fixture.button(u"account-deletion-resend"_s)->isEnabled());
}

// Checks the order of two overlapping answers: a reload starts first but is answered last, after a
// submit has already created a request.
void TestAccountDeletionPage::slowLoadStartedBeforeASubmitIsDropped()
{
    PageFixture fixture;
    fixture.open();
    fixture.typeEmail(u"ada@example.com"_s);
    fixture.acknowledge(4);
    // Routed after open(), so only the reload is slow. Its null active_request describes the time
    // before the submit and would, if applied, replace the status card with the form.
    fixture.session.service.route(
        "GET",
        kEligibilityPath,
        FakeResponse::json({{"eligibility", eligibility()}, {"active_request", nullptr}})
            .withDelay(600));
    fixture.session.service.route(
        "POST",
        "/api/account/deletion-requests",
        FakeResponse::json({{"request", requestJson("pending_email_verification")}}));
    QVERIFY(fixture.page->pullToRefresh()->refresh());
    // The submit must work while the reload is still running. Its answer has no delay and so
    // overtakes the 600 ms one.
    QTest::mouseClick(fixture.button(u"account-deletion-submit"_s), Qt::LeftButton);
    QTRY_VERIFY(fixture.find<QWidget>(u"account-deletion-status"_s)->isVisible());
    // The checks that follow prove something only once the late answer has come in, so this waits
    // for the reload to end.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.page->state().isLoading(), 3000);
    // The answer read before the request existed does not bring the form back.
    QVERIFY(fixture.find<QWidget>(u"account-deletion-status"_s)->isVisible());
    QVERIFY(!fixture.find<QWidget>(u"account-deletion-form"_s)->isVisible());
}

void TestAccountDeletionPage::failedReloadKeepsTheCards()
{
    PageFixture fixture;
    fixture.open();
    // The first load succeeded with the baseline; from here on the same path fails, so whatever is
    // still shown comes from that first answer.
    fixture.session.service.route(
        "GET", kEligibilityPath, FakeResponse::error(500, u"boom"_s, u"Server exploded"_s));
    QVERIFY(fixture.page->pullToRefresh()->refresh());
    QTRY_VERIFY(!fixture.page->state().isLoading());
    QVERIFY(fixture.find<QWidget>(u"account-deletion-form"_s)->isVisible());
    QVERIFY(fixture.find<QWidget>(u"account-deletion-billing"_s)->isVisible());
    // The page shows its own wording and not the server's "Server exploded".
    QCOMPARE(fixture.text(u"account-deletion-error"_s),
             u"Could not check whether this account is ready for deletion."_s);
}

namespace {

// Answers the provider sign-in as the hosted service would, for whoever email names.
void answerOAuth(MethodChannel &host,
                 FakeAuthService &auth,
                 const QString &scheme,
                 bool complete,
                 const QString &email = SessionFixture::kEmail)
{
    // The handler runs long after this function returns, so the scheme, flag and email are
    // captured by value. Only auth is captured by reference and must outlive the channel's use of
    // it.
    host.setMethodCallHandler([&auth, scheme, complete, email](const MethodCall &call,
                                                               const MethodResult &result) {
        // Success without a value stands for a sign-in that the user gave up: there is no callback
        // address to continue with.
        if (!complete) {
            result.success();
            return;
        }
        const auto *arguments = call.arguments.as<EncodableMap>();
        // A missing or wrongly typed argument yields an empty URL, and so an empty code challenge,
        // instead of a null dereference.
        const EncodableValue *url = arguments ? arguments->find(EncodableValue(u"url"_s)) : nullptr;
        const QUrl signInUrl(url && url->as<QString>() ? *url->as<QString>() : QString());
        // Binds the code to the challenge found in the sign-in URL, as PKCE requires, so the fake
        // service can match the later exchange to this sign-in.
        auth.registerCode(
            u"code-1"_s, email, QUrlQuery(signInUrl).queryItemValue(u"code_challenge"_s));
        // The code in the callback must be the one registered above, or the exchange would not
        // find it.
        result.success(EncodableValue(scheme + u"://login-callback?code=code-1"_s));
    });
}

} // namespace

void TestAccountDeletionPage::ssoReauthenticatesAndSubmits()
{
    PageFixture fixture;
    // A client that logs bodies, as a qa build with verbose logging does.
    AppConfig verbose = fixture.session.config;
    verbose.environment = AppEnvironment::qa;
    verbose.verboseLogging = true;
    HttpClient transport;
    ApiClient logging(*fixture.session.controller, verbose, transport);
    AccountDeletionService service(logging);
    // Has to exist before the requests are made, because the log lines are checked at the end.
    DebugPrintCapture capture;

    fixture.setOverview(eligibility(), nullptr, Json::array({"github", "google"}));
    fixture.session.service.route("POST",
                                  "/api/account/deletion/reauth",
                                  FakeResponse::json({{"challenge", "ch-secret-42"}}));
    fixture.session.service.route("POST",
                                  "/api/account/deletion-requests",
                                  FakeResponse::json({{"request", requestJson("cooling_off")}}));
    MethodChannel host(fixture.session.hostMessenger, u"vantle/oauth"_s);
    answerOAuth(host, fixture.session.auth, fixture.session.config.stripeReturnScheme, true);

    fixture.scope = std::make_unique<AppStringsScope>(AppStrings::english());
    // Built here and not by open(), because open() passes the fixture's own deletion service,
    // whose client is not the logging one.
    fixture.page = new AccountDeletionPage(
        service, *fixture.session.controller, u"https://kestrin.invalid/privacy"_s, fixture.clock);
    fixture.scope->setChild(fixture.page);
    fixture.scope->resize(760, 1400);
    fixture.scope->show();
    QTRY_VERIFY(!fixture.page->state().isLoading());

    // Once the account has sign-in providers, signing in again replaces typing the address.
    // Buttons are visible only for the providers in the list, so apple stays hidden.
    QVERIFY(!fixture.find<QLineEdit>(u"account-deletion-email"_s)->isVisible());
    QVERIFY(fixture.button(u"account-deletion-reauth-google"_s)->isVisible());
    QVERIFY(fixture.button(u"account-deletion-reauth-github"_s)->isVisible());
    QVERIFY(!fixture.button(u"account-deletion-reauth-apple"_s)->isVisible());
    QCOMPARE(fixture.button(u"account-deletion-reauth-google"_s)->text(),
             u"Sign in again \u00b7 google"_s);
    fixture.acknowledge(4);
    // The acknowledgements alone are not enough here; a challenge obtained by signing in again is
    // still missing.
    QVERIFY(!fixture.submitEnabled());

    QTest::mouseClick(fixture.button(u"account-deletion-reauth-google"_s), Qt::LeftButton);
    // Becomes true after the whole round trip: the challenge request, the provider sign-in and the
    // return to the same account.
    QTRY_VERIFY(fixture.submitEnabled());
    QCOMPARE(fixture.text(u"account-deletion-reauth-line"_s),
             u"Return here after signing in and confirm submission. Verification expires in ten "
             u"minutes."_s);
    QCOMPARE(fixture.button(u"account-deletion-submit"_s)->text(), u"Confirm deletion request"_s);
    QTest::mouseClick(fixture.button(u"account-deletion-submit"_s), Qt::LeftButton);
    QTRY_VERIFY(fixture.find<QWidget>(u"account-deletion-status"_s)->isVisible());

    const QList<RecordedRequest> posts =
        fixture.session.service.requests("POST", "/api/account/deletion-requests");
    QCOMPARE(posts.size(), 1);
    // For this kind of account the confirmation is the challenge prefixed with "sso:" instead of
    // an email address.
    QCOMPARE(Json::parse(posts[0].body.toStdString())["confirmation"].dump(),
             R"("sso:ch-secret-42")");
    const QString log = capture.lines().join(u'\n');
    // These two checks show that the exchange was logged and a value masked. Without them the last
    // check would also pass on an empty log.
    QVERIFY2(log.contains(u"/api/account/deletion/reauth"_s), qPrintable(log));
    QVERIFY2(log.contains(u"[redacted]"_s), qPrintable(log));
    QVERIFY2(!log.contains(u"ch-secret-42"_s), qPrintable(log));
}

void TestAccountDeletionPage::ssoWithAnotherAccountSignsInAgainWithoutAChallenge()
{
    PageFixture fixture;
    fixture.setOverview(eligibility(), nullptr, Json::array({"google"}));
    fixture.session.service.route(
        "POST", "/api/account/deletion/reauth", FakeResponse::json({{"challenge", "ch-1"}}));
    MethodChannel host(fixture.session.hostMessenger, u"vantle/oauth"_s);
    fixture.session.auth.addAccount(u"other@example.com"_s, u"other-pass"_s, u"u2"_s);
    answerOAuth(host,
                fixture.session.auth,
                fixture.session.config.stripeReturnScheme,
                true,
                u"other@example.com"_s);
    // Opens the page as the original user. The profile answer is switched to u2 only afterwards,
    // so the change of account happens during the sign-in.
    fixture.open();
    fixture.acknowledge(4);
    // The provider signs another user in.
    fixture.session.service.route(
        "GET",
        "/api/auth/profile",
        FakeResponse::json(Json::parse(
            R"({"user": {"id": "u2", "email": "other@example.com"}, "organizations": []})")));
    QTest::mouseClick(fixture.button(u"account-deletion-reauth-google"_s), Qt::LeftButton);
    QTRY_COMPARE(fixture.session.controller->user()->id, u"u2"_s);
    // The user changes before the page has finished its work, so the texts are read only once it
    // is idle.
    QTRY_VERIFY(!fixture.page->state().isBusy());
    QCOMPARE(fixture.text(u"account-deletion-reauth-line"_s),
             u"You signed in to a different account. Sign in again to the original account."_s);
    QVERIFY(!fixture.submitEnabled());
    QCOMPARE(fixture.session.service.requests("POST", "/api/account/deletion/reauth").size(), 1);

    QTest::mouseClick(fixture.button(u"account-deletion-reauth-google"_s), Qt::LeftButton);
    QTRY_VERIFY(!fixture.page->state().isBusy());
    // The count is still 1: a second attempt that starts from the other account signs in again but
    // requests no challenge.
    QCOMPARE(fixture.session.service.requests("POST", "/api/account/deletion/reauth").size(), 1);
    QVERIFY(!fixture.page->state().reauthChallenge());
    QVERIFY(!fixture.submitEnabled());
}

void TestAccountDeletionPage::ssoCancelledSignInClearsTheChallenge()
{
    PageFixture fixture;
    fixture.setOverview(eligibility(), nullptr, Json::array({"apple"}));
    fixture.session.service.route(
        "POST", "/api/account/deletion/reauth", FakeResponse::json({{"challenge", "ch-1"}}));
    MethodChannel host(fixture.session.hostMessenger, u"vantle/oauth"_s);
    // Passing false makes the provider return without a callback address, although the service is
    // ready to hand out a challenge.
    answerOAuth(host, fixture.session.auth, fixture.session.config.stripeReturnScheme, false);
    fixture.open();
    fixture.acknowledge(4);
    QTest::mouseClick(fixture.button(u"account-deletion-reauth-apple"_s), Qt::LeftButton);
    QTRY_VERIFY(fixture.find<QLabel>(u"account-deletion-error"_s)->isVisible());
    QCOMPARE(fixture.text(u"account-deletion-error"_s),
             u"Verification is incomplete or expired. Sign in again to the same account before "
             u"submitting."_s);
    // A challenge must not survive the abandoned sign-in, or the form could be submitted without
    // it.
    QVERIFY(!fixture.page->state().reauthChallenge());
    QVERIFY(!fixture.submitEnabled());
}

void TestAccountDeletionPage::ssoWithUnknownProvidersOnly()
{
    PageFixture fixture;
    fixture.setOverview(eligibility(), nullptr, Json::array({"okta"}));
    fixture.open();
    fixture.acknowledge(4);
    // The three buttons exist for any list of providers and are merely hidden, so find() returns
    // them here too.
    for (const QString &provider : {u"google"_s, u"apple"_s, u"github"_s})
        QVERIFY(!fixture.button(u"account-deletion-reauth-"_s + provider)->isVisible());
    // The list is not empty, so the page still explains signing in again, but with no matching
    // button the form cannot be completed.
    QVERIFY(fixture.find<QLabel>(u"account-deletion-sso-intro"_s)->isVisible());
    QVERIFY(!fixture.submitEnabled());
}

void TestAccountDeletionPage::refusedLinkShowsTheToast()
{
    PageFixture fixture;
    QList<QUrl> opened;
    // Returning false reports that the link could not be opened. The address is recorded first, so
    // the test can also check which one was asked for.
    setExternalLinkOpenerForTesting([&opened](const QUrl &url) {
        opened.append(url);
        return false;
    });
    // Opened in Chinese so that the last check, which compares with the English sentence, shows
    // that the toast uses the page's language.
    fixture.open(AppStrings::chinese());
    QTest::mouseClick(fixture.button(u"account-deletion-privacy"_s), Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>({QUrl(u"https://kestrin.invalid/privacy"_s)}));
    QCOMPARE(AppToast::current()->tone(), AppToastTone::error);
    QVERIFY(!toastMessage().isEmpty());
    QVERIFY(toastMessage() != u"Could not open the link."_s);
}

// Provides main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAccountDeletionPage)
#include "tst_account_deletion_page.moc"
