/*
 * Runs the storage page's upload state against a fake HTTP service and a manual clock, and checks
 * queue rows, toasts and the requests that were sent. A test sets up routes, puts files in picked,
 * runs a batch, then moves the clock to drive the scan poll or the reload of the server's
 * sessions. Routes have to be in place before the step that calls them. Requests run in real time
 * while poll waits run on the manual clock, so tests mix short real waits with clock steps. Counts
 * of recorded requests show both that a call was made and that no further one followed.
 */
#include "storage_page_harness.h"

#include "features/storage/storage_texts.h"

#include "core/detached_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Answers an upload whose scan is still open. A row that gets this answer stays in the queue as
// pending, and a poll for artifactId begins.
Json pendingAnswer(const QString &artifactId)
{
    return {{"artifact", StoragePageHarness::artifact(artifactId, u"file"_s)},
            {"scanStatus", "pending"}};
}

// Builds the answer to one scan poll. The status sits inside version, and the whole version object
// is replaced here, so whatever artifact() put there is gone.
Json artifactWithStatus(const QString &id, const QString &status)
{
    Json artifact = StoragePageHarness::artifact(id, u"file"_s);
    artifact["version"] = {{"id", "v1"}, {"status", status.toStdString()}};
    return {{"artifact", artifact}};
}

// A page state with files on disk to pick, the toasts it shows and its upload routes.
struct QueueHarness : StoragePageHarness
{
    // The base constructor has already run, so state and session exist here. Both callbacks hold
    // this, so the harness must stay in place while state can call them.
    QueueHarness()
    {
        state->setShowMessage([this](const QString &message) { toasts.append(message); });
        // The picker copies picked when it is asked, so a test must fill picked before it calls
        // pickAndUpload().
        state->setPickFiles([this]() -> QCoro::Task<QList<StorageUploadFile>> {
            QList<StorageUploadFile> files = picked;
            co_return files;
        });
        // By default the server knows no upload sessions. Tests that need some route the same path
        // again, and the later route answers.
        session.service.route("GET",
                              "/api/artifacts/upload-sessions",
                              FakeResponse::json({{"uploads", Json::array()}}));
    }

    // Writes size bytes of 'x' into the temporary folder. Reusing a name overwrites the earlier
    // file. A failed write ends the program through qFatal, because QVERIFY can't be used in a
    // function that returns a value.
    StorageUploadFile file(const QString &name, qint64 size = 10)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray(size, 'x')) != size)
            qFatal("cannot write %s", qPrintable(path));
        return StorageUploadFile::fromPath(path);
    }

    // Starts a batch and returns once its uploads and reloads are done.
    void runBatch()
    {
        // Waits for the batch task alone. The scan poll of a pending upload is not part of it:
        // that poll waits on the manual clock, which is not moved here, so such a row is still
        // pending afterwards.
        bool done = false;
        QCoro::connect(state->pickAndUpload(), state, [&done] { done = true; });
        // A timeout is recorded as a failure but returns only from this helper, not from the
        // calling test.
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 10000));
    }

    // Lists the statuses in queue order, so comparing the whole list also checks the number of
    // rows.
    QStringList statuses() const
    {
        QStringList list;
        for (const StorageUploadQueueItem &item : state->uploadQueue())
            list.append(item.status);
        return list;
    }

    // Moves the clock past one scan wait and lets the poll's request come back.
    void nextAttempt()
    {
        // The poll's next wait must have started, or the step passes it by.
        QTest::qWaitFor([this] { return clock.pendingTimers() > 0; }, 2000);
        // The result of the wait above is ignored on purpose of no harm: when a poll has ended no
        // timer appears, the wait runs out after 2 seconds, and the step then shows that no more
        // requests are sent.
        clock.advance(StoragePageState::kScanPollInterval);
        // The clock step only ends the wait. The request it sets off needs real time to be
        // answered.
        QTest::qWait(30);
        ManualClock::settle();
    }

    // Each poll attempt sends one GET for the artifact, so this count is the number of attempts
    // made. The cast to int lets QCOMPARE take it together with an int, as it needs equal types.
    int artifactLoads(const QString &id) const
    {
        return int(session.service.requests("GET", u"/api/artifacts/"_s + id).size());
    }

    // Deletes its files when the harness goes, so they exist for as long as a test's uploads can
    // read them.
    QTemporaryDir folder;
    QList<StorageUploadFile> picked;
    // Messages in the order they were shown. Scan tests clear the list after the batch, so that
    // only what the poll says is left to compare.
    QStringList toasts;
};

} // namespace

Q_DECLARE_METATYPE(FakeResponse)

// The upload queue of the storage page: the batch, the scan wait, the server's sessions and
// the removal of rows, on a manual clock.
class TestStorageUploadQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these slots as separate tests, and each builds its own harness, so no state
    // passes from one to the next.
    void batchUploadsOneAfterAnother();
    void removedFileIsSkippedAndNotCounted();
    void failureDoesNotStopTheBatch();
    void directUploadRowGoesThroughItsStates();
    void scanPollWaitsThroughNotFoundUntilReady();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it, and runs
    // that one once per row.
    void scanEndsInAFinalFailure_data();
    void scanEndsInAFinalFailure();
    void serverFailureEndsThePollQuietly();
    void pollGivesUpAfterTwoHundredAttempts();
    void onePollPerArtifact();
    void organisationSwitchStopsThePoll();
    void pageGoingAwayStopsThePoll();
    void removal_data();
    void removal();
    void failedCancellationKeepsTheRow();
    void pendingSessionsArePolledOnlyInUploads();
    void failedSessionLoadEndsTheRepoll();
    void accountChangeEmptiesTheQueue();
};

// Shows the order by the file names of the recorded requests, and the one-at-a-time rule by the
// highest number of busy rows seen at any change.
void TestStorageUploadQueue::batchUploadsOneAfterAnother()
{
    QueueHarness h;
    // The scan is already ready in the answer, so no poll is needed and finished rows leave the
    // queue at once.
    h.session.service.route("POST",
                            "/api/artifacts/uploads",
                            FakeResponse::json({{"artifactId", "a1"}, {"scanStatus", "ready"}}));
    h.picked = {h.file(u"one.txt"_s), h.file(u"two.png"_s), h.file(u"three.bin"_s)};
    h.state->start();
    QVERIFY(h.settle());
    QSignalSpy changes(h.state, &StoragePageState::changed);
    int uploadingAtOnce = 0;
    connect(h.state, &StoragePageState::changed, h.state, [&h, &uploadingAtOnce] {
        // Keeps the peak. Statuses of uploading, queued, queued count as 1; two files sent
        // together would raise it to 2, and it would stay there even after both had finished.
        uploadingAtOnce = std::max<int>(
            uploadingAtOnce,
            int(h.statuses().count(u"uploading"_s) + h.statuses().count(u"processing"_s)));
    });
    // Taken after the page's first load has settled. The batch may add one listing in total, not
    // one for each of its three files.
    const qsizetype listingsBefore = h.listings().size();
    h.runBatch();
    const QList<RecordedRequest> uploads =
        h.session.service.requests("POST", "/api/artifacts/uploads");
    QCOMPARE(uploads.size(), 3);
    QCOMPARE(uploads.at(0).formParts.constFirst().fileName, u"one.txt"_s);
    QCOMPARE(uploads.at(1).formParts.constFirst().fileName, u"two.png"_s);
    QCOMPARE(uploads.at(2).formParts.constFirst().fileName, u"three.bin"_s);
    QCOMPARE(uploadingAtOnce, 1);
    QVERIFY(h.state->uploadQueue().isEmpty());
    QCOMPARE(h.toasts, QStringList{u"File uploaded."_s});
    QCOMPARE(h.listings().size(), listingsBefore + 1);
    QVERIFY(!h.state->uploading());
}

void TestStorageUploadQueue::removedFileIsSkippedAndNotCounted()
{
    QueueHarness h;
    FakeResponse slow = FakeResponse::json(pendingAnswer(u"a1"_s));
    // Holds the first upload open for 300 ms, which leaves time to remove the second file while it
    // is still queued.
    slow.delayMs = 300;
    h.session.service.route("POST", "/api/artifacts/uploads", slow);
    h.picked = {h.file(u"one.txt"_s), h.file(u"two.txt"_s), h.file(u"three.txt"_s)};
    bool done = false;
    QCoro::connect(h.state->pickAndUpload(), h.state, [&done] { done = true; });
    QTRY_COMPARE(h.statuses(), (QStringList{u"uploading"_s, u"queued"_s, u"queued"_s}));
    QVERIFY(h.state->uploading());
    const QStringList ids = {h.state->uploadQueue().at(0).id, h.state->uploadQueue().at(1).id};
    QVERIFY(ids.at(0).endsWith(u"-0"_s));
    // Rows of one batch share the part of their id before the first '-', and the first row's id
    // ends in "-0".
    QCOMPARE(ids.at(0).section(u'-', 0, 0), ids.at(1).section(u'-', 0, 0));
    // The file has not been sent, so there is no session to cancel. Dropping the row is enough for
    // the batch to pass over it.
    awaitTask(h.state->removeUploadItem(ids.at(1), std::nullopt, u"queued"_s));
    QVERIFY(QTest::qWaitFor([&done] { return done; }, 10000));
    // Two requests for three picked files. The toast then reports plain success: the removed file
    // counts neither as completed nor as failed.
    QCOMPARE(h.session.service.requests("POST", "/api/artifacts/uploads").size(), 2);
    QCOMPARE(h.toasts, QStringList{u"File uploaded and is being security scanned."_s});
}

void TestStorageUploadQueue::failureDoesNotStopTheBatch()
{
    QueueHarness h;
    // Answers by file name, so only the middle file fails and the third shows whether the batch
    // went on. The success answer has no scanStatus, and such rows leave the queue as completed.
    h.session.service.route("POST", "/api/artifacts/uploads", [](const RecordedRequest &request) {
        return request.formParts.constFirst().fileName == u"two.txt"
                   ? FakeResponse::error(
                         413, u"storage_quota_exceeded"_s, u"storage_quota_exceeded"_s)
                   : FakeResponse::json({{"artifactId", "a1"}});
    });
    h.picked = {h.file(u"one.txt"_s), h.file(u"two.txt"_s), h.file(u"three.txt"_s)};
    h.runBatch();
    QCOMPARE(h.session.service.requests("POST", "/api/artifacts/uploads").size(), 3);
    QCOMPARE(h.toasts, QStringList{u"2 completed, 1 failed."_s});
    QCOMPARE(h.state->uploadQueue().size(), 1);
    const StorageUploadQueueItem failed = h.state->uploadQueue().constFirst();
    QCOMPARE(failed.name, u"two.txt"_s);
    QCOMPARE(failed.status, u"failed"_s);
    // A failed row stays in the queue with its progress at the full 1.0 and a readable text in
    // place of the server's code.
    QCOMPARE(failed.progress, 1.0);
    QCOMPARE(
        failed.message,
        std::optional<QString>(u"Storage quota exceeded. Free up space or upgrade the plan."_s));
}

void TestStorageUploadQueue::directUploadRowGoesThroughItsStates()
{
    QueueHarness h;
    h.session.service.route(
        "POST", "/api/artifacts/uploads", FakeResponse::json(pendingAnswer(u"a1"_s)));
    h.picked = {h.file(u"one.txt"_s, 1234)};
    QStringList seen;
    // Records each state of the single row from the changed signal, as the short ones would be
    // missed by looking at the queue from outside.
    connect(h.state, &StoragePageState::changed, h.state, [&h, &seen] {
        // constFirst() needs a non-empty list, and the signal can also come while the queue is
        // empty.
        if (h.state->uploadQueue().isEmpty())
            return;
        const StorageUploadQueueItem &item = h.state->uploadQueue().constFirst();
        const QString entry = item.status + u' ' + QString::number(item.progress);
        // The signal may fire without a change to this row, so equal neighbours are stored once.
        if (seen.isEmpty() || seen.constLast() != entry)
            seen.append(entry);
    });
    h.runBatch();
    // The full path of a direct upload: progress goes 0, 0, 0.05, then 1 for both processing and
    // pending. Pending is the last state here because the clock stands still.
    QCOMPARE(seen,
             (QStringList{u"queued 0"_s,
                          u"uploading 0"_s,
                          u"uploading 0.05"_s,
                          u"processing 1"_s,
                          u"pending 1"_s}));
    const StorageUploadQueueItem item = h.state->uploadQueue().constFirst();
    QCOMPARE(item.size, 1234);
    QCOMPARE(item.artifactId, std::optional<QString>(u"a1"_s));
    // A direct upload has no server session, so removing this row later has nothing to cancel.
    QVERIFY(!item.sessionId);
    QVERIFY(h.state->pollingArtifactIds().contains(u"a1"_s));
}

void TestStorageUploadQueue::scanPollWaitsThroughNotFoundUntilReady()
{
    QueueHarness h;
    // One answer per attempt: two 404s, one pending, one ready. A 404 counts as not there yet and
    // keeps the poll alive, unlike the 500 in serverFailureEndsThePollQuietly().
    h.session.service.routeSequence("GET",
                                    "/api/artifacts/a1",
                                    {FakeResponse::error(404, u"not_found"_s, u"Not yet"_s),
                                     FakeResponse::error(404, u"not_found"_s, u"Not yet"_s),
                                     FakeResponse::json(artifactWithStatus(u"a1"_s, u"pending"_s)),
                                     FakeResponse::json(artifactWithStatus(u"a1"_s, u"ready"_s))});
    h.session.service.route(
        "POST", "/api/artifacts/uploads", FakeResponse::json(pendingAnswer(u"a1"_s)));
    h.picked = {h.file(u"one.txt"_s)};
    h.runBatch();
    // Drops the batch's own toast about the running scan, so the poll's "File uploaded." stands
    // alone below.
    h.toasts.clear();
    const qsizetype listings = h.listings().size();
    // Attempts 1 to 3 must each send one request and leave the row pending. The fourth, after the
    // loop, gets ready and removes it.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        h.nextAttempt();
        QCOMPARE(h.artifactLoads(u"a1"_s), attempt);
        QCOMPARE(h.statuses(), QStringList{u"pending"_s});
    }
    h.nextAttempt();
    QTRY_VERIFY(h.state->uploadQueue().isEmpty());
    QTRY_COMPARE(h.toasts, QStringList{u"File uploaded."_s});
    // The list is loaded once more when the scan is done, and not for the attempts before it.
    QCOMPARE(h.listings().size(), listings + 1);
    QVERIFY(h.state->pollingArtifactIds().isEmpty());
}

void TestStorageUploadQueue::scanEndsInAFinalFailure_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QString>("status");
    // The scan's word and the row's status can differ: quarantined becomes rejected, while failed
    // stays failed. The row's message keeps the scan's own word.
    QTest::newRow("quarantined") << u"quarantined"_s << u"rejected"_s;
    QTest::newRow("failed") << u"failed"_s << u"failed"_s;
}

void TestStorageUploadQueue::scanEndsInAFinalFailure()
{
    QFETCH(QString, scan);
    QFETCH(QString, status);
    QueueHarness h;
    h.session.service.route(
        "GET", "/api/artifacts/a1", FakeResponse::json(artifactWithStatus(u"a1"_s, scan)));
    h.session.service.route(
        "POST", "/api/artifacts/uploads", FakeResponse::json(pendingAnswer(u"a1"_s)));
    h.picked = {h.file(u"one.txt"_s)};
    h.runBatch();
    h.toasts.clear();
    h.nextAttempt();
    QTRY_COMPARE(h.statuses(), QStringList{status});
    QCOMPARE(h.state->uploadQueue().constFirst().message, std::optional<QString>(scan));
    QCOMPARE(h.toasts, QStringList{u"File upload failed."_s});
    QCOMPARE(StorageTexts().uploadStatusLabel(status),
             status == u"rejected" ? u"Rejected"_s : u"Failed"_s);
    // Another step after the final answer must leave the count at 1, which shows that the poll has
    // stopped.
    h.nextAttempt();
    QCOMPARE(h.artifactLoads(u"a1"_s), 1);
}

// A 500 ends the poll on its first attempt without a toast. It says nothing about the scan, so the
// row stays pending instead of turning to failed.
void TestStorageUploadQueue::serverFailureEndsThePollQuietly()
{
    QueueHarness h;
    h.session.service.route(
        "GET", "/api/artifacts/a1", FakeResponse::error(500, u"boom"_s, u"Boom"_s));
    h.session.service.route(
        "POST", "/api/artifacts/uploads", FakeResponse::json(pendingAnswer(u"a1"_s)));
    h.picked = {h.file(u"one.txt"_s)};
    h.runBatch();
    h.toasts.clear();
    h.nextAttempt();
    QTRY_VERIFY(h.state->pollingArtifactIds().isEmpty());
    QCOMPARE(h.statuses(), QStringList{u"pending"_s});
    QVERIFY(h.toasts.isEmpty());
    // No wait is left to run out, so the number of requests stays at 1.
    h.nextAttempt();
    QCOMPARE(h.artifactLoads(u"a1"_s), 1);
    // The row can still be removed.
    awaitTask(h.state->removeUploadItem(
        h.state->uploadQueue().constFirst().id, std::nullopt, u"pending"_s));
    QVERIFY(h.state->uploadQueue().isEmpty());
}

// Steps the poll through its whole budget with an answer that never changes. Running out is
// silent: the row stays pending and no toast appears.
void TestStorageUploadQueue::pollGivesUpAfterTwoHundredAttempts()
{
    QueueHarness h;
    h.session.service.route(
        "GET", "/api/artifacts/a1", FakeResponse::json(artifactWithStatus(u"a1"_s, u"pending"_s)));
    h.session.service.route(
        "POST", "/api/artifacts/uploads", FakeResponse::json(pendingAnswer(u"a1"_s)));
    h.picked = {h.file(u"one.txt"_s)};
    h.runBatch();
    h.toasts.clear();
    // The two extra steps go past the limit to show that no request follows the last allowed one.
    for (int attempt = 1; attempt <= StoragePageState::kScanPollAttempts + 2; ++attempt) {
        // A new wait starts only while attempts remain. Waiting for a timer in the two extra steps
        // would fail the test.
        if (attempt <= StoragePageState::kScanPollAttempts)
            QTRY_COMPARE(h.clock.pendingTimers(), 1);
        h.clock.advance(StoragePageState::kScanPollInterval);
        // The expected count rises by one with each step and then stays at kScanPollAttempts for
        // the last two.
        QTRY_COMPARE(h.artifactLoads(u"a1"_s),
                     std::min(attempt, StoragePageState::kScanPollAttempts));
    }
    QTRY_VERIFY(h.state->pollingArtifactIds().isEmpty());
    QCOMPARE(h.statuses(), QStringList{u"pending"_s});
    QVERIFY(h.toasts.isEmpty());
}

void TestStorageUploadQueue::onePollPerArtifact()
{
    QueueHarness h;
    h.session.service.route(
        "GET", "/api/artifacts/a1", FakeResponse::json(artifactWithStatus(u"a1"_s, u"pending"_s)));
    // Started without waiting for it, as this poll stays open until the clock moves.
    runDetached(h.state->pollPendingUpload(u"a1"_s, u"org-a"_s));
    bool second = false;
    QCoro::connect(
        h.state->pollPendingUpload(u"a1"_s, u"org-a"_s), h.state, [&second] { second = true; });
    // The second call for the same artifact ends by itself with the clock untouched, while the
    // first still waits. One timer and, after a step, one request confirm that only one poll runs.
    QTRY_VERIFY(second);
    QCOMPARE(h.clock.pendingTimers(), 1);
    h.nextAttempt();
    QCOMPARE(h.artifactLoads(u"a1"_s), 1);
}

void TestStorageUploadQueue::organisationSwitchStopsThePoll()
{
    QueueHarness h;
    h.session.service.route(
        "GET", "/api/artifacts/a1", FakeResponse::json(artifactWithStatus(u"a1"_s, u"pending"_s)));
    h.state->start();
    QVERIFY(h.settle());
    runDetached(h.state->pollPendingUpload(u"a1"_s, u"org-a"_s));
    // One attempt before the switch proves that the poll is alive. Without it, the unchanged count
    // at the end would prove nothing.
    h.nextAttempt();
    QCOMPARE(h.artifactLoads(u"a1"_s), 1);
    // The poll was started for org-a, so it must not go on once org-b is the current organisation.
    awaitTask(h.session.controller->switchOrg(u"org-b"_s));
    QVERIFY(h.settle());
    h.nextAttempt();
    h.nextAttempt();
    QCOMPARE(h.artifactLoads(u"a1"_s), 1);
}

void TestStorageUploadQueue::pageGoingAwayStopsThePoll()
{
    QueueHarness h;
    h.session.service.route(
        "GET", "/api/artifacts/a1", FakeResponse::json(artifactWithStatus(u"a1"_s, u"pending"_s)));
    runDetached(h.state->pollPendingUpload(u"a1"_s, u"org-a"_s));
    // Destroys the page state while its poll is waiting. The plain pointer would dangle after
    // this, so it is cleared too.
    h.ownedState.reset();
    h.state = nullptr;
    ManualClock::settle();
    // The wait itself is gone, rather than left to run out and be ignored. The clock step below
    // then finds nothing to wake.
    QCOMPARE(h.clock.pendingTimers(), 0);
    h.clock.advance(StoragePageState::kScanPollInterval);
    QTest::qWait(30);
    QCOMPARE(h.artifactLoads(u"a1"_s), 0);
}

// deletes says whether the server's session is cancelled, removed whether the local row goes.
// Cancelling takes a session and a status of pending or failed in these rows: a queued row goes
// without a request even with a session, and an uploading row stays.
void TestStorageUploadQueue::removal_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<bool>("deletes");
    QTest::addColumn<bool>("removed");
    QTest::newRow("pending in parts") << u"pending"_s << true << true << true;
    QTest::newRow("pending direct") << u"pending"_s << false << false << true;
    QTest::newRow("queued with a session") << u"queued"_s << true << false << true;
    QTest::newRow("failed in parts") << u"failed"_s << true << true << true;
    QTest::newRow("uploading") << u"uploading"_s << true << false << false;
}

void TestStorageUploadQueue::removal()
{
    QFETCH(QString, status);
    QFETCH(bool, withSession);
    QFETCH(bool, deletes);
    QFETCH(bool, removed);
    QueueHarness h;
    h.session.service.route("DELETE", "/api/artifacts/upload-sessions/s1", FakeResponse::json({}));
    // Two server sessions, of which only s1 is ever cancelled, so a cancellation must bring the
    // list from 2 to 1 and leave s2.
    h.session.service.route(
        "GET",
        "/api/artifacts/upload-sessions",
        FakeResponse::json({{"uploads",
                             {{{"id", "s1"}, {"artifactId", "other"}, {"status", "pending"}},
                              {{"id", "s2"}, {"artifactId", "x"}, {"status", "failed"}}}}}));
    h.state->changeView(StorageView::uploads);
    QTRY_COMPARE(h.state->uploadStatuses().size(), 2);
    // A row of the local queue, in the state the row names.
    h.session.service.route("POST",
                            "/api/artifacts/uploads",
                            FakeResponse::json({{"artifactId", "a1"}, {"scanStatus", "pending"}}));
    h.picked = {h.file(u"one.txt"_s)};
    h.runBatch();
    QCOMPARE(h.state->uploadQueue().size(), 1);
    const QString id = h.state->uploadQueue().constFirst().id;
    // Every row starts from the same finished upload, which is pending, and is then set directly
    // to the status under test.
    h.state->updateUploadQueueItem(id, status, 1);
    const qsizetype usageLoads =
        h.session.service.requests("GET", "/api/artifacts/storage-usage").size();
    const std::optional<QString> session =
        withSession ? std::optional<QString>(u"s1"_s) : std::nullopt;
    awaitTask(h.state->removeUploadItem(id, session, status));
    QCOMPARE(h.session.service.requests("DELETE", "/api/artifacts/upload-sessions/s1").size(),
             deletes ? 1 : 0);
    QCOMPARE(h.state->uploadQueue().isEmpty(), removed);
    // The server's row of the same session goes with it.
    QCOMPARE(h.state->uploadStatuses().size(), deletes ? 1 : 2);
    // Cancelling a session is followed by one new load of the storage usage. It may come after the
    // removal has returned, hence the retrying compare.
    if (deletes) {
        QTRY_COMPARE(h.session.service.requests("GET", "/api/artifacts/storage-usage").size(),
                     usageLoads + 1);
    }
    QVERIFY(!h.state->removingUploadId());
}

void TestStorageUploadQueue::failedCancellationKeepsTheRow()
{
    QueueHarness h;
    FakeResponse failing = FakeResponse::error(500, u"boom"_s, u"Boom"_s);
    // Keeps the first removal open for 200 ms, so that the second call falls within it.
    failing.delayMs = 200;
    h.session.service.route("DELETE", "/api/artifacts/upload-sessions/s2", failing);
    h.session.service.route(
        "GET",
        "/api/artifacts/upload-sessions",
        FakeResponse::json(
            {{"uploads", {{{"id", "s2"}, {"artifactId", ""}, {"status", "failed"}}}}}));
    awaitTask(h.state->loadUploadStatuses());
    bool done = false;
    // There is no local row here. The id is that of the server's session, which is passed both as
    // the row and as the session to cancel.
    QCoro::connect(h.state->removeUploadItem(u"s2"_s, u"s2"_s, u"failed"_s), h.state, [&done] {
        done = true;
    });
    // Checked without waiting: the id is set before the call first gives up control, and this is
    // what turns the second removal away.
    QCOMPARE(h.state->removingUploadId(), std::optional<QString>(u"s2"_s));
    // One removal at a time.
    awaitTask(h.state->removeUploadItem(u"s2"_s, u"s2"_s, u"failed"_s));
    QVERIFY(QTest::qWaitFor([&done] { return done; }));
    // One request and one toast for two calls, so the second did nothing. The failed cancellation
    // leaves the session in the list and frees the id for another try.
    QCOMPARE(h.session.service.requests("DELETE", "/api/artifacts/upload-sessions/s2").size(), 1);
    QCOMPARE(h.state->uploadStatuses().size(), 1);
    QCOMPARE(h.toasts, QStringList{u"The action failed. Please try again."_s});
    QVERIFY(!h.state->removingUploadId());
}

void TestStorageUploadQueue::pendingSessionsArePolledOnlyInUploads()
{
    QueueHarness h;
    h.session.service.route(
        "GET",
        "/api/artifacts/upload-sessions",
        FakeResponse::json({{"uploads", {{{"id", "s1"}, {"status", "pending"}}}}}));
    h.state->start();
    QVERIFY(h.settle());
    QTRY_COMPARE(h.state->uploadStatuses().size(), 1);
    // Starting the page loads the sessions, but a pending one does not plan a reload while another
    // view is open.
    QVERIFY(!h.state->uploadStatusRepollPending());
    const auto sessionLoads = [&h] {
        return h.session.service.requests("GET", "/api/artifacts/upload-sessions").size();
    };
    const qsizetype before = sessionLoads();
    // Entering the view loads the sessions at once, and the pending one then plans the next load.
    // Each load that still finds it pending plans another.
    h.state->changeView(StorageView::uploads);
    QTRY_COMPARE(sessionLoads(), before + 1);
    QTRY_VERIFY(h.state->uploadStatusRepollPending());
    h.clock.advance(StoragePageState::kUploadStatusRepoll);
    QTRY_COMPARE(sessionLoads(), before + 2);
    QTRY_VERIFY(h.state->uploadStatusRepollPending());
    h.state->changeView(StorageView::all);
    // Checked directly, since leaving the view must drop the planned reload at once.
    QVERIFY(!h.state->uploadStatusRepollPending());
    // Three whole intervals pass, and the count must stay at the two loads made in the uploads
    // view.
    h.clock.advance(StoragePageState::kUploadStatusRepoll * 3);
    QTest::qWait(30);
    QCOMPARE(sessionLoads(), before + 2);
}

void TestStorageUploadQueue::failedSessionLoadEndsTheRepoll()
{
    QueueHarness h;
    // The first load finds a pending session and plans a reload, and that reload fails.
    h.session.service.routeSequence(
        "GET",
        "/api/artifacts/upload-sessions",
        {FakeResponse::json({{"uploads", {{{"id", "s1"}, {"status", "pending"}}}}}),
         FakeResponse::error(500, u"boom"_s, u"Boom"_s)});
    h.state->changeView(StorageView::uploads);
    QTRY_VERIFY(h.state->uploadStatusRepollPending());
    h.clock.advance(StoragePageState::kUploadStatusRepoll);
    QTest::qWait(50);
    ManualClock::settle();
    // The failure plans no further load, keeps the sessions from the last good answer and shows no
    // toast.
    QVERIFY(!h.state->uploadStatusRepollPending());
    QCOMPARE(h.state->uploadStatuses().size(), 1);
    QVERIFY(h.toasts.isEmpty());
}

void TestStorageUploadQueue::accountChangeEmptiesTheQueue()
{
    QueueHarness h;
    h.session.service.route(
        "POST", "/api/artifacts/uploads", FakeResponse::json(pendingAnswer(u"a1"_s)));
    h.picked = {h.file(u"one.txt"_s)};
    h.state->start();
    QVERIFY(h.settle());
    h.runBatch();
    QCOMPARE(h.state->uploadQueue().size(), 1);
    // The pending row and its poll belong to the organisation being left. Both must be gone when
    // the switch has finished, so the checks below do not wait.
    awaitTask(h.session.controller->switchOrg(u"org-b"_s));
    QVERIFY(h.state->uploadQueue().isEmpty());
    QVERIFY(h.state->pollingArtifactIds().isEmpty());
}

// Supplies main(). The test class is declared in a .cpp file, so the moc output must be included
// below for its slots to be found.
QTEST_MAIN(TestStorageUploadQueue)
#include "tst_storage_upload_queue.moc"
