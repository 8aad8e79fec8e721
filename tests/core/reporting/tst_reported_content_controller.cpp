/*
 * Drives the controller that keeps the list of hidden content for the current user and
 * organisation, with remote loads that stay open until the test answers them. Holding them back
 * makes the states in between visible: everything hidden while loading, a switch of organisation
 * during a load, hides that wait for it. A test prepares the session and preferences first, then
 * builds the controller, whose construction already starts a load when signed in. RemoteLoads
 * hands out answers oldest first, so the order of answer and fail calls decides which scope's load
 * finishes.
 */
#include "signed_in_session.h"

#include "core/api/api_request_exception.h"
#include "core/app_lifecycle.h"
#include "core/reporting/reported_content_controller.h"

#include "support/debug_print_capture.h"

#include <QCoroTimer>
#include <QTest>

#include <deque>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Remote loads that wait until the test answers them, oldest first.
struct RemoteLoads
{
    // Shared between the queue and the waiting coroutine, so taking an entry off the queue does
    // not destroy the state the coroutine still polls.
    struct Pending
    {
        bool answered = false;
        bool fails = false;
        QStringList keys;
    };

    std::deque<std::shared_ptr<Pending>> pending;
    int calls = 0;

    ReportedContentController::LoadRemote loader()
    {
        // The lambda holds a pointer to this object, so the tests declare remote before the
        // controller and it is destroyed after it. Once suspended, the coroutine touches only
        // load, which lives in its own frame.
        return [this]() -> QCoro::Task<QStringList> {
            // Counted before the first suspension. A QCoro task starts running when it is called,
            // so tests can check calls right after the event that triggers a load.
            ++calls;
            const auto load = std::make_shared<Pending>();
            pending.push_back(load);
            // Polls every 2 ms instead of being woken, so an answer takes effect only once the
            // event loop runs again.
            while (!load->answered)
                co_await QCoro::sleepFor(2ms);
            if (load->fails)
                throw ApiRequestException(u"Service unavailable"_s, 503);
            co_return load->keys;
        };
    }

    void answer(QStringList keys)
    {
        // Waits for a load to be queued, since the controller may start it later than the test
        // asks for the answer.
        QTRY_VERIFY(!pending.empty());
        pending.front()->keys = std::move(keys);
        pending.front()->answered = true;
        pending.pop_front();
    }

    void fail()
    {
        QTRY_VERIFY(!pending.empty());
        pending.front()->fails = true;
        pending.front()->answered = true;
        pending.pop_front();
    }
};

// Needs a controller that has a scope, as the optional is dereferenced unchecked. It names the
// scope at the time of the call, so the key of an old scope must be taken before a switch.
QString currentStorageKey(const ReportedContentController &controller)
{
    return ReportedContentController::storageKey(*controller.scopeKey());
}

} // namespace

class TestReportedContentController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scopeKeyIsTheHashOfServiceUserAndOrganisation();
    void hiddenUntilTheServiceListArrives();
    void failedSyncKeepsEverythingHiddenUntilTheForegroundRetry();
    void staleLoadOfThePreviousScopeIsDropped();
    void reportBeforeASwitchIsNotAddedToTheNewScope();
    void savesInCallOrderHoldingEveryKey();
    void signedOutReadsTheLocalListAndCountsAsLoaded();
    void aProfileReloadKeepingTheScopeLoadsNothing();
};

void TestReportedContentController::scopeKeyIsTheHashOfServiceUserAndOrganisation()
{
    // SHA-256 of ["http://127.0.0.1:1/","u1","org-1"] and of [..., null, null].
    QCOMPARE(
        ReportedContentController::scopeKeyFor(QUrl(u"http://127.0.0.1:1/"_s), u"u1"_s, u"org-1"_s),
        u"17a835f439a044d127aad9d6bb9403e559b2245f8f4db03e2dae2fe4a956911d"_s);
    // A missing user or organisation must not share a scope with an empty text: null and "" differ
    // in the JSON that is hashed.
    QVERIFY(ReportedContentController::scopeKeyFor(
                QUrl(u"http://127.0.0.1:1/"_s), std::nullopt, std::nullopt) !=
            ReportedContentController::scopeKeyFor(QUrl(u"http://127.0.0.1:1/"_s), u""_s, u""_s));
    QCOMPARE(ReportedContentController::storageKey(u"abc"_s), u"reported_content.abc"_s);
}

void TestReportedContentController::hiddenUntilTheServiceListArrives()
{
    SignedInSession s;
    s.signIn();
    RemoteLoads remote;
    // What this device remembered for the scope is merged with the service's list.
    const QString scope = ReportedContentController::scopeKeyFor(
        s.config.apiBaseUrl, s.controller->userId(), s.controller->effectiveOrgId());
    // Must be stored before the controller is built, because the local list is expected to be
    // known directly after construction.
    s.preferences->setStringList(ReportedContentController::storageKey(scope), {u"local"_s});
    ReportedContentController controller(
        *s.controller, s.config.apiBaseUrl, *s.preferences, remote.loader());

    QCOMPARE(controller.scopeKey(), scope);
    QVERIFY(controller.isLoading());
    // During a load isHidden answers true for a key it knows nothing about, whereas isKnownHidden
    // answers true only for keys on the list.
    QVERIFY(controller.isHidden({u"anything"_s}));
    QVERIFY(controller.isKnownHidden({u"local"_s}));
    QVERIFY(!controller.isKnownHidden({u"anything"_s}));

    remote.answer({u"remote"_s, u"local"_s});
    QTRY_VERIFY(controller.isLoaded());
    QVERIFY(!controller.isLoading());
    // The remembered key keeps its place in front; of the service's remote and local only the new
    // one is appended.
    QCOMPARE(controller.hiddenKeys(), QStringList({u"local"_s, u"remote"_s}));
    QVERIFY(!controller.isHidden({u"anything"_s}));
    // One hidden key among those given is enough to hide the content.
    QVERIFY(controller.isHidden({u"anything"_s, u"remote"_s}));
    QCOMPARE(remote.calls, 1);
}

void TestReportedContentController::failedSyncKeepsEverythingHiddenUntilTheForegroundRetry()
{
    SignedInSession s;
    s.signIn();
    RemoteLoads remote;
    DebugPrintCapture capture;
    ReportedContentController controller(
        *s.controller, s.config.apiBaseUrl, *s.preferences, remote.loader());
    remote.fail();
    QTRY_VERIFY(!controller.isLoading());
    QVERIFY(!controller.isLoaded());
    QVERIFY(controller.isHidden({u"anything"_s}));
    // The log line names the type of the exception, not its message or status.
    QVERIFY(capture.lines().contains(u"[content_report] sync failed: ApiRequestException"_s));

    // Going from paused to resumed is the return to the foreground that triggers the retry, and
    // the call count rises before the event loop runs.
    AppLifecycle::instance().setStateForTesting(AppLifecycle::State::paused);
    AppLifecycle::instance().setStateForTesting(AppLifecycle::State::resumed);
    QCOMPARE(remote.calls, 2);
    // A second return while the retry runs starts nothing more.
    AppLifecycle::instance().setStateForTesting(AppLifecycle::State::paused);
    AppLifecycle::instance().setStateForTesting(AppLifecycle::State::resumed);
    QCOMPARE(remote.calls, 2);
    remote.answer({u"k"_s});
    QTRY_VERIFY(controller.isLoaded());
    QVERIFY(!controller.isHidden({u"anything"_s}));
}

void TestReportedContentController::staleLoadOfThePreviousScopeIsDropped()
{
    SignedInSession s;
    s.signIn();
    RemoteLoads remote;
    ReportedContentController controller(
        *s.controller, s.config.apiBaseUrl, *s.preferences, remote.loader());
    const std::optional<QString> personalScope = controller.scopeKey();

    const QString shared = u"org-s"_s;
    awaitTask(s.controller->switchOrg(shared));
    QVERIFY(controller.scopeKey() != personalScope);
    // Two loads are now open: the one of the first scope at the front of the queue and the one of
    // the new scope behind it.
    QCOMPARE(remote.calls, 2);

    remote.answer({u"personal-key"_s});
    // Ten times the polling interval, so the first load has resumed and been dropped before the
    // checks. Without the wait they would pass simply because nothing had happened yet.
    QTest::qWait(20);
    QVERIFY(controller.isLoading());
    QVERIFY(!controller.isLoaded());
    remote.answer({u"shared-key"_s});
    QTRY_VERIFY(controller.isLoaded());
    QCOMPARE(controller.hiddenKeys(), QStringList({u"shared-key"_s}));
}

void TestReportedContentController::reportBeforeASwitchIsNotAddedToTheNewScope()
{
    SignedInSession s;
    s.signIn();
    RemoteLoads remote;
    ReportedContentController controller(
        *s.controller, s.config.apiBaseUrl, *s.preferences, remote.loader());
    const QString personalKey = currentStorageKey(controller);
    // The hide waits for the running load, and the organisation changes meanwhile.
    bool hidden = false;
    // The lambda captures nothing and takes references as parameters: its closure object is gone
    // after this statement while the coroutine runs on, but the controller and the flag live until
    // the end of the test.
    [](ReportedContentController &controller, bool &hidden) -> QCoro::Task<> {
        const QStringList keys{u"reported"_s};
        QCoro::Task<> hiding = controller.hide(keys);
        co_await std::move(hiding);
        hidden = true;
    }(controller, hidden);
    const QString shared = u"org-s"_s;
    awaitTask(s.controller->switchOrg(shared));
    // This answers the load of the old scope, which lets the waiting hide finish; the next answer
    // belongs to the new scope.
    remote.answer({});
    QTRY_VERIFY(hidden);
    remote.answer({});
    QTRY_VERIFY(controller.isLoaded());

    QVERIFY(!controller.isKnownHidden({u"reported"_s}));
    // Neither scope may have an entry: the key belongs to a scope that is no longer current, and
    // the empty answers bring nothing to store.
    QVERIFY(!s.preferences->contains(personalKey));
    QVERIFY(!s.preferences->contains(currentStorageKey(controller)));
}

void TestReportedContentController::savesInCallOrderHoldingEveryKey()
{
    SignedInSession s;
    s.signIn();
    RemoteLoads remote;
    const QString otherScope = ReportedContentController::storageKey(u"other"_s);
    s.preferences->setStringList(otherScope, {u"untouched"_s});
    ReportedContentController controller(
        *s.controller, s.config.apiBaseUrl, *s.preferences, remote.loader());
    int changes = 0;
    connect(&controller, &ReportedContentController::changed, this, [&changes] { ++changes; });

    const QStringList firstKeys{u"a"_s, u"b"_s};
    const QStringList secondKeys{u"c"_s};
    // Both hides are called before the load is answered, so they wait together and must be applied
    // in call order afterwards.
    QCoro::Task<> first = controller.hide(firstKeys);
    QCoro::Task<> second = controller.hide(secondKeys);
    remote.answer({u"remote"_s});
    awaitTask(std::move(first));
    awaitTask(std::move(second));

    // Each save writes the whole list, so the last one must include the service's key and the keys
    // of the first hide, not only c.
    QCOMPARE(s.preferences->stringList(currentStorageKey(controller)),
             QStringList({u"remote"_s, u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(s.preferences->stringList(otherScope), QStringList{u"untouched"_s});
    QVERIFY(controller.isHidden({u"c"_s}));
    // A lower bound for one load and two hides; additional signals are allowed.
    QVERIFY(changes >= 3);
}

void TestReportedContentController::signedOutReadsTheLocalListAndCountsAsLoaded()
{
    SignedInSession s;
    RemoteLoads remote;
    // Being signed out is a scope of its own, made from the service address with no user and no
    // organisation.
    const QString scope =
        ReportedContentController::scopeKeyFor(s.config.apiBaseUrl, std::nullopt, std::nullopt);
    s.preferences->setStringList(ReportedContentController::storageKey(scope), {u"old"_s});

    ReportedContentController controller(
        *s.controller, s.config.apiBaseUrl, *s.preferences, remote.loader());

    QCOMPARE(controller.scopeKey(), scope);
    // True directly after construction: with nobody signed in there is no service list to wait
    // for, so unknown keys are not hidden.
    QVERIFY(controller.isLoaded());
    QVERIFY(controller.isHidden({u"old"_s}));
    QVERIFY(!controller.isHidden({u"new"_s}));
    // A refresh must also complete without asking the service; remote has no answer prepared, so a
    // load started here would stay open.
    awaitTask(controller.refresh());
    QCOMPARE(remote.calls, 0);
}

void TestReportedContentController::aProfileReloadKeepingTheScopeLoadsNothing()
{
    SignedInSession s;
    s.signIn();
    RemoteLoads remote;
    ReportedContentController controller(
        *s.controller, s.config.apiBaseUrl, *s.preferences, remote.loader());
    // An empty list is a valid answer and still counts as loaded.
    remote.answer({});
    QTRY_VERIFY(controller.isLoaded());

    const std::optional<QString> before = controller.scopeKey();
    awaitTask(s.controller->loadProfile());
    awaitTask(s.controller->refreshSession());

    QCOMPARE(controller.scopeKey(), before);
    // The one call is the load at construction. Reloading for an unchanged scope would also hide
    // all content again until the answer came.
    QCOMPARE(remote.calls, 1);
    QVERIFY(controller.isLoaded());
}

QTEST_MAIN(TestReportedContentController)
#include "tst_reported_content_controller.moc"
