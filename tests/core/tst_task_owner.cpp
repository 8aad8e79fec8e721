/*
 * Checks how the lifetime of an owner object controls the coroutines and child processes started
 * on its behalf. A Requester sends HTTP requests to a FakeService with set delays, and writes an
 * answer into itself only if its guard or ticket still permits it. What happened is recorded in a
 * shared Outcome and a list owned by the test, since the Requester may be gone when the coroutine
 * resumes. Further tests use TaskOwner directly, for generations per kind, cancellation and
 * adopted processes. The process tests run the commands sleep and true, and look up the process id
 * with a POSIX call.
 */
#include "core/http/http_client.h"
#include "core/task_owner.h"

#include "support/await_task.h"
#include "support/fake_service.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <cerrno>

#include <signal.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kSearch = u"search";

// What one request ended with, kept outside the requester so it can be read after it is gone.
struct Outcome
{
    bool resumed = false;
    // Set only after the guard or ticket check has passed, so resumed without applied means that
    // the answer was dropped or the request failed.
    bool applied = false;
    std::optional<HttpException> failure;
    // Stays 0 when no response came; fetch also leaves it at 0 when the owner is gone.
    int status = 0;
    TaskOwner::Ticket ticket;
};

// Starts requests the way a page or controller does and writes an answer into itself only
// while its guard or ticket allows it.
class Requester
{
public:
    // Both the client and the list must outlive the requester, since a coroutine still uses them
    // after its requester is destroyed.
    Requester(HttpClient &client, QStringList *resumed) : m_client(client), m_resumed(resumed) {}

    TaskOwner &tasks() { return m_tasks; }
    const QString &shown() const { return m_shown; }

    // Cancelled only when the requester dies.
    QCoro::Task<> fetch(QString path, std::shared_ptr<Outcome> outcome)
    {
        // Taken before the first suspension and kept in the coroutine frame, so it can be tested
        // after the requester and its m_tasks are gone.
        const TaskOwner::Guard alive = m_tasks.guard();
        HttpRequestOptions options;
        options.path = path;
        options.cancelToken = m_tasks.token();
        // Copied to a local because m_resumed is a member and must not be read after the co_await
        // until the guard has been checked.
        QStringList *const resumed = m_resumed;
        std::optional<HttpResponse> response;
        try {
            response = co_await m_client.request(std::move(options));
        } catch (const HttpException &error) {
            outcome->failure = error;
        }
        // These two lines run even when the requester is dead, so they use only the shared outcome
        // and locals.
        outcome->resumed = true;
        resumed->append(path);
        // From here on members are touched, so a dead guard has to end the coroutine first.
        if (!alive || !response)
            co_return;
        outcome->status = response->statusCode;
        m_shown = path;
        outcome->applied = true;
    }

    // The latest search wins; an earlier one is cancelled through its token when it carries
    // it, and its answer is dropped by generation when it comes all the same.
    QCoro::Task<> search(QString path, bool carriesToken, std::shared_ptr<Outcome> outcome)
    {
        // Makes the earlier search stale and cancels its token before the new request is sent.
        const TaskOwner::Ticket ticket = m_tasks.supersede(kSearch);
        outcome->ticket = ticket;
        HttpRequestOptions options;
        options.path = path;
        if (carriesToken)
            options.cancelToken = ticket.token();
        QStringList *const resumed = m_resumed;
        std::optional<HttpResponse> response;
        try {
            response = co_await m_client.request(std::move(options));
        } catch (const HttpException &error) {
            outcome->failure = error;
        }
        outcome->resumed = true;
        resumed->append(path);
        // Recorded before the staleness check, so a test can tell a late 200 that was dropped from
        // a request that never got an answer.
        if (response)
            outcome->status = response->statusCode;
        if (!ticket.isCurrent() || !response)
            co_return;
        m_shown = path;
        outcome->applied = true;
    }

private:
    HttpClient &m_client;
    QStringList *m_resumed;
    QString m_shown;
    // Declared last and therefore destroyed first: the other members still exist while the owner
    // cancels its tokens.
    TaskOwner m_tasks;
};

// Signal 0 delivers nothing and only checks the pid. An error other than ESRCH, such as a lack of
// permission, still means that the process exists. So does a child that has exited but has not
// been reaped.
bool processExists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

class TestTaskOwner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void destroyedOwnerCancelsItsRequest();
    void supersededResultIsDropped_data();
    void supersededResultIsDropped();
    void kindsDoNotSupersedeEachOther();
    void guardAndTicketOutliveTheOwner();
    void cancelAllKeepsTheOwner();
    void destroyedOwnerKillsItsProcess();
    void processesThatEndedGoWithTheOwner();
};

void TestTaskOwner::destroyedOwnerCancelsItsRequest()
{
    FakeService service;
    // The answer would take 5000 ms, longer than both the 3000 ms wait and the 2000 ms limit
    // below, so only cancellation can end the request in time.
    service.route("GET", "/slow", FakeResponse::json({{"late", true}}).withDelay(5000));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    QStringList resumed;
    auto requester = std::make_unique<Requester>(client, &resumed);
    const auto outcome = std::make_shared<Outcome>();

    // A QCoro task starts running when it is called, so the request is already under way when this
    // returns.
    QCoro::Task<> running = requester->fetch(u"/slow"_s, outcome);
    // Makes sure that the request has reached the service, so the owner dies with it in flight and
    // not before it was sent.
    QVERIFY(service.waitForRequests(1));
    QElapsedTimer clock;
    clock.start();
    requester.reset();
    awaitTask(std::move(running), 3000);

    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // The path was appended after the requester had been destroyed, which shows that the coroutine
    // did resume and was not simply abandoned.
    QCOMPARE(resumed, QStringList{u"/slow"_s});
    QVERIFY(outcome->failure);
    QCOMPARE(outcome->failure->kind(), HttpFailureKind::cancel);
    QCOMPARE(outcome->failure->message(), TaskOwner::kDestroyedReason);
    QVERIFY(!outcome->applied);
}

void TestTaskOwner::supersededResultIsDropped_data()
{
    QTest::addColumn<bool>("carriesToken");
    QTest::addColumn<QStringList>("resumedOrder");

    // Cancelled by its token: it ends at once, before the newer answer comes.
    QTest::newRow("cancelled") << true << QStringList{u"/slow"_s, u"/fast"_s};
    // Work that does not listen to the token answers late and is recognised as stale.
    QTest::newRow("answered late") << false << QStringList{u"/fast"_s, u"/slow"_s};
}

void TestTaskOwner::supersededResultIsDropped()
{
    QFETCH(bool, carriesToken);
    QFETCH(QStringList, resumedOrder);

    FakeService service;
    // The 500 ms delay lets the fast answer overtake this one when nothing cancels it.
    service.route("GET", "/slow", FakeResponse::json({{"which", "slow"}}).withDelay(500));
    service.route("GET", "/fast", FakeResponse::json({{"which", "fast"}}));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    QStringList resumed;
    Requester requester(client, &resumed);
    const auto first = std::make_shared<Outcome>();
    const auto second = std::make_shared<Outcome>();

    QCoro::Task<> older = requester.search(u"/slow"_s, carriesToken, first);
    // The slow search must be on its way before the second supersedes it; otherwise the order in
    // which they resume would prove nothing.
    QVERIFY(service.waitForRequests(1));
    QCoro::Task<> newer = requester.search(u"/fast"_s, carriesToken, second);
    awaitTask(std::move(newer));
    // Both tasks are awaited, so that the late answer has also arrived and had its chance to
    // overwrite the shown path.
    awaitTask(std::move(older));

    QCOMPARE(resumed, resumedOrder);
    QCOMPARE(requester.shown(), u"/fast"_s);
    QVERIFY(second->applied);
    QVERIFY(!first->applied);
    // Holds in both rows: superseding cancels the ticket's token whether or not the request
    // carried it.
    QVERIFY(first->ticket.token()->isCancelled());
    QCOMPARE(first->ticket.token()->reason(), TaskOwner::kSupersededReason);
    QVERIFY(!second->ticket.token()->isCancelled());
    QVERIFY(!first->ticket.isCurrent());
    QVERIFY(second->ticket.isCurrent());
    // The generation goes up by one with each supersede of a kind, here from 1 to 2, and only the
    // highest is current.
    QCOMPARE(second->ticket.generation(), first->ticket.generation() + 1);
    QVERIFY(!requester.tasks().isCurrent(kSearch, first->ticket.generation()));
    QVERIFY(requester.tasks().isCurrent(kSearch, second->ticket.generation()));
    if (carriesToken) {
        QVERIFY(first->failure);
        QCOMPARE(first->failure->kind(), HttpFailureKind::cancel);
        QCOMPARE(first->failure->message(), TaskOwner::kSupersededReason);
    } else {
        // The answer itself arrived; only its generation kept it out.
        QVERIFY(!first->failure);
        QCOMPARE(first->status, 200);
    }
}

void TestTaskOwner::kindsDoNotSupersedeEachOther()
{
    TaskOwner owner;
    const TaskOwner::Ticket search = owner.supersede(u"search");
    const TaskOwner::Ticket detail = owner.supersede(u"detail");
    // Each kind counts for itself from 1, so both tickets hold the same number without clashing.
    QCOMPARE(search.generation(), quint64(1));
    QCOMPARE(detail.generation(), quint64(1));
    QVERIFY(search.isCurrent());
    QVERIFY(detail.isCurrent());

    const TaskOwner::Ticket nextSearch = owner.supersede(u"search");
    QVERIFY(search.token()->isCancelled());
    QVERIFY(!search.isCurrent());
    QVERIFY(!detail.token()->isCancelled());
    QVERIFY(detail.isCurrent());
    QVERIFY(owner.isCurrent(u"detail", detail.generation()));
    QVERIFY(owner.isCurrent(u"search", nextSearch.generation()));
    // The same number means nothing across kinds.
    QVERIFY(!owner.isCurrent(u"search", detail.generation()));
    // A kind that was never superseded has no current generation, not even 0.
    QVERIFY(!owner.isCurrent(u"unknown", 0));

    // Plain tokens are nobody's kind.
    const std::shared_ptr<CancelToken> plain = owner.token();
    // Cancels the earlier detail ticket only; the plain token and the search ticket stay as they
    // are.
    owner.supersede(u"detail");
    QVERIFY(!plain->isCancelled());
    QVERIFY(nextSearch.isCurrent());
}

void TestTaskOwner::guardAndTicketOutliveTheOwner()
{
    auto owner = std::make_unique<TaskOwner>();
    const TaskOwner::Guard guard = owner->guard();
    const TaskOwner::Guard copy = guard;
    const TaskOwner::Ticket ticket = owner->supersede(kSearch);
    const std::shared_ptr<CancelToken> token = owner->token();
    QVERIFY(guard);
    QVERIFY(copy);
    QVERIFY(!TaskOwner::Guard());

    // Starts as true so that the test also fails if the cancelled signal never comes.
    bool cancelledWhileAlive = true;
    // The lambda holds its own copy of the guard and reads it while the owner is being destroyed.
    // The guards must therefore turn false before the tokens are cancelled, or resumed code would
    // take the dying owner for a live one.
    connect(token.get(), &CancelToken::cancelled, this, [&cancelledWhileAlive, guard] {
        cancelledWhileAlive = bool(guard);
    });
    owner.reset();

    QVERIFY(!guard);
    QVERIFY(!copy);
    QVERIFY(!ticket.isCurrent());
    QVERIFY(token->isCancelled());
    QCOMPARE(token->reason(), TaskOwner::kDestroyedReason);
    QCOMPARE(ticket.token()->reason(), TaskOwner::kDestroyedReason);
    // Whatever the cancellation resumes already finds the owner gone.
    QVERIFY(!cancelledWhileAlive);
}

void TestTaskOwner::cancelAllKeepsTheOwner()
{
    TaskOwner owner;
    const std::shared_ptr<CancelToken> before = owner.token();
    const TaskOwner::Ticket ticket = owner.supersede(kSearch);
    owner.cancelAll(u"request_scope_changed"_s);

    QCOMPARE(before->reason(), u"request_scope_changed"_s);
    QCOMPARE(ticket.token()->reason(), u"request_scope_changed"_s);
    QVERIFY(owner.guard());
    // cancelAll does not advance the generation: the ticket's token is cancelled, yet the ticket
    // remains the latest of its kind.
    QVERIFY(ticket.isCurrent());
    // A token requested afterwards is fresh, so the owner can go on starting work after cancelAll.
    const std::shared_ptr<CancelToken> after = owner.token();
    QVERIFY(!after->isCancelled());
}

void TestTaskOwner::destroyedOwnerKillsItsProcess()
{
    auto owner = std::make_unique<TaskOwner>();
    auto *process = new QProcess;
    const QPointer<QProcess> watched = process;
    // Would run for 30 seconds, far longer than the waits below, so it can disappear in time only
    // if it is killed.
    process->start(u"sleep"_s, {u"30"_s});
    QVERIFY(process->waitForStarted(5000));
    // Read while the process runs, because QProcess reports 0 once it has ended.
    const qint64 pid = process->processId();
    owner->adopt(process);

    QElapsedTimer clock;
    clock.start();
    owner.reset();
    // Destroying the owner must not block until the child has exited; the rest happens later in
    // the event loop.
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    // Reaped from the event loop, then deleted.
    QTRY_VERIFY_WITH_TIMEOUT(!watched, 5000);
    // An unreaped child would still be found here, so this shows that it was reaped and not merely
    // killed.
    QVERIFY(!processExists(pid));
}

void TestTaskOwner::processesThatEndedGoWithTheOwner()
{
    auto owner = std::make_unique<TaskOwner>();
    auto *ended = new QProcess;
    const QPointer<QProcess> watchedEnded = ended;
    ended->start(u"true"_s, {});
    QVERIFY(ended->waitForFinished(5000));
    owner->adopt(ended);
    // Deleted by its user first: the owner forgets it.
    auto *done = new QProcess;
    owner->adopt(done);
    // The owner has to drop its pointer at this moment, or the reset below would touch a deleted
    // object.
    delete done;

    owner.reset();
    // Checked without running the event loop: a process that has already finished is deleted along
    // with the owner, unlike the running one above.
    QVERIFY(!watchedEnded);
}

// Creates a QCoreApplication, whose event loop the network requests, timers and QProcess need,
// without requiring a display.
QTEST_GUILESS_MAIN(TestTaskOwner)
#include "tst_task_owner.moc"
