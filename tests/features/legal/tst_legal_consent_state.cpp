/*
 * Runs the consent state against a scripted service, a clock moved by hand and a lifecycle the
 * tests pause and resume. Signing in starts a check; an answer with outstanding documents makes
 * the state block, and agreeing and then calling accept() posts the consent. The cases look at
 * overlaps: a second accept or a resume during a save, a resume while a retry waits, and a change
 * of account during a save. Request and timer counts show which checks really ran, so a route must
 * be replaced before the step that should meet it.
 */
#include "core/app_lifecycle.h"
#include "features/legal/legal_consent_state.h"

#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kConsent = LegalConsentState::kConsentPath;
const QString kDocuments = LegalConsentState::kDocumentsPath;

Json documents()
{
    return {{"terms", {{"en", "# Terms"}, {"zh", "# 条款"}}},
            {"privacy", {{"en", "# Privacy"}, {"zh", "# 隐私"}}}};
}

Json outstanding(const Json &keys)
{
    return {{"compliant", false}, {"outstandingDocuments", keys}};
}

// The state alone over a session, a test clock and a lifecycle of its own.
struct Harness
{
    Harness()
    {
        session.service.route("GET", kDocuments, FakeResponse::json(documents()));
        // One key is enough to block; tests that need to recognise a later answer switch to
        // "privacy".
        session.service.route("GET", kConsent, FakeResponse::json(outstanding({"terms"})));
        state.start();
    }

    int count(const char *method, const QString &path) const
    {
        // Consent is read and saved at the same path, so the method is what tells a check from a
        // save.
        return int(session.service.requests(method, path).size());
    }

    // Signed in, the one outstanding document shown and agreed to.
    void blockAndAgree()
    {
        session.signIn();
        QTRY_VERIFY(state.isBlocking());
        // No test step opens the document: once the state blocks on a single document, that one
        // already counts as opened.
        QVERIFY(state.allOpened());
        state.setAgreed(true);
        QVERIFY(state.agreed());
    }

    SessionFixture session;
    ManualClock clock;
    AppLifecycle lifecycle;
    // Declared last because it refers to the three members above; it is also destroyed first,
    // while they still exist.
    LegalConsentState state{*session.controller, *session.client, clock, lifecycle};
};

} // namespace

class TestLegalConsentState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptanceIsPostedOnce();
    void resumeWhileSavingChecksNothing();
    void everyLoadCancelsThePendingRetry();
    void acceptanceOfThePreviousUserIsDropped();
};

void TestLegalConsentState::acceptanceIsPostedOnce()
{
    Harness h;
    h.session.service.route(
        "POST", kConsent, FakeResponse::json({{"compliant", true}}).withDelay(200));
    h.blockAndAgree();

    // The coroutine runs at once up to its first suspension, so isSaving() is already true on the
    // next line. The 200 ms delay keeps this save open while the second accept() is made.
    QCoro::Task<> first = h.state.accept();
    QVERIFY(h.state.isSaving());
    awaitTask(h.state.accept());
    awaitTask(std::move(first));

    QCOMPARE(h.count("POST", kConsent), 1);
    QVERIFY(!h.state.isBlocking());
    QVERIFY(!h.state.isSaving());
}

void TestLegalConsentState::resumeWhileSavingChecksNothing()
{
    Harness h;
    h.session.service.route(
        "POST", kConsent, FakeResponse::json({{"compliant", true}}).withDelay(200));
    h.blockAndAgree();
    QCOMPARE(h.count("GET", kConsent), 1);

    QCoro::Task<> saving = h.state.accept();
    // Pausing first makes the next line a real change to resumed.
    h.lifecycle.setStateForTesting(AppLifecycle::State::paused);
    h.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    awaitTask(std::move(saving));
    // Gives a stray check time to reach the service; without the wait the count could be read too
    // early and pass.
    QTest::qWait(50);

    QCOMPARE(h.count("GET", kConsent), 1);
    QVERIFY(!h.state.isBlocking());
}

void TestLegalConsentState::everyLoadCancelsThePendingRetry()
{
    Harness h;
    h.session.service.route(
        "GET", kConsent, FakeResponse::error(500, u"server_error"_s, u"Boom"_s));
    h.session.signIn();
    // The one pending timer is the retry scheduled by the failed check.
    QTRY_COMPARE(h.clock.pendingTimers(), 1);
    QCOMPARE(h.count("GET", kConsent), 1);

    // A return to the foreground checks at once; the retry it replaces never fires.
    h.lifecycle.setStateForTesting(AppLifecycle::State::paused);
    h.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    // Compared without waiting: the resume itself has to cancel the timer, because the second
    // failure soon schedules a new one.
    QCOMPARE(h.clock.pendingTimers(), 0);
    QTRY_COMPARE(h.count("GET", kConsent), 2);
    QTRY_COMPARE(h.clock.pendingTimers(), 1);
    QVERIFY(!h.state.isBlocking());

    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"privacy"})));
    // Only the clock's advance lets the retry fire, so the third request comes from it and not
    // from real time passing.
    h.clock.advance(LegalConsentState::kRetryDelay);
    QTRY_VERIFY(h.state.isBlocking());
    QCOMPARE(h.count("GET", kConsent), 3);
    QCOMPARE(h.state.outstanding(), QStringList{u"privacy"_s});
    QCOMPARE(h.clock.pendingTimers(), 0);
}

void TestLegalConsentState::acceptanceOfThePreviousUserIsDropped()
{
    Harness h;
    h.session.auth.addAccount(u"bob@example.com"_s, u"bob-pass"_s, u"u2"_s, {});
    h.session.service.route(
        "POST", kConsent, FakeResponse::json({{"compliant", true}}).withDelay(400));
    h.blockAndAgree();
    QCoro::Task<> saving = h.state.accept();
    // The save must have reached the service before the sign-out, or the test would not cover an
    // answer that arrives late.
    QTRY_COMPARE(h.count("POST", kConsent), 1);

    // The account changes while the first user's agreement is on its way.
    awaitTask(h.session.controller->signOut());
    h.session.service.route(
        "GET",
        u"/api/auth/profile"_s,
        FakeResponse::json({{"user", {{"id", "u2"}, {"email", "bob@example.com"}}},
                            {"organizations", Json::array()}}));
    // The new user owes "privacy" where the first owed "terms", so the list shows whose answer the
    // state holds.
    h.session.service.route("GET", kConsent, FakeResponse::json(outstanding({"privacy"})));
    awaitTask(h.session.controller->signInWithPassword(
        u"bob@example.com"_s, u"bob-pass"_s, std::nullopt));
    QTRY_VERIFY(h.state.isBlocking());
    awaitTask(std::move(saving));

    // The answer said compliant, but for the other user: the new one is still asked.
    QVERIFY(h.state.isBlocking());
    QCOMPARE(h.state.outstanding(), QStringList{u"privacy"_s});
    // Dropping the answer still ends the save, without an error, and the first user's tick is not
    // carried over.
    QVERIFY(!h.state.isSaving());
    QVERIFY(!h.state.saveFailed());
    QVERIFY(!h.state.agreed());
}

QTEST_MAIN(TestLegalConsentState)
#include "tst_legal_consent_state.moc"
