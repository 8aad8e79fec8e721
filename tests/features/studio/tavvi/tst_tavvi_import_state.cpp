/*
 * Tests the state behind the import page without a window: which requests leave, what the
 * preferences hold before and after them, when polls are queued, and when a result is applied.
 * ImportFixture builds the state over a preferences file, a fake service and a manual clock. A
 * test sets answers, document or stored record first, calls make(), which restores a pending
 * import, and then runs parse(), checkProgress(), cancelJob(), save() or discard(). Polls wait on
 * the clock until the test advances it. Calling make() again over the same preferences plays the
 * part of a restart.
 */
#include "features/studio/tavvi/tavvi_import_page_state.h"

#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"

#include "core/detached_task.h"
#include "core/format_exception.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"

#include "support/file_size_limit.h"
#include "support/manual_clock.h"

#include <QFile>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace TavviTestSupport;

namespace {

const QString kJobs = u"/api/studio/tavvi-web/import-parse/jobs"_s;
// Used by failingStore() for a stored record without the background flag, which is sent here and
// not to the job endpoint.
const QString kSync = u"/api/studio/tavvi-web/import-parse"_s;
const QString kKey = u"tavvi-import:u1:org-1:p1"_s;

Json answer(const char *status, const char *requestId = "r1")
{
    Json value = j(R"({"job":{},"requestId":"","projectVersion":7,"model":"dev-chat"})");
    value["job"]["status"] = status;
    value["requestId"] = requestId;
    // Statuses other than running and queued get a result, including cancelling and unknown ones.
    // A test can therefore tell a result that was kept from one that was applied.
    if (QByteArray(status) != "running" && QByteArray(status) != "queued")
        value["result"] = j(R"({"episodes":[],"assets":{}})");
    return value;
}

// One import page state over a preferences file, against the fake service, on a manual clock.
struct ImportFixture
{
    ImportFixture()
        : authoring(f.tavvi->authoring())
        , strings(AppStrings::english())
        , preferences(Preferences::open(f.folder.filePath(u"preferences.json"_s)))
    {
        f.service.route("POST", kJobs, [this](const RecordedRequest &request) {
            // Copies the preferences file at the moment a request arrives. That is how a test can
            // prove a record was on disk before its request went out, and not just by the time the
            // answer came.
            storedAtRequest = readFile();
            const Json body = request.json();
            const QString action = body.value("action", Json("")).get<QString>();
            // Prepared answers are looked up by action before the request id is considered. An
            // answer for "status" therefore also serves the query for the latest import that
            // make() causes on an empty store, as well as later polls.
            if (const auto found = answers.find(action); found != answers.end())
                return *found;
            // Without a request id the project has no import; any other request runs.
            if (!body.contains("requestId"))
                return FakeResponse::json(Json::object());
            return FakeResponse::json(answer("running"));
        });
    }

    QByteArray readFile() const
    {
        // Reads the disk and not the Preferences object, so it shows what a restart would find. A
        // file that cannot be opened reads as empty.
        QFile file(preferences->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TavviImportPageState &make(bool start = true)
    {
        TavviImportPageState::Inputs inputs;
        inputs.authoring = &authoring;
        inputs.project.id = u"p1"_s;
        inputs.project.version = 7;
        // Copied when the state is made, so a test has to set the document before it calls make().
        inputs.project.document = document;
        inputs.session.orgId = u"org-1"_s;
        inputs.session.models[u"chat"_s] = {TavviModel{u"dev-chat"_s, u"Dev Chat"_s}};
        inputs.userId = u"u1"_s;
        // Reads the flag at each call, so a test can take the right to author away while a request
        // or a poll is under way.
        inputs.canAuthor = [this] {
            return canAuthor;
        };
        inputs.onApply = [this](Json payload) -> QCoro::Task<> {
            // Appended before the failure is thrown, so applied counts attempts and not successful
            // saves.
            applied.append(payload);
            if (applyFails)
                throw FormatException(u"Project scope changed."_s);
            co_return;
        };
        inputs.onBackground = [this] {
            ++backgrounds;
        };
        state = std::make_unique<TavviImportPageState>(
            std::move(inputs),
            *preferences,
            clock,
            strings,
            [this](TavviImportPageState::Confirmation) -> QCoro::Task<bool> {
                // Counts the questions and answers them with confirm, in place of a dialog.
                ++confirmations;
                co_return confirm;
            });
        // The spy is attached before start(), because restoring a completed import can apply it
        // and ask to close within that call.
        closed = std::make_unique<QSignalSpy>(state.get(), &TavviImportPageState::closeRequested);
        if (start) {
            state->start();
            if (!QTest::qWaitFor([this] { return !state->isBusy(); }, 5000))
                qFatal("restore did not end");
        }
        return *state;
    }

    // The bodies sent to the job endpoint, as JSON texts.
    QList<QByteArray> bodies() const
    {
        QList<QByteArray> result;
        // Covers requests to the whole service, not one endpoint. Each entry is the path, a blank
        // and the body, so a comparison with a one-element list also proves that nothing else was
        // sent.
        for (const RecordedRequest &request : f.service.requests())
            result.append(request.path.toUtf8() + ' ' + request.body);
        return result;
    }

    // Comes before authoring and preferences because the constructor builds both from it, and
    // members are initialised in the order of declaration.
    TavviServiceFixture f;
    TavviAuthoringService authoring;
    TavviStrings strings;
    std::unique_ptr<Preferences> preferences;
    ManualClock clock;
    Json document = Json::object();
    QHash<QString, FakeResponse> answers;
    QByteArray storedAtRequest;
    bool canAuthor = true;
    bool applyFails = false;
    bool confirm = true;
    int confirmations = 0;
    int backgrounds = 0;
    QList<Json> applied;
    std::unique_ptr<TavviImportPageState> state;
    std::unique_ptr<QSignalSpy> closed;
};

void setScript(TavviImportPageState &state, const QString &script)
{
    state.text(u"script"_s)->setPlainText(script);
}

QString stored(const ImportFixture &fixture, const QString &key = kKey)
{
    // The text "(none)" keeps a missing key apart from one that holds an empty string. This reads
    // the open Preferences, while readFile() reads the disk.
    return fixture.preferences->string(key).value_or(u"(none)"_s);
}

// The record as it stands before the start is sent. It is compared as a string, so the order of
// the keys matters. The blanks around "Act one" stay, since a script is not trimmed.
const char kRequestRecord[] =
    R"({"projectId":"p1","version":7,"requestId":"00000000-0000-4000-8000-000000000001",)"
    R"("model":"dev-chat","sections":{"script":" Act one ","role":"","scene":"","prop":"",)"
    R"("creature":""},"background":true})";
// The same request as the record, with the action in place of the background flag. A restart must
// be able to send these bytes again, request id included.
const char kStartBody[] =
    R"({"projectId":"p1","version":7,"requestId":"00000000-0000-4000-8000-000000000001",)"
    R"("model":"dev-chat","sections":{"script":" Act one ","role":"","scene":"","prop":"",)"
    R"("creature":""},"action":"start"})";
// What is left once the service has answered: the sections are gone, and the request id is the one
// from the answer, "r1", not the one that was sent.
const char kConfirmed[] =
    R"({"projectId":"p1","version":7,"model":"dev-chat","requestId":"r1","background":true,)"
    R"("confirmed":true})";

} // namespace

// Each test builds its own ImportFixture, so answers, clock, counters and request log start afresh
// for each row.
class TestTavviImportState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordIsStoredBeforeTheStartLeaves();
    void restartMidSendResendsTheSameRequest();
    void refusedStoredRecords_data();
    void refusedStoredRecords();
    void sections_data();
    void sections();
    void completedStartIsAppliedAndCloses();
    void failedApplyKeepsTheResult();
    void cancelWhileSending_data();
    void cancelWhileSending();
    void jobRequestBodies_data();
    void jobRequestBodies();
    void unknownStatusStopsThePoll();
    void latestImport_data();
    void latestImport();
    void pollCadence();
    void manualRefreshLeavesOneTimer();
    void failedStatusStopsThePoll();
    void nothingSentWithoutAuthoring();
    void switchStopsPollingAndApplying();
    void failingStore_data();
    void failingStore();
    void discardDismissesAConfirmedImport();
};

void TestTavviImportState::recordIsStoredBeforeTheStartLeaves()
{
    // Fixes the generated request id, which kRequestRecord and kStartBody spell out in full. It is
    // in place before parse() asks for an id.
    const FixedSources sources;
    ImportFixture fx;
    TavviImportPageState &state = fx.make();
    QVERIFY(fx.bodies().size() == 1); // the latest import, offered on an empty store
    fx.f.service.clearRequests();
    setScript(state, u" Act one "_s);
    awaitTask(state.parse());
    QCOMPARE(fx.bodies(), QList<QByteArray>{kJobs.toUtf8() + ' ' + kStartBody});
    // The file as it was when the start arrived. It already holds the unconfirmed record, so a
    // crash after this point could not lose the request. The confirmed form follows after the
    // answer.
    const Json atRequest = j(fx.storedAtRequest);
    QCOMPARE(atRequest[kKey.toStdString()].get<QString>(), QString::fromUtf8(kRequestRecord));
    QCOMPARE(stored(fx), QString::fromUtf8(kConfirmed));
    // A running answer reports once that the import goes on in the background. The state stays in
    // review with its next check queued, and is itself idle again.
    QCOMPARE(fx.backgrounds, 1);
    QVERIFY(state.isReview());
    QVERIFY(state.isPollScheduled());
    QVERIFY(!state.isBusy() && !state.isSubmitting());
}

void TestTavviImportState::restartMidSendResendsTheSameRequest()
{
    const FixedSources sources;
    ImportFixture fx;
    // The answer is held back for three seconds, so the state can be destroyed after the request
    // has arrived and before its reply does.
    fx.answers.insert(u"start"_s, FakeResponse::json(answer("running")).withDelay(3000));
    TavviImportPageState &first = fx.make();
    fx.f.service.clearRequests();
    setScript(first, u" Act one "_s);
    runDetached(first.parse());
    QVERIFY(fx.f.service.waitForRequests(1));
    fx.state.reset();

    // Opened again from the file, so the second state sees what was written to disk and nothing
    // kept in memory.
    fx.preferences = Preferences::open(fx.preferences->filePath());
    fx.answers.insert(u"start"_s, FakeResponse::json(answer("running")));
    fx.f.service.clearRequests();
    TavviImportPageState &second = fx.make();
    QVERIFY(second.isReview());
    QVERIFY(second.pending() && !second.pending()->contains("confirmed"));
    QCOMPARE(second.text(u"script"_s)->toPlainText(), u" Act one "_s);
    // The restored request waits for the user. An unconfirmed record brings back the review and
    // the text, but it sends nothing by itself, not even the query for the latest import.
    QCOMPARE(fx.f.service.requestCount(), 0);
    awaitTask(second.parse());
    // The same bytes as the first attempt. With the same request id the service can tell a repeat
    // from a second import.
    QCOMPARE(fx.bodies(), QList<QByteArray>{kJobs.toUtf8() + ' ' + kStartBody});
}

void TestTavviImportState::refusedStoredRecords_data()
{
    // Three ways a record can be unfit: it belongs to another project, it is cut off in the
    // middle, or its request id is a number where text is needed.
    QTest::addColumn<QString>("record");
    QTest::newRow("another project")
        << uR"({"projectId":"p2","requestId":"r1","model":"m","background":true})"_s;
    QTest::newRow("no JSON") << u"{"_s;
    QTest::newRow("request id not text")
        << uR"({"projectId":"p1","requestId":3,"model":"m","background":true})"_s;
}

void TestTavviImportState::refusedStoredRecords()
{
    QFETCH(QString, record);
    ImportFixture fx;
    fx.preferences->setString(kKey, record);
    TavviImportPageState &state = fx.make();
    QCOMPARE(state.error(), std::optional<QString>(u"Invalid pending import."_s));
    QVERIFY(!state.isReview());
    // A refused record is reported but left exactly as it was, and no request goes out on the
    // strength of it.
    QCOMPARE(stored(fx), record);
    QCOMPARE(fx.f.service.requestCount(), 0);
}

void TestTavviImportState::sections_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    const QString blanks = u" \n\t\u3000"_s;
    QTest::newRow("script at its limit") << u"script"_s << QString(1'000'000, u'a') << true;
    QTest::newRow("script one over") << u"script"_s << QString(1'000'001, u'a') << false;
    // The blanks count for a script: 1 + 999,999 + 1 makes 1,000,001, one over the limit.
    QTest::newRow("script blanks count")
        << u"script"_s << (u' ' + QString(999'999, u'a') + u' ') << false;
    // The other categories are measured without the blanks around them. Four on each side make
    // 40,008 characters, but the trimmed text has 40,000 and just fits.
    QTest::newRow("role at its limit, blanks around")
        << u"role"_s << (blanks + QString(40'000, u'r') + blanks) << true;
    QTest::newRow("role one over") << u"role"_s << QString(40'001, u'r') << false;
    // A NUL and the marker in the next row are refused whatever the length of the text.
    QTest::newRow("a NUL") << u"scene"_s << (u"night"_s + QChar(u'\0')) << false;
    QTest::newRow("the marker in prop")
        << u"prop"_s << u"lamp <<<SCRIPT TEXT BLOCK CONTENT>>>"_s << false;
    QTest::newRow("five blanks") << u"creature"_s << blanks << false;
}

void TestTavviImportState::sections()
{
    QFETCH(QString, category);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    ImportFixture fx;
    TavviImportPageState &state = fx.make();
    // Drops the query that make() sent, so that a count of zero below means parse() sent nothing.
    fx.f.service.clearRequests();
    state.text(category)->setPlainText(text);
    awaitTask(state.parse());
    if (valid) {
        QCOMPARE(state.error(), std::nullopt);
        const Json body = fx.f.service.lastRequest().json();
        // A script is sent as typed, while the other categories are sent trimmed, so the expected
        // size depends on the category.
        QCOMPARE(body["sections"][category.toStdString()].get<QString>().size(),
                 category == u"script" ? text.size() : tavviTrimmed(text).size());
    } else {
        QCOMPARE(state.error(),
                 std::optional<QString>(tavviFixedText(TavviFixedTexts::kInvalidImportSections)));
        // The sections are checked before anything is stored or sent, so a refused text leaves no
        // pending record behind.
        QCOMPARE(fx.f.service.requestCount(), 0);
        QCOMPARE(stored(fx), u"(none)"_s);
    }
}

// The job can be finished by the time the start is answered. The result is then applied at once,
// without a poll, the page asks to close, and the pending record is removed.
void TestTavviImportState::completedStartIsAppliedAndCloses()
{
    ImportFixture fx;
    fx.answers.insert(u"start"_s, FakeResponse::json(answer("completed")));
    TavviImportPageState &state = fx.make();
    setScript(state, u"Act one"_s);
    awaitTask(state.parse());
    QCOMPARE(fx.applied.size(), 1);
    QCOMPARE(fx.applied[0]["result"], answer("completed")["result"]);
    QVERIFY(!fx.applied[0].contains("sections")); // a confirmed record holds none
    QCOMPARE(fx.closed->size(), 1);
    QCOMPARE(stored(fx), u"(none)"_s);
}

void TestTavviImportState::failedApplyKeepsTheResult()
{
    ImportFixture fx;
    fx.answers.insert(u"start"_s, FakeResponse::json(answer("needs_attention")));
    fx.applyFails = true;
    TavviImportPageState &state = fx.make();
    setScript(state, u"Act one"_s);
    awaitTask(state.parse());
    // A job that needs attention is not applied by itself; it waits for the user to call save().
    QVERIFY(fx.applied.isEmpty());
    const QString record = stored(fx);
    awaitTask(state.save());
    QCOMPARE(fx.applied.size(), 1);
    QCOMPARE(state.error(), std::optional<QString>(u"Project scope changed."_s));
    // The error thrown by onApply becomes the message shown, while result and record stay and the
    // page does not close. Saving can be tried again without another parse.
    QVERIFY(state.result() && state.pending());
    QCOMPARE(stored(fx), record);
    QCOMPARE(fx.closed->size(), 0);
}

void TestTavviImportState::cancelWhileSending_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("cancelSent");
    // The status is the one the start is answered with. A cancel makes sense for a job that still
    // runs; a job that has already ended gets none.
    QTest::newRow("running job") << QByteArray("running") << true;
    QTest::newRow("finished job") << QByteArray("needs_attention") << false;
}

void TestTavviImportState::cancelWhileSending()
{
    QFETCH(QByteArray, status);
    QFETCH(bool, cancelSent);
    ImportFixture fx;
    fx.answers.insert(u"start"_s,
                      FakeResponse::json(answer(status.constData(), "from-answer")).withDelay(300));
    fx.answers.insert(u"cancel"_s, FakeResponse::json(answer("cancelling", "from-answer")));
    TavviImportPageState &state = fx.make();
    fx.f.service.clearRequests();
    setScript(state, u"Act one"_s);
    runDetached(state.parse());
    QVERIFY(state.isSubmitting());
    // Returns while the start is still unanswered: the wish to cancel is noted, and the request
    // follows once the answer has come.
    awaitTask(state.cancelJob());
    QVERIFY(state.isCancelling());
    QTRY_VERIFY(!state.isSubmitting());
    const QList<RecordedRequest> requests = fx.f.service.requests();
    QCOMPARE(requests.size(), cancelSent ? 2 : 1);
    // The cancel names the id from the answer and not the one the state sent, so it could not have
    // left before the answer was known.
    if (cancelSent)
        QCOMPARE(requests[1].body,
                 QByteArray(R"({"action":"cancel","projectId":"p1","requestId":"from-answer"})"));
    // isCancelling() covers the wish and its request, not the job's own state. It is off again
    // here although the job itself still reports "cancelling".
    QCOMPARE(state.job()->value("status", ""), cancelSent ? "cancelling" : status.toStdString());
    QVERIFY(!state.isCancelling());
}

void TestTavviImportState::jobRequestBodies_data()
{
    // An empty action and a batch of -1 stand for an argument left out. With neither given the
    // call asks for the status; a batch without an action becomes a retry of that batch.
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("batch");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("status") << QString() << qint64(-1)
                            << QByteArray(
                                   R"({"action":"status","projectId":"p1","requestId":"r1"})");
    QTest::newRow("cancel") << u"cancel"_s << qint64(-1)
                            << QByteArray(
                                   R"({"action":"cancel","projectId":"p1","requestId":"r1"})");
    QTest::newRow("resume") << u"resume"_s << qint64(-1)
                            << QByteArray(
                                   R"({"action":"resume","projectId":"p1","requestId":"r1"})");
    QTest::newRow("retry")
        << QString() << qint64(2)
        << QByteArray(R"({"action":"retry","projectId":"p1","requestId":"r1","batch":2})");
}

void TestTavviImportState::jobRequestBodies()
{
    QFETCH(QString, action);
    QFETCH(qint64, batch);
    QFETCH(QByteArray, body);
    ImportFixture fx;
    fx.preferences->setString(kKey, QString::fromUtf8(kConfirmed));
    TavviImportPageState &state = fx.make();
    awaitTask(state.checkProgress(action.isEmpty() ? std::nullopt : std::optional(action),
                                  batch < 0 ? std::nullopt : std::optional(batch)));
    // One body in the list shows that restoring the confirmed record sent nothing: its first query
    // sits on the clock, which has not moved.
    QCOMPARE(fx.bodies(), QList<QByteArray>{kJobs.toUtf8() + ' ' + body});
    QCOMPARE(fx.clock.pendingTimers(), 1); // the zero-delay query was cancelled by this one
}

// A status the state does not know counts as ended: it is not polled further, and its result is
// kept but not applied. An endless poll on an unexpected word is avoided that way.
void TestTavviImportState::unknownStatusStopsThePoll()
{
    ImportFixture fx;
    fx.answers.insert(u"status"_s, FakeResponse::json(answer("paused_by_admin")));
    fx.preferences->setString(kKey, QString::fromUtf8(kConfirmed));
    TavviImportPageState &state = fx.make();
    fx.clock.advance(0ms);
    QTRY_VERIFY(state.job() && !state.isBusy());
    QVERIFY(!state.isRunning());
    QVERIFY(!state.isPollScheduled());
    QVERIFY(state.result());
    QVERIFY(fx.applied.isEmpty());
}

void TestTavviImportState::latestImport_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("dismissed");
    QTest::addColumn<bool>("review");
    QTest::addColumn<int>("applied");
    // The project document already names request r1 at revision 2, the same pair the test puts
    // into the latest answer, so that import has been saved before and is not offered again.
    const QByteArray saved =
        R"({"webDetails":{"lastImport":{"requestId":"r1","importRevision":2}}})";
    QTest::newRow("needs attention: review")
        << QByteArray("needs_attention") << QByteArray("{}") << QString() << true << 0;
    QTest::newRow("completed: saved at once")
        << QByteArray("completed") << QByteArray("{}") << QString() << true << 1;
    QTest::newRow("discarded") << QByteArray("needs_attention") << QByteArray("{}") << u"r1"_s
                               << false << 0;
    QTest::newRow("already saved") << QByteArray("completed") << saved << QString() << false << 0;
    // An empty status stands for a service that fails. The query was not asked for by the user, so
    // its failure shows no error.
    QTest::newRow("service failure, dropped")
        << QByteArray() << QByteArray("{}") << QString() << false << 0;
}

void TestTavviImportState::latestImport()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, document);
    QFETCH(QString, dismissed);
    QFETCH(bool, review);
    QFETCH(int, applied);
    ImportFixture fx;
    fx.document = j(document);
    Json latest = answer(status.isEmpty() ? "completed" : status.constData());
    latest["importRevision"] = 2;
    fx.answers.insert(u"status"_s,
                      status.isEmpty() ? FakeResponse::error(500, u"boom"_s, u"down"_s)
                                       : FakeResponse::json(latest));
    // The id of a discarded import is kept under a key of its own. When the latest import has that
    // id, it is left alone.
    if (!dismissed.isEmpty())
        fx.preferences->setString(kKey + u":dismissed"_s, dismissed);
    TavviImportPageState &state = fx.make();
    // The store is empty, so the query names the project and no request id.
    QCOMPARE(fx.f.service.lastRequest().body,
             QByteArray(R"({"action":"status","projectId":"p1"})"));
    QCOMPARE(state.isReview(), review);
    QCOMPARE(fx.applied.size(), applied);
    // A result applied during the restore also closes the page, so both counts agree in each row.
    QCOMPARE(fx.closed->size(), applied);
    QCOMPARE(state.error(), std::nullopt);
}

// Polls follow 4,000 ms after the last one has been dealt with. At 3,999 ms the count must be
// unchanged, and one more millisecond sends the next request. The first goes out at zero delay,
// three more follow, and the fourth brings the completed job.
void TestTavviImportState::pollCadence()
{
    ImportFixture fx;
    fx.preferences->setString(kKey, QString::fromUtf8(kConfirmed));
    TavviImportPageState &state = fx.make();
    QCOMPARE(fx.f.service.requestCount(), 0); // queued on the clock, not run inline
    fx.clock.advance(0ms);
    QVERIFY(fx.f.service.waitForRequests(1));
    QTRY_VERIFY(!state.isBusy());
    for (int poll = 2; poll <= 4; ++poll) {
        fx.clock.advance(3999ms);
        QCOMPARE(fx.f.service.requestCount(), poll - 1);
        if (poll == 4)
            fx.answers.insert(u"status"_s, FakeResponse::json(answer("completed")));
        fx.clock.advance(1ms);
        QVERIFY(fx.f.service.waitForRequests(poll));
        // The next timer is set after the answer has been handled. Advancing the clock earlier
        // would move time before there is a timer to run.
        QTRY_VERIFY(!state.isBusy());
    }
    QTRY_COMPARE(fx.applied.size(), 1);
    // Twenty seconds would be room for five more polls, but a completed job leaves no timer
    // behind.
    fx.clock.advance(20s);
    QCOMPARE(fx.f.service.requestCount(), 4);
    QCOMPARE(fx.clock.pendingTimers(), 0);
}

void TestTavviImportState::manualRefreshLeavesOneTimer()
{
    ImportFixture fx;
    fx.preferences->setString(kKey, QString::fromUtf8(kConfirmed));
    TavviImportPageState &state = fx.make();
    fx.clock.advance(0ms);
    QTRY_VERIFY(state.job() && !state.isBusy());
    QCOMPARE(fx.clock.pendingTimers(), 1);
    // Halfway through the wait the user refreshes. The poll due at 4 s is replaced by one due at 6
    // s, so moving on to 4 s sends nothing and the count stays at two. Two timers side by side
    // would double the polling from then on.
    fx.clock.advance(2s);
    awaitTask(state.checkProgress());
    QCOMPARE(fx.clock.pendingTimers(), 1);
    fx.clock.advance(2s); // the first poll was cancelled by the refresh
    QCOMPARE(fx.f.service.requestCount(), 2);
}

void TestTavviImportState::failedStatusStopsThePoll()
{
    ImportFixture fx;
    fx.answers.insert(u"status"_s, FakeResponse::error(503, u"busy"_s, u"Try later"_s));
    fx.preferences->setString(kKey, QString::fromUtf8(kConfirmed));
    TavviImportPageState &state = fx.make();
    fx.clock.advance(0ms);
    QTRY_VERIFY(state.error() && !state.isBusy());
    QCOMPARE(fx.clock.pendingTimers(), 0);
    // A minute would hold many polls, but after a failed check the state waits for the user to ask
    // again.
    fx.clock.advance(60s);
    QCOMPARE(fx.f.service.requestCount(), 1);
    // Without a prepared answer the route reports a running job again, so the refresh clears the
    // error and polling picks up with one timer.
    fx.answers.remove(u"status"_s);
    awaitTask(state.checkProgress()); // "Refresh progress"
    QCOMPARE(fx.f.service.requestCount(), 2);
    QCOMPARE(state.error(), std::nullopt);
    QCOMPARE(fx.clock.pendingTimers(), 1);
}

void TestTavviImportState::switchStopsPollingAndApplying()
{
    {
        // The account changes while the job runs: its next check is never sent.
        ImportFixture fx;
        fx.answers.insert(u"start"_s, FakeResponse::json(answer("running")));
        TavviImportPageState &state = fx.make();
        setScript(state, u"Act one"_s);
        awaitTask(state.parse());
        const qsizetype sent = fx.f.service.requestCount();
        QVERIFY(sent > 0);
        // Were the next check sent after all, this answer would bring a completed job and fill
        // applied, so the test would notice.
        fx.answers.insert(u"status"_s, FakeResponse::json(answer("completed")));
        fx.canAuthor = false;
        // Past the 4 s at which the next check is due, so the queued timer does run, finds that
        // authoring is no longer allowed, and sends nothing.
        fx.clock.advance(10s);
        ManualClock::settle();
        QCOMPARE(fx.f.service.requestCount(), sent);
        QVERIFY(fx.applied.isEmpty());
    }
    {
        // It changes while the start is on its way: the finished result is not applied.
        ImportFixture fx;
        fx.answers.insert(u"start"_s, FakeResponse::json(answer("completed")).withDelay(300));
        TavviImportPageState &state = fx.make();
        fx.f.service.clearRequests();
        setScript(state, u"Act one"_s);
        runDetached(state.parse());
        QVERIFY(fx.f.service.waitForRequests(1));
        // Changed after the service has the request and before the delayed answer arrives. The
        // right to author is therefore asked again after the answer, not just before sending.
        fx.canAuthor = false;
        QTRY_VERIFY(!state.isBusy());
        QVERIFY(fx.applied.isEmpty());
        QCOMPARE(fx.closed->size(), 0);
    }
}

// Tries the ways a request could leave, one after another: the restore with its queued check, a
// new parse, a refresh and a cancel. None may reach the service, and none may leave the state
// busy.
void TestTavviImportState::nothingSentWithoutAuthoring()
{
    ImportFixture fx;
    fx.preferences->setString(kKey, QString::fromUtf8(kConfirmed));
    fx.canAuthor = false;
    TavviImportPageState &state = fx.make();
    fx.clock.advance(10s);
    setScript(state, u"Act one"_s);
    awaitTask(state.parse());
    awaitTask(state.checkProgress());
    awaitTask(state.cancelJob());
    QCOMPARE(fx.f.service.requestCount(), 0);
    QVERIFY(!state.isBusy());
}

void TestTavviImportState::failingStore_data()
{
    QTest::addColumn<bool>("synchronous");
    QTest::newRow("request record: sent anyway") << false;
    QTest::newRow("synchronous record: its answer is not applied") << true;
}

// Makes the preferences file impossible to extend and looks at both kinds of request. A start goes
// out even though its record cannot be written. A synchronous answer that cannot be stored is not
// applied, and the earlier record stays in place.
void TestTavviImportState::failingStore()
{
    QFETCH(bool, synchronous);
    const FixedSources sources;
    ImportFixture fx;
    const QString record =
        uR"({"projectId":"p1","version":7,"requestId":"s1","model":"dev-chat","sections":{"script":"x"}})"_s;
    if (synchronous)
        fx.preferences->setString(kKey, record);
    fx.f.service.route(
        "POST",
        kSync,
        FakeResponse::json(j(R"({"requestId":"s1","projectVersion":7,"result":{}})")));
    // An answer without a job keeps the stored value as it was written.
    fx.answers.insert(u"start"_s, FakeResponse::json(j(R"({"requestId":"x"})")));
    TavviImportPageState &state = fx.make();
    fx.f.service.clearRequests();
    setScript(state, u"Act one"_s);
    // Taken just before the parse, to size the limit and to show later that the failed write did
    // not damage the file.
    const QByteArray before = fx.readFile();
    {
        // Leaves eight bytes of room, too few for a new record, so writing it fails. The limit is
        // confined to this block because the checks below read and compare the file afterwards.
        const FileSizeLimit full(before.size() + 8);
        awaitTask(state.parse());
    }
    QCOMPARE(fx.f.service.requestCount(), 1);
    // The file may not exist yet when nothing was stored, and an empty text is no JSON, so it
    // counts as an empty object.
    const auto content = [](const QByteArray &file) {
        return file.isEmpty() ? Json::object() : j(file);
    };
    QCOMPARE(content(fx.readFile()), content(before));
    QVERIFY(fx.applied.isEmpty());
    if (synchronous) {
        QCOMPARE(state.error(), std::optional<QString>(u"Cannot persist import request."_s));
        QCOMPARE(stored(fx), record);
    } else {
        QCOMPARE(state.error(), std::optional<QString>(u"Invalid import response."_s));
        QCOMPARE(stored(fx), u"(none)"_s);
    }
}

void TestTavviImportState::discardDismissesAConfirmedImport()
{
    ImportFixture fx;
    fx.answers.insert(u"status"_s, FakeResponse::json(answer("needs_attention")));
    TavviImportPageState &state = fx.make();
    // The store is empty, so this import comes from the query for the latest one, which the
    // prepared "status" answer serves.
    QVERIFY(state.isReview());
    state.text(u"role"_s)->setPlainText(u"Mei"_s);
    fx.f.service.clearRequests();
    awaitTask(state.discard());
    QCOMPARE(fx.confirmations, 1);
    // Discarding is a local matter: the user is asked once, and the service hears nothing of it.
    QCOMPARE(fx.f.service.requestCount(), 0);
    QCOMPARE(stored(fx), u"(none)"_s);
    // Read from the disk, because the mark has to outlast a restart. Without it the service would
    // offer r1 again the next time the page opens.
    QCOMPARE(j(fx.readFile())[(kKey + u":dismissed"_s).toStdString()], Json("r1"));
    QVERIFY(!state.isReview() && !state.pending() && !state.result() && !state.job());
    // Discarding drops the import and not what the user has typed.
    QCOMPARE(state.text(u"role"_s)->toPlainText(), u"Mei"_s);

    fx.state.reset();
    // The service still reports r1 as the latest import, but the stored mark keeps the second
    // state out of the review.
    TavviImportPageState &again = fx.make();
    QVERIFY(!again.isReview());
}

QTEST_MAIN(TestTavviImportState)
#include "tst_tavvi_import_state.moc"
