/*
 * Runs the consent gate inside a small widget application against a fake HTTP service, and checks
 * when it blocks, what it shows and what it sends. A typical test sets the service's answers,
 * calls build() and signs in; signing in makes the gate GET the consent state, an answer with
 * something outstanding makes it fetch the document texts, and the blocking screen then stays
 * until a POST is answered as compliant. Routes have to be set before the step that triggers the
 * request. Retry timers run on a manual clock, while response delays and the short waits run in
 * real time.
 */
#include "core/app_lifecycle.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/legal/legal_consent_gate.h"
#include "features/legal/legal_consent_screen.h"
#include "platform/controls/markdown_view.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/dev_service_fixtures.h"
#include "support/json_compare.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The check is a GET and the acceptance a POST on this same path, so request counts must name the
// method.
const QString kConsent = u"/api/legal/consent"_s;
const QString kDocuments = u"/api/legal/consent/documents"_s;

// The link in the English terms is deliberate: tests look for "Use the service fairly." in the
// plain text, which matches only once the Markdown is rendered, since the source has
// "[fairly](...)" in the middle.
Json documents()
{
    return {{"terms",
             {{"en",
               "# Terms of Service\n\nUse the service [fairly](https://example.com/t).\n\n"
               "> Changed this month."},
              {"zh", "# 服务条款\n\n请合理使用服务。\n\n> 本月有更新。"}}},
            {"privacy",
             {{"en", "# Privacy Policy\n\nWe keep what we must."},
              {"zh", "# 隐私政策\n\n我们只保存必要的信息。"}}}};
}

// Takes any Json rather than a list of strings, so tests can also send wrong shapes, such as the
// bare string "terms" or the list "cookies", 7.
Json outstanding(const Json &keys)
{
    return {{"compliant", false}, {"outstandingDocuments", keys}};
}

// The gate around a small application inside the root's chain: chrome, strings, theme,
// gate, root navigator with a field, a button and a shortcut on its first page.
struct Harness
{
    // Default answers for the texts and for a successful acceptance. Most tests then add only the
    // GET consent route; a later route() for the same method and path replaces the one set here.
    Harness()
    {
        session.service.route("GET", kDocuments, FakeResponse::json(documents()));
        session.service.route("POST", kConsent, FakeResponse::json({{"compliant", true}}));
    }

    // Kept apart from the constructor so that a test can first change texts, the window's theme
    // and the routes. Changing texts after this call has no effect on the tree built here.
    void build()
    {
        chrome = new DesktopWindowChrome(session.appMessenger);
        window.setChild(chrome);
        auto *strings = new AppStringsScope(*texts);
        chrome->setChild(strings);
        // The gate gets the harness's clock and lifecycle, which lets tests fire its retry timer
        // and its resume check by hand.
        gate = new LegalConsentGate(*session.controller, *session.client, clock, lifecycle);
        strings->setChild(gate);
        navigator = new AppNavigator;
        auto *home = new QWidget;
        auto *column = new QVBoxLayout(home);
        field = new QLineEdit;
        field->setObjectName(u"content-field"_s);
        button = new QPushButton(u"Content"_s);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        column->addWidget(field);
        column->addWidget(button);
        // A QShortcut works for the whole active window by default, wherever the focus is, but not
        // while its parent widget is hidden. Hiding the page is therefore enough to silence it.
        auto *shortcut = new QShortcut(QKeySequence(u"Ctrl+K"_s), home);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts; });
        navigator->push(AppRoute::page(home, u"home"_s));
        gate->setChild(navigator);
        // Lets the chrome's navigateBack() act on this navigator, which the off-stage test uses in
        // both the blocked and the released state.
        chrome->setRootNavigator(navigator);
        window.resize(640, 720);
        window.show();
        // Focus and shortcuts need an active window; without this, hasFocus() checks could fail on
        // platforms that do not activate a new window by themselves.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Counts every matching request since the harness was made. The cast to int lets QCOMPARE take
    // plain integer literals.
    int count(const char *method, const QString &path) const
    {
        return int(session.service.requests(method, path).size());
    }
    // Can be null, which screenShown() allows for. The finders below dereference it unchecked, so
    // a test waits for blockingShown() before it uses them.
    LegalConsentScreen *screen() const { return gate->screen(); }
    QPushButton *segment(const QString &key) const
    {
        return screen()->findChild<QPushButton *>(u"legal-consent-segment-"_s + key);
    }
    // Returns the document keys in the order the user sees them. findChildren() gives no promise
    // about screen order, so the shown buttons are sorted by their x position and the key is read
    // from each button's property.
    QStringList segmentKeys() const
    {
        QStringList keys;
        const auto buttons = screen()
                                 ->findChild<QWidget *>(u"legal-consent-selector"_s)
                                 ->findChildren<QPushButton *>();
        QList<QPushButton *> ordered;
        for (QPushButton *button : buttons) {
            // isHidden() is true only for a button that is itself hidden; !isVisible() would also
            // drop every button while some ancestor is not shown.
            if (!button->isHidden())
                ordered.append(button);
        }
        std::sort(ordered.begin(), ordered.end(), [](QPushButton *a, QPushButton *b) {
            return a->x() < b->x();
        });
        for (QPushButton *button : ordered)
            keys.append(button->property("documentKey").toString());
        return keys;
    }
    QCheckBox *agree() const { return screen()->findChild<QCheckBox *>(u"legal-consent-agree"_s); }
    QPushButton *accept() const
    {
        return screen()->findChild<QPushButton *>(u"legal-consent-accept"_s);
    }
    QLabel *label(const QString &name) const { return screen()->findChild<QLabel *>(name); }
    QString documentText() const { return screen()->findChild<MarkdownView *>()->toPlainText(); }
    // isVisible() also requires each ancestor to be shown, so a screen that exists but sits in a
    // hidden parent does not count.
    bool screenShown() const { return screen() && screen()->isVisible(); }
    // Asks for both the gate's own state and a visible screen, so a wait on it ends only when the
    // two agree.
    bool blockingShown() const { return gate->isBlocking() && screenShown(); }

    // Members are destroyed in reverse order, so the window goes before the session, clock and
    // lifecycle that the gate was given by reference. Keep window below those three.
    SessionFixture session;
    ManualClock clock;
    AppLifecycle lifecycle;
    ThemeScope window;
    DesktopWindowChrome *chrome = nullptr;
    // Read once by build(). A pointer, so that a test can switch the language by assigning another
    // set of texts.
    const AppStrings *texts = &AppStrings::english();
    LegalConsentGate *gate = nullptr;
    AppNavigator *navigator = nullptr;
    QLineEdit *field = nullptr;
    QPushButton *button = nullptr;
    // Incremented by the content's button and Ctrl+K. They must stay 0 while the gate blocks,
    // which is how tests notice input leaking through.
    int clicks = 0;
    int shortcuts = 0;
};

} // namespace

// A slot ending in _data supplies the rows for the test of the same name, which runs once per row.
// The tests make their own local Harness, so routes, counts and sign-in state do not carry over
// from one row or test to the next.
class TestLegalConsentGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutSendsNothing();
    void compliantUserIsCheckedOncePerUserAndOnResume();
    void outstandingDocuments_data();
    void outstandingDocuments();
    void userOpensEachAgreementAndAccepts();
    void nonCompliantAcceptanceReloads();
    void failedAcceptanceKeepsTheBoxTicked();
    void failedLoadsStaySilentAndRetry_data();
    void failedLoadsStaySilentAndRetry();
    void resumeWhileBlockingReloads();
    void staleAnswerOfThePreviousUserIsDropped();
    void signingOutRemovesTheScreen();
    void blockedContentIsOffStage();
    void everyWayOfChoosingDoesWhatAClickDoes_data();
    void everyWayOfChoosingDoesWhatAClickDoes();
    void segmentsIgnoreEveryWayWhileSaving_data();
    void segmentsIgnoreEveryWayWhileSaving();
    void blockedContentIsNotShowingToAssistiveTechnology();
    void chineseTexts();
    void looksInBothThemesAndLanguages_data();
    void looksInBothThemesAndLanguages();
    void developmentServiceShowsTheGateOnce();
};

void TestLegalConsentGate::signedOutSendsNothing()
{
    Harness h;
    h.session.initialize();
    h.build();
    // There is no event to wait for when nothing should happen, so the event loop runs for a while
    // to give an unwanted request the chance to show up.
    QTest::qWait(50);
    QCOMPARE(h.count("GET", kConsent), 0);
    QVERIFY(!h.gate->isBlocking());
    QVERIFY(h.field->isVisible());
    QVERIFY(!h.screenShown());
}

// Follows the number of checks: 1 after signing in, still 1 after a profile load and after
// pausing, 2 after resuming. The document texts are not fetched at all, because nothing is
// outstanding.
void TestLegalConsentGate::compliantUserIsCheckedOncePerUserAndOnResume()
{
    Harness h;
    h.session.service.route("GET", kConsent, FakeResponse::json({{"compliant", true}}));
    h.build();
    h.session.signIn();
    QTRY_COMPARE(h.count("GET", kConsent), 1);
    QVERIFY(h.field->isVisible());
    // Profile loads and other changes of the same user do not check again.
    awaitTask(h.session.controller->loadProfile());
    QTest::qWait(50);
    QCOMPARE(h.count("GET", kConsent), 1);
    QCOMPARE(h.count("GET", kDocuments), 0);
    // Pausing is tested by itself first, so that the second request can be put down to the resume.
    h.lifecycle.setStateForTesting(AppLifecycle::State::paused);
    QTest::qWait(20);
    QCOMPARE(h.count("GET", kConsent), 1);
    h.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    QTRY_COMPARE(h.count("GET", kConsent), 2);
    QVERIFY(!h.gate->isBlocking());
}

void TestLegalConsentGate::outstandingDocuments_data()
{
    QTest::addColumn<Json>("consent");
    QTest::addColumn<QStringList>("segments");

    // The fallback: whenever the answer says neither "compliant": true nor names a known document,
    // the user must agree to both, in this order.
    const QStringList both{u"terms"_s, u"privacy"_s};
    QTest::newRow("no list") << Json{{"compliant", false}} << both;
    // Only a real boolean true counts as compliant; the string "true" still blocks.
    QTest::newRow("compliant not a boolean") << Json{{"compliant", "true"}} << both;
    QTest::newRow("empty list") << outstanding(Json::array()) << both;
    // Unknown entries are dropped first. "cookies" and 7 leave nothing, and an empty result is
    // treated like an empty list.
    QTest::newRow("unknown keys only") << outstanding({"cookies", 7}) << both;
    // The reverse of the fallback order, which shows that the service's order is kept rather than
    // a fixed one.
    QTest::newRow("server order") << outstanding({"privacy", "terms"})
                                  << QStringList{u"privacy"_s, u"terms"_s};
    // "cookies" is dropped and the repeated "privacy" counts once, leaving a single segment.
    QTest::newRow("one known among others")
        << outstanding({"cookies", "privacy", "privacy"}) << QStringList{u"privacy"_s};
}

void TestLegalConsentGate::outstandingDocuments()
{
    QFETCH(Json, consent);
    QFETCH(QStringList, segments);
    Harness h;
    h.session.service.route("GET", kConsent, FakeResponse::json(consent));
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    QCOMPARE(h.segmentKeys(), segments);
    // The first document is selected and counts as opened.
    QVERIFY(h.segment(segments.first())->isChecked());
    // Opening the first document is automatic, so with one document the condition for ticking is
    // met at once: no hint, and the box is enabled. With two, the hint shows and the box stays
    // disabled until the other one is opened.
    const bool single = segments.size() == 1;
    QCOMPARE(h.label(u"legal-consent-open-each"_s)->isVisible(), !single);
    QCOMPARE(h.agree()->isEnabled(), single);
    QVERIFY(!h.accept()->isEnabled());
    QVERIFY(!h.field->isVisible());
}

void TestLegalConsentGate::userOpensEachAgreementAndAccepts()
{
    Harness h;
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"terms", "privacy"})));
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    QCOMPARE(h.label(u"legal-consent-title"_s)->text(), u"Updated agreements"_s);
    QCOMPARE(h.segment(u"terms"_s)->text(), u"Terms of Service"_s);
    QCOMPARE(h.segment(u"privacy"_s)->text(), u"Privacy Policy"_s);
    // The document text is shown without its link syntax, so this also proves that the Markdown
    // was rendered.
    QVERIFY(h.documentText().contains(u"Use the service fairly."_s));
    QVERIFY(!h.label(u"legal-consent-save-failed"_s)->isVisible());

    // Ticking before every agreement was opened does nothing.
    QTest::mouseClick(h.agree(), Qt::LeftButton);
    QVERIFY(!h.agree()->isChecked());

    QTest::mouseClick(h.segment(u"privacy"_s), Qt::LeftButton);
    QVERIFY(h.segment(u"privacy"_s)->isChecked());
    QVERIFY(h.documentText().contains(u"We keep what we must."_s));
    QVERIFY(!h.label(u"legal-consent-open-each"_s)->isVisible());
    QVERIFY(h.agree()->isEnabled());
    // Opening everything only unlocks the box; the accept button still waits for the tick.
    QVERIFY(!h.accept()->isEnabled());

    // Aims 8 pixels from the left edge, at the indicator. QCheckBox ignores clicks outside its
    // indicator and label, so a click at the centre of a wide box could miss.
    QTest::mouseClick(h.agree(), Qt::LeftButton, {}, QPoint(8, h.agree()->height() / 2));
    QVERIFY(h.agree()->isChecked());
    QVERIFY(h.accept()->isEnabled());
    QCOMPARE(h.accept()->text(), u"Agree and continue"_s);
    QTest::mouseClick(h.accept(), Qt::LeftButton);
    QTRY_VERIFY(!h.gate->isBlocking());
    QCOMPARE(h.count("POST", kConsent), 1);
    // The body carries only the acceptance, with no list of the documents that were agreed to.
    QCOMPARE_JSON(h.session.service.requests("POST", kConsent).first().json(),
                  Json({{"accepted", true}}));
    QVERIFY(h.field->isVisible());
    QVERIFY(!h.screenShown());
    // A compliant answer to the POST releases the gate directly; there is no second check.
    QCOMPARE(h.count("GET", kConsent), 1);
}

// An acceptance answered with "compliant": false starts a fresh load instead of showing an error.
// The first GET lists terms and the second privacy, so the change of segment proves that the new
// answer is on screen.
void TestLegalConsentGate::nonCompliantAcceptanceReloads()
{
    Harness h;
    h.session.service.routeSequence(
        "GET",
        kConsent,
        {FakeResponse::json(outstanding({"terms"})), FakeResponse::json(outstanding({"privacy"}))});
    h.session.service.route("POST", kConsent, FakeResponse::json({{"compliant", false}}));
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    QCOMPARE(h.segmentKeys(), QStringList{u"terms"_s});
    QTest::mouseClick(h.agree(), Qt::LeftButton, {}, QPoint(8, h.agree()->height() / 2));
    QTest::mouseClick(h.accept(), Qt::LeftButton);
    QTRY_COMPARE(h.count("GET", kConsent), 2);
    QTRY_COMPARE(h.segmentKeys(), QStringList{u"privacy"_s});
    QVERIFY(h.blockingShown());
    // The tick belonged to the previous documents, so it must not carry over to the reloaded ones.
    QVERIFY(!h.agree()->isChecked());
    QVERIFY(!h.label(u"legal-consent-save-failed"_s)->isVisible());
    QCOMPARE(h.accept()->text(), u"Agree and continue"_s);
}

// The 200 ms delay on the failing POST keeps the saving state in place long enough for the checks
// that follow the click.
void TestLegalConsentGate::failedAcceptanceKeepsTheBoxTicked()
{
    Harness h;
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"privacy"})));
    h.session.service.route(
        "POST", kConsent, FakeResponse::error(500, u"server_error"_s, u"Boom"_s).withDelay(200));
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    QTest::mouseClick(h.agree(), Qt::LeftButton, {}, QPoint(8, h.agree()->height() / 2));
    QTest::mouseClick(h.accept(), Qt::LeftButton);
    // While saving everything is disabled.
    QCOMPARE(h.accept()->text(), u"Saving…"_s);
    QVERIFY(!h.accept()->isEnabled());
    QVERIFY(!h.agree()->isEnabled());
    QVERIFY(!h.segment(u"privacy"_s)->isEnabled());
    QTRY_VERIFY(h.label(u"legal-consent-save-failed"_s)->isVisible());
    QCOMPARE(h.label(u"legal-consent-save-failed"_s)->text(),
             u"Could not record your agreement. Try again."_s);
    // The tick and the enabled button survive the failure, so trying again takes a single click on
    // accept, as the next step does.
    QVERIFY(h.agree()->isChecked());
    QVERIFY(h.accept()->isEnabled());
    QVERIFY(h.blockingShown());

    h.session.service.route("POST", kConsent, FakeResponse::json({{"compliant", true}}));
    QTest::mouseClick(h.accept(), Qt::LeftButton);
    QTRY_VERIFY(!h.gate->isBlocking());
    QCOMPARE(h.count("POST", kConsent), 2);
}

// Each row breaks one point of the load, in the consent answer or in the document texts. All of
// them must end the same way: no screen, and one retry timer.
void TestLegalConsentGate::failedLoadsStaySilentAndRetry_data()
{
    QTest::addColumn<FakeResponse>("consent");
    QTest::addColumn<FakeResponse>("documents");

    const FakeResponse good = FakeResponse::json(documents());
    const FakeResponse failing = FakeResponse::error(500, u"server_error"_s, u"Boom"_s);
    QTest::newRow("consent fails") << failing << good;
    QTest::newRow("consent without a body") << FakeResponse::noContent() << good;
    // A value of the wrong type is a failed load, unlike a missing or empty list, which means that
    // both documents are outstanding.
    QTest::newRow("outstanding not a list") << FakeResponse::json(outstanding("terms")) << good;
    QTest::newRow("documents fail")
        << FakeResponse::json(outstanding({"terms", "privacy"})) << failing;
    Json blank = documents();
    // Whitespace alone counts as no text. The test runs in English, so the row also shows that a
    // gap in the language not on display fails the load.
    blank["privacy"]["zh"] = "  \n";
    QTest::newRow("blank Chinese privacy")
        << FakeResponse::json(outstanding({"terms", "privacy"})) << FakeResponse::json(blank);
    Json missing = documents();
    // The consent answer names terms, but the texts have no such key, so there would be nothing to
    // show for it.
    missing.erase("terms");
    QTest::newRow("outstanding document missing")
        << FakeResponse::json(outstanding({"terms"})) << FakeResponse::json(missing);
}

void TestLegalConsentGate::failedLoadsStaySilentAndRetry()
{
    QFETCH(FakeResponse, consent);
    QFETCH(FakeResponse, documents);
    Harness h;
    h.session.service.route("GET", kConsent, consent);
    h.session.service.route("GET", kDocuments, documents);
    h.build();
    h.session.signIn();
    // Waits for the timer rather than for a request, because depending on the row the failure
    // comes from the first or the second request. Once the timer is pending, the failure has been
    // handled.
    QTRY_COMPARE(h.clock.pendingTimers(), 1);
    QVERIFY(!h.gate->isBlocking());
    QVERIFY(!h.screenShown());
    QVERIFY(h.field->isVisible());
    const int first = h.count("GET", kConsent);

    // The retry is due 30 seconds after the failure: at 29,999 ms the count must not have moved,
    // and one more millisecond triggers exactly one new check.
    h.clock.advance(29'999ms);
    QCOMPARE(h.count("GET", kConsent), first);
    // Now everything answers as it should.
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"terms"})));
    // The :: is needed because the fetched column named documents hides the function of that name
    // here.
    h.session.service.route("GET", kDocuments, FakeResponse::json(::documents()));
    h.clock.advance(1ms);
    QTRY_COMPARE(h.count("GET", kConsent), first + 1);
    QTRY_VERIFY(h.blockingShown());
    // A successful load leaves no retry behind that could later disturb the screen.
    QCOMPARE(h.clock.pendingTimers(), 0);
}

void TestLegalConsentGate::resumeWhileBlockingReloads()
{
    Harness h;
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"terms"})));
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    QTest::mouseClick(h.agree(), Qt::LeftButton, {}, QPoint(8, h.agree()->height() / 2));
    QVERIFY(h.agree()->isChecked());
    // Replaces the immediate answer with one delayed by 300 ms, so the unblocked time during the
    // new check is long enough to observe.
    h.session.service.route(
        "GET", kConsent, FakeResponse::json(outstanding({"terms"})).withDelay(300));
    h.lifecycle.setStateForTesting(AppLifecycle::State::inactive);
    h.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    // The screen goes while the check runs, and comes back with the box cleared.
    QTRY_VERIFY(!h.gate->isBlocking());
    QVERIFY(h.field->isVisible());
    QTRY_VERIFY(h.blockingShown());
    QVERIFY(!h.agree()->isChecked());
    QCOMPARE(h.count("GET", kConsent), 2);
}

void TestLegalConsentGate::staleAnswerOfThePreviousUserIsDropped()
{
    Harness h;
    h.session.auth.addAccount(u"bob@example.com"_s, u"bob-pass"_s, u"u2"_s, {});
    // Held back for 400 ms so that the first user is gone before the answer arrives. The request
    // already under way keeps this answer although the route is replaced further down.
    h.session.service.route(
        "GET", kConsent, FakeResponse::json(outstanding({"terms"})).withDelay(400));
    h.build();
    h.session.signIn();
    QTRY_COMPARE(h.count("GET", kConsent), 1);
    awaitTask(h.session.controller->signOut());
    QVERIFY(!h.gate->isBlocking());
    // The profile must describe the second user, since the user id is how the test confirms that
    // the account really changed.
    h.session.service.route(
        "GET",
        u"/api/auth/profile"_s,
        FakeResponse::json({{"user", {{"id", "u2"}, {"email", "bob@example.com"}}},
                            {"organizations", Json::array()}}));
    h.session.service.route("GET", kConsent, FakeResponse::json({{"compliant", true}}));
    awaitTask(h.session.controller->signInWithPassword(
        u"bob@example.com"_s, u"bob-pass"_s, std::nullopt));
    QCOMPARE(h.session.controller->user()->id, u"u2"_s);
    QTRY_COMPARE(h.count("GET", kConsent), 2);
    // The first user's answer arrives last and changes nothing.
    QTest::qWait(600);
    // The wait of 600 ms outlasts the 400 ms delay. Had the late answer been used, its outstanding
    // terms would have caused a request for the documents, which is why that count must still be
    // 0.
    QVERIFY(!h.gate->isBlocking());
    QCOMPARE(h.count("GET", kDocuments), 0);
    QVERIFY(h.field->isVisible());
}

void TestLegalConsentGate::signingOutRemovesTheScreen()
{
    Harness h;
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"terms"})));
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    awaitTask(h.session.controller->signOut());
    // Checked without waiting: by the time the sign-out task is done, the gate must already have
    // let go.
    QVERIFY(!h.gate->isBlocking());
    QVERIFY(!h.screenShown());
    QVERIFY(h.field->isVisible());
}

void TestLegalConsentGate::blockedContentIsOffStage()
{
    Harness h;
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"terms"})));
    h.build();
    // Puts the focus into the content first, so that blocking has something to take away.
    h.field->setFocus();
    QTRY_VERIFY(h.field->hasFocus());
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());

    QVERIFY(!h.navigator->isVisible());
    // Focus left the content, and Tab never brings it back.
    QVERIFY(h.screen()->isAncestorOf(QApplication::focusWidget()));
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!h.navigator->isAncestorOf(QApplication::focusWidget()));
    }
    // The pointer finds the screen where the content was.
    const QPoint middle = h.gate->rect().center();
    QWidget *hit = h.gate->childAt(middle);
    QVERIFY(hit && (hit == h.screen() || h.screen()->isAncestorOf(hit)));
    // A hidden button keeps its geometry, so its former place can still be worked out, while
    // childAt() skips hidden widgets and returns what is there now.
    const QPoint buttonSpot = h.button->mapTo(&h.window, h.button->rect().center());
    QWidget *under = h.window.childAt(buttonSpot);
    QVERIFY(under && under != h.button);
    // QTest delivers the event straight to the widget it is given, so the click goes to whatever
    // lies at that spot; sending it to the button would skip the very thing being tested.
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&h.window, buttonSpot));
    QCOMPARE(h.clicks, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(h.shortcuts, 0);
    // Neither Escape nor the host's back item pops anything, and the screen stays.
    h.navigator->push(AppRoute::page(new QWidget, u"second"_s));
    // The second page gives a wrongly handled Escape or back something to pop: the depth would
    // fall from 2 to 1.
    QCOMPARE(h.navigator->depth(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    h.chrome->navigateBack();
    QCOMPARE(h.navigator->depth(), 2);
    QVERIFY(h.blockingShown());

    QTest::mouseClick(h.agree(), Qt::LeftButton, {}, QPoint(8, h.agree()->height() / 2));
    QTest::mouseClick(h.accept(), Qt::LeftButton);
    QTRY_VERIFY(!h.gate->isBlocking());
    QVERIFY(h.navigator->isVisible());
    // The same call that did nothing while blocked now pops the second page, and Ctrl+K below
    // counts again. This shows that it was the gate that held them back.
    h.chrome->navigateBack();
    QCOMPARE(h.navigator->depth(), 1);
    h.field->setFocus();
    QTRY_VERIFY(h.field->hasFocus());
    QTest::keyClick(h.field, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(h.shortcuts, 1);
}

void TestLegalConsentGate::everyWayOfChoosingDoesWhatAClickDoes_data()
{
    QTest::addColumn<QString>("way");
    // The rows come from ButtonDrive itself, so a way added there is covered by both tests that
    // use this list.
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

// The mouse, the keyboard and a screen reader's toggle action complete the gate alike.
void TestLegalConsentGate::everyWayOfChoosingDoesWhatAClickDoes()
{
    QFETCH(QString, way);
    Harness h;
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"terms", "privacy"})));
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());

    QVERIFY(ButtonDrive::drive(h.segment(u"privacy"_s), way));
    QVERIFY(h.segment(u"privacy"_s)->isChecked());
    QVERIFY(!h.segment(u"terms"_s)->isChecked());
    QVERIFY(h.documentText().contains(u"We keep what we must."_s));
    QVERIFY(!h.label(u"legal-consent-open-each"_s)->isVisible());
    QVERIFY(h.agree()->isEnabled());

    // Choosing the selected document again leaves it selected.
    QVERIFY(ButtonDrive::drive(h.segment(u"privacy"_s), way));
    QVERIFY(h.segment(u"privacy"_s)->isChecked());
    QVERIFY(h.documentText().contains(u"We keep what we must."_s));

    // Going back to the first document does not undo having opened the second: the box can still
    // be ticked below.
    QVERIFY(ButtonDrive::drive(h.segment(u"terms"_s), way));
    QVERIFY(h.segment(u"terms"_s)->isChecked());
    QVERIFY(h.documentText().contains(u"Use the service fairly."_s));

    QVERIFY(ButtonDrive::drive(h.agree(), way));
    QVERIFY(h.agree()->isChecked());
    QVERIFY(h.accept()->isEnabled());
    QTest::mouseClick(h.accept(), Qt::LeftButton);
    QTRY_VERIFY(!h.gate->isBlocking());
    QVERIFY(h.field->isVisible());
}

void TestLegalConsentGate::segmentsIgnoreEveryWayWhileSaving_data()
{
    // Adds the same rows to this test's own table, keeping the two lists identical.
    everyWayOfChoosingDoesWhatAClickDoes_data();
}

void TestLegalConsentGate::segmentsIgnoreEveryWayWhileSaving()
{
    QFETCH(QString, way);
    Harness h;
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"terms", "privacy"})));
    // The delay keeps the POST pending while the other segment is driven; it still succeeds, so
    // the gate must open at the end.
    h.session.service.route(
        "POST", kConsent, FakeResponse::json({{"compliant", true}}).withDelay(300));
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    QTest::mouseClick(h.segment(u"privacy"_s), Qt::LeftButton);
    QTest::mouseClick(h.agree(), Qt::LeftButton, {}, QPoint(8, h.agree()->height() / 2));
    QTest::mouseClick(h.accept(), Qt::LeftButton);
    QCOMPARE(h.accept()->text(), u"Saving…"_s);
    // A programmatic toggle still reaches a disabled button; the selection does not move.
    if (way == u"toggle action"_s)
        h.segment(u"terms"_s)->toggle();
    else
        ButtonDrive::drive(h.segment(u"terms"_s), way);
    // The result of drive() is not checked, since a disabled button may refuse. What counts is
    // that selection and text stay on privacy in either case.
    QVERIFY(h.segment(u"privacy"_s)->isChecked());
    QVERIFY(!h.segment(u"terms"_s)->isChecked());
    QVERIFY(h.documentText().contains(u"We keep what we must."_s));
    QTRY_VERIFY(!h.gate->isBlocking());
}

// What the eye cannot see behind the blocking screen, a screen reader is not told is showing.
void TestLegalConsentGate::blockedContentIsNotShowingToAssistiveTechnology()
{
    Harness h;
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"terms"})));
    h.build();
    // A widget without an accessible interface counts as not showing, so the positive checks also
    // prove that one exists.
    const auto showing = [](QWidget *widget) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible && !accessible->state().invisible;
    };
    QVERIFY(showing(h.field));
    QVERIFY(showing(h.button));
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    QVERIFY(!showing(h.field));
    QVERIFY(!showing(h.button));
    QVERIFY(!showing(h.navigator));
    QVERIFY(showing(h.agree()));
    QVERIFY(showing(h.segment(u"terms"_s)));
    QTest::mouseClick(h.agree(), Qt::LeftButton, {}, QPoint(8, h.agree()->height() / 2));
    QTest::mouseClick(h.accept(), Qt::LeftButton);
    QTRY_VERIFY(!h.gate->isBlocking());
    QVERIFY(showing(h.field));
    // The box can still be found after the release, so the screen object outlives its time on
    // stage and has to be reported as invisible.
    QVERIFY(!showing(h.agree()));
}

void TestLegalConsentGate::chineseTexts()
{
    Harness h;
    // Must come before build(), which hands the texts to the scope.
    h.texts = &AppStrings::chinese();
    // Without a list both documents are outstanding, which is what makes both segments and the
    // hint appear.
    h.session.service.route("GET", kConsent, FakeResponse::json(Json{{"compliant", false}}));
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    QCOMPARE(h.label(u"legal-consent-title"_s)->text(), u"协议更新"_s);
    QCOMPARE(h.segment(u"terms"_s)->text(), u"服务条款"_s);
    QCOMPARE(h.segment(u"privacy"_s)->text(), u"隐私政策"_s);
    QCOMPARE(h.accept()->text(), u"同意并继续"_s);
    QCOMPARE(h.label(u"legal-consent-open-each"_s)->text(), u"请分别打开所有更新的协议。"_s);
    QVERIFY(h.documentText().contains(u"请合理使用服务。"_s));
}

void TestLegalConsentGate::looksInBothThemesAndLanguages_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light, English") << false << false;
    QTest::newRow("dark, English") << true << false;
    QTest::newRow("light, Chinese") << false << true;
    QTest::newRow("dark, Chinese") << true << true;
}

// The blocking screen as the application draws it (its palette and style sheet applied): the
// disabled agreement box sits in the theme's surface, paragraphs have room between them, and
// the block quote's edge runs its whole height.
void TestLegalConsentGate::looksInBothThemesAndLanguages()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    const VantleAppTheme theme =
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // The theme is set twice: here for the application's palette and style sheet, and below for
    // the window's theme scope.
    theme.applyTo(*qApp);
    Harness h;
    h.texts = chinese ? &AppStrings::chinese() : &AppStrings::english();
    h.window.setTheme(theme);
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"terms", "privacy"})));
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    QTest::qWait(50);
    // Two documents are outstanding and only the first counts as opened, so the box is drawn in
    // the disabled look that is measured below.
    QVERIFY(!h.agree()->isEnabled());

    const QImage shot = h.window.grab().toImage();
    QDir().mkpath(u"/tmp/fix2-shots"_s);
    // The pictures are for looking at; no check depends on the files.
    shot.save(u"/tmp/fix2-shots/legal-consent-%1-%2.png"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                               chinese ? u"zh"_s : u"en"_s));

    // The box of the disabled check box: no brighter than the surface around it in the dark
    // theme, no darker in the light one.
    QStyleOptionButton option;
    option.initFrom(h.agree());
    // Asks the style where it draws the indicator, in the check box's own coordinates, so the
    // probe follows the style instead of assuming a position.
    const QRect box =
        h.agree()->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, h.agree());
    const QPoint centre = h.agree()->mapTo(&h.window, box.center());
    // The grabbed image is in device pixels and the point in logical ones: at a ratio of 2, the
    // point (20, 30) is read at pixel (40, 60).
    const QColor inside = shot.pixelColor(centre * shot.devicePixelRatio());
    const QColor surface = theme.scheme.surface;
    // Lightness runs from 0 to 255, and 40 steps are allowed in one direction only. In the dark
    // theme a surface of 30 would accept a box up to 70; in the light theme a surface of 250 would
    // accept one down to 210.
    if (dark)
        QVERIFY2(inside.lightness() <= surface.lightness() + 40,
                 qPrintable(inside.name() + u" on "_s + surface.name()));
    else
        QVERIFY2(inside.lightness() >= surface.lightness() - 40,
                 qPrintable(inside.name() + u" on "_s + surface.name()));
    // The palette and style sheet belong to the whole application, which the tests share, so the
    // light theme is put back for those that follow.
    VantleAppTheme::standard(VantleBrightness::Light).applyTo(*qApp);
}

void TestLegalConsentGate::developmentServiceShowsTheGateOnce()
{
    Harness h;
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    // Lays the development service's answers over the harness defaults; these keep state, so an
    // acceptance changes what later checks return.
    fixtures.applyTo(h.session.service);
    h.build();
    h.session.signIn();
    QTRY_VERIFY(h.blockingShown());
    // Opens whatever the fixtures list, so the test does not depend on which documents are
    // outstanding. Clicking the one already selected does no harm.
    for (const QString &key : h.segmentKeys())
        QTest::mouseClick(h.segment(key), Qt::LeftButton);
    QTest::mouseClick(h.agree(), Qt::LeftButton, {}, QPoint(8, h.agree()->height() / 2));
    QTest::mouseClick(h.accept(), Qt::LeftButton);
    QTRY_VERIFY(!h.gate->isBlocking());
    // The service remembers the agreement: the next check finds nothing outstanding.
    h.lifecycle.setStateForTesting(AppLifecycle::State::paused);
    h.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    QTRY_COMPARE(h.count("GET", kConsent), 2);
    QTest::qWait(100);
    QVERIFY(!h.gate->isBlocking());
    // Only the blocking check fetched the texts; the second one stopped at the consent answer.
    QCOMPARE(h.count("GET", kDocuments), 1);
}

// Provides a main() with a QApplication, which widgets need. The Q_OBJECT class is defined in a
// source file, so its moc output has to be included below or its meta-object would be undefined at
// link time.
QTEST_MAIN(TestLegalConsentGate)
#include "tst_legal_consent_gate.moc"
