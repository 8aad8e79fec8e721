/*
 * Runs the Tavvi service against the development service's fixtures, to prove that their scripted
 * answers form a consistent studio. Each test gets a new fake server, so versions, jobs and
 * one-time failures start over. Most tests load the lantern project, change it or submit work on
 * it, and read it back. Generation jobs move on when the job list is read and imports when their
 * status is asked for, so the number of reads in a test is part of what it checks. Expected values
 * come from the fixture files and must be changed together with them.
 */
#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/shared/tavvi/tavvi_book.h"
#include "features/studio/shared/tavvi/tavvi_import.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"

#include "support/api_failure_of.h"
#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

const QString kLantern = u"dev-tavvi-lantern"_s;
// The id of the lantern's current episode version. submit() puts it in place of $V in the request
// bodies.
const QByteArray kLanternVersion = "00000000-0000-4000-8000-000000000001";

// The duration ffprobe reads from a media file, in seconds; 0 when it reads none.
double probedSeconds(const QString &path)
{
    // Without ffprobe on the search path the answer is 0, and a caller that expects a length
    // fails.
    const QString ffprobe = QStandardPaths::findExecutable(u"ffprobe"_s);
    if (ffprobe.isEmpty())
        return 0;
    QProcess probe;
    // These options leave nothing but the bare number on standard output, so the trimmed text
    // converts directly; text that is no number converts to 0.
    probe.start(ffprobe,
                {u"-v"_s,
                 u"error"_s,
                 u"-show_entries"_s,
                 u"format=duration"_s,
                 u"-of"_s,
                 u"default=noprint_wrappers=1:nokey=1"_s,
                 path});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        return 0;
    return probe.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

// The development service's short-drama studio, read by the Tavvi service as the pages would.
class TestTavviDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void sessionsPerOrganisation();
    void projectPagesAndCreation();
    void fixtureProjectSavesWithItsVersion();
    void serverChangeMergesAndAConflictIsReported();
    void olderServerRefusesEpisodeStyles();
    void submittedJobFinishesOverPolls();
    void thumbnailIsAPng();
    void assistantStreamsItsAnswer_data();
    void assistantStreamsItsAnswer();
    void importJobRunsToItsEnd_data();
    void importJobRunsToItsEnd();
    void lanternHoldsAnImportNeedingAttention();
    void extractedTextParsesAsABook();
    void projectsListExtras();
    void batchOfShotsFinishesWithMedia_data();
    void batchOfShotsFinishesWithMedia();
    void courseFollowsTheModel_data();
    void courseFollowsTheModel();
    void fourthActiveJobIsRefused();
    void libraryImagesResolve();
    void costumeImagesRecordTheSavedCostume_data();
    void costumeImagesRecordTheSavedCostume();
    void adoptedLookBecomesTheReference();
    void speechModelsWithAndWithoutVoices();

private:
    // The statuses of the jobs after one poll, by id.
    QHash<QString, TavviJob> poll();
    // Submits a body against the lantern as it is stored now, with $V replaced by the current
    // version id.
    TavviJob submit(const QByteArray &body);
    std::unique_ptr<TavviServiceFixture> m_fixture;
};

// Qt Test runs this before every test function and every data row, so no row sees the jobs or
// saves of another. If the fixtures do not load, the test function is not run.
void TestTavviDevService::init()
{
    m_fixture = std::make_unique<TavviServiceFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

// Access depends on the organisation: org-a may write, while the other two get read-only sessions.
void TestTavviDevService::sessionsPerOrganisation()
{
    const TavviSession own = awaitTask(m_fixture->tavvi->session(u"org-a"_s));
    QCOMPARE(own.orgId, u"org-a"_s);
    QVERIFY(!own.readOnly);
    QCOMPARE(own.modelsOf(u"video"_s).constFirst().videoResolutions,
             (QStringList{u"720p"_s, u"1080p"_s}));
    QCOMPARE(text(own.credits["perUsd"]), QByteArray("100"));
    QVERIFY(awaitTask(m_fixture->tavvi->session(u"dev-readonly-org"_s)).readOnly);
    QVERIFY(awaitTask(m_fixture->tavvi->session(u"org-harbor-studio"_s)).readOnly);
}

// The first page names 20 as the next offset and the second names none, which is how the last page
// is known. A created project is then expected at the head of the first page.
void TestTavviDevService::projectPagesAndCreation()
{
    const TavviProjectPage first = awaitTask(m_fixture->tavvi->projects(u"org-a"_s, 0));
    QCOMPARE(first.projects.constFirst().id, kLantern);
    QCOMPARE(first.nextOffset, std::optional<qint64>(20));
    const TavviProjectPage second = awaitTask(m_fixture->tavvi->projects(u"org-a"_s, 20));
    QVERIFY(!second.projects.isEmpty());
    QCOMPARE(second.nextOffset, std::nullopt);
    const TavviProject created = awaitTask(m_fixture->tavvi->create(
        u"org-a"_s,
        j(R"({"title":"New","script":"","style":"noir","ratio":"9:16","stage":0,"shots":[],"characters":[],"scenes":[]})")));
    QCOMPARE(created.title(), u"New"_s);
    QCOMPARE(awaitTask(m_fixture->tavvi->projects(u"org-a"_s, 0)).projects.constFirst().id,
             created.id);
}

void TestTavviDevService::fixtureProjectSavesWithItsVersion()
{
    const TavviProject loaded = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    QCOMPARE(tavviVersions(loaded.document).size(), size_t(2));
    // draft() gives the editable form; the loaded project is passed to save() beside it as the
    // base the edit started from.
    Json draft = loaded.draft();
    draft["title"] = "Renamed";
    const TavviProject saved = awaitTask(m_fixture->tavvi->save(u"org-a"_s, loaded, draft));
    QCOMPARE(saved.version, loaded.version + 1);
    QCOMPARE(saved.title(), u"Renamed"_s);
}

// Makes the server's copy move on behind the client's back, twice. The first time the edit touches
// only the title and can be merged; the second time both sides changed the same episode.
void TestTavviDevService::serverChangeMergesAndAConflictIsReported()
{
    const TavviProject loaded = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    // The client posts to a path, so the host is cut off the full address. Each post makes the
    // server change episode 2 and raise the project's version.
    const QString touch =
        m_fixture->service.url(u"/api/studio/tavvi/dev/projects/"_s + kLantern + u"/touch"_s)
            .path();
    awaitTask(m_fixture->client->post(touch));

    Json draft = loaded.draft();
    draft["title"] = "Merged";
    const TavviProject merged = awaitTask(m_fixture->tavvi->save(u"org-a"_s, loaded, draft));
    // One step for the server's own change and one for the merged save: from version n, the touch
    // makes n + 1 and the save n + 2.
    QCOMPARE(merged.version, loaded.version + 2);
    QCOMPARE(merged.title(), u"Merged"_s);
    // The server's new shot in episode 2 survives the merge.
    QCOMPARE(merged.document["episodes"][1]["shots"].size(), size_t(3));

    awaitTask(m_fixture->client->post(touch));
    Json clash = merged.draft();
    // Emptying the shots of episode 2 collides with the change the server has just made to them,
    // so neither side can be kept without losing the other.
    clash["episodes"][1]["shots"] = Json::array();
    clash["episodes"][1]["script"] = "Rewritten";
    QCOMPARE(TavviServiceFixture::failureOf(m_fixture->tavvi->save(u"org-a"_s, merged, clash)),
             u"project_save_conflict"_s);
}

// This project behaves like a server that does not store a style per episode. Episodes that share
// one style are saved, though the style is missing from the answer; an episode with a style of its
// own is refused, so that the choice is not lost silently.
void TestTavviDevService::olderServerRefusesEpisodeStyles()
{
    const TavviProject loaded =
        awaitTask(m_fixture->tavvi->project(u"org-a"_s, u"dev-tavvi-styles"_s));
    Json draft = loaded.draft();
    draft["episodeNumber"] = 1;
    draft["episodes"] = j(
        R"([{"number":1,"title":"One","style":"noir"},{"number":2,"title":"Two","style":"noir"}])");
    const TavviProject saved = awaitTask(m_fixture->tavvi->save(u"org-a"_s, loaded, draft));
    QVERIFY(!saved.document["episodes"][1].contains("style"));

    // Starts from the saved copy, so that the failure can only come from the style and not from an
    // outdated version.
    Json own = saved.draft();
    own["episodes"][1]["style"] = "ink-wash";
    QCOMPARE(TavviServiceFixture::failureOf(m_fixture->tavvi->save(u"org-a"_s, saved, own)),
             u"episode_style_server_upgrade_required"_s);
}

void TestTavviDevService::submittedJobFinishesOverPolls()
{
    const TavviProject loaded = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    const Json body = j(R"({"kind":"image","shotId":1,"episodeNumber":1})");
    const TavviJob job = awaitTask(m_fixture->tavvi->submit(u"org-a"_s, loaded, body));
    QCOMPARE(job.status, u"queued"_s);
    QStringList statuses;
    // On the first round the list is empty, and value(-1) gives an empty string instead of
    // failing, so polling begins. It stops at succeeded or after five polls.
    for (int poll = 0; poll < 5 && statuses.value(statuses.size() - 1) != u"succeeded"_s; ++poll) {
        for (const TavviJob &listed : awaitTask(m_fixture->tavvi->jobs(u"org-a"_s, kLantern))) {
            if (listed.id == job.id)
                statuses.append(listed.status);
        }
    }
    QCOMPARE(statuses.constLast(), u"succeeded"_s);
    // The job must be seen running before it ends, as a page would show it.
    QVERIFY(statuses.contains(u"running"_s));
}

void TestTavviDevService::thumbnailIsAPng()
{
    const QByteArray bytes =
        awaitTask(m_fixture->tavvi->thumbnail(u"org-a"_s, kLantern, u"dev-job-image-1"_s));
    // Naming the format makes the decoder accept PNG data only; anything else gives a null image.
    QVERIFY(!QImage::fromData(bytes, "PNG").isNull());
}

// Each row gives a message, the kinds of event expected in order, and the beginning of the answer.
// The messages starting with "dev:" ask for a broken or empty stream.
void TestTavviDevService::assistantStreamsItsAnswer_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("answer");
    // A message in the form with context attached: the request, a rule, then the project, the
    // target, the material and the script. The target's kind, filled in for %1, decides the
    // answer, and the line "Old text" is the script that the book row expects back at the start of
    // its answer.
    const QString target = u"Polish\n\n---\n短剧项目：T\n目标：{\"kind\":\"%1\"}\n素材资料：{}"
                           "\n剧本：\nOld text\n请只提供创作建议或剧本文本，不执行项目外部操作。"_s;
    QTest::newRow("episode") << u"Write"_s << QStringList{u"progress"_s, u"delta"_s, u"done"_s}
                             << u"Dusk. Mei reaches the dock"_s;
    QTest::newRow("asset") << target.arg(u"asset"_s)
                           << QStringList{u"progress"_s, u"delta"_s, u"done"_s}
                           << u"A young traveller in a red scarf"_s;
    QTest::newRow("book keeps the script")
        << target.arg(u"book"_s) << QStringList{u"progress"_s, u"delta"_s, u"done"_s}
        << u"Old text\nMei looks back"_s;
    // The stream ends without a done event, and the text received until then must still be there.
    QTest::newRow("cut before done")
        << u"dev:cut"_s << QStringList{u"progress"_s, u"delta"_s} << u"Half an answer"_s;
    QTest::newRow("error") << u"dev:error"_s << QStringList{u"error"_s} << QString();
    QTest::newRow("empty done") << u"dev:empty"_s << QStringList{u"done"_s} << QString();
}

void TestTavviDevService::assistantStreamsItsAnswer()
{
    QFETCH(QString, content);
    QFETCH(QStringList, events);
    QFETCH(QString, answer);
    TavviAuthoringService authoring = m_fixture->tavvi->authoring();
    Json body = j(R"({"session_id":"dev-tavvi-assistant","model":"dev-chat"})");
    body["content"] = content;
    QCoro::AsyncGenerator<Json> stream = authoring.chat(u"org-a"_s, body, {});
    // Takes the generator by value, so the coroutine owns the stream for as long as it reads. The
    // lambda captures nothing, which leaves nothing that could go out of scope while it is
    // suspended.
    const auto read = [](QCoro::AsyncGenerator<Json> stream) -> QCoro::Task<QStringList> {
        QStringList seen;
        QString answer;
        QCORO_FOREACH(const Json &event, stream)
        {
            // Repeated events in a row are noted once: progress, delta, delta, done becomes
            // progress, delta, done. The expected lists therefore do not depend on how the text is
            // cut into pieces.
            if (seen.isEmpty() || seen.constLast() != event["event"].get<QString>())
                seen.append(event["event"].get<QString>());
            if (event["event"] == "delta")
                answer += event["content"].get<QString>();
            // The whole message is what the deltas made.
            if (event["event"] == "done" && event["message"]["content"].get<QString>() != answer)
                seen.append(u"mismatched done"_s);
        }
        // The joined text travels as the last entry of the list, and the caller takes it off again
        // before comparing the events.
        seen.append(answer);
        co_return seen;
    };
    QStringList seen = awaitTask(read(std::move(stream)));
    const QString streamed = seen.takeLast();
    QCOMPARE(seen, events);
    // Only the beginning is compared, so the fixture may stream a longer answer than the row
    // spells out.
    QVERIFY2(streamed.startsWith(answer), qPrintable(streamed));
    const Json history = awaitTask(authoring.chatHistory(u"org-a"_s, u"dev-tavvi-assistant"_s));
    // Two messages are expected in the history for every row, including those whose stream broke
    // off or failed.
    QCOMPARE(history.size(), size_t(2));
}

// The statuses column also sets how many polls are made. In the first two rows each entry is one
// poll, so the job ends on the seventh. With an action, the first entry is the answer to the
// action itself: "cancelled" needs one poll after it, and the resumed job four.
void TestTavviDevService::importJobRunsToItsEnd_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QByteArray>("batchStates");
    QTest::newRow("completes") << QByteArray("dev-chat") << QByteArray()
                               << QStringList{u"running"_s,
                                              u"running"_s,
                                              u"running"_s,
                                              u"running"_s,
                                              u"running"_s,
                                              u"running"_s,
                                              u"completed"_s}
                               << QByteArray("completed completed completed completed completed");
    QTest::newRow("needs attention")
        << QByteArray("dev-chat-attention") << QByteArray()
        << QStringList{u"running"_s,
                       u"running"_s,
                       u"running"_s,
                       u"running"_s,
                       u"running"_s,
                       u"running"_s,
                       u"needs_attention"_s}
        << QByteArray("completed failed uncertain completed completed");
    QTest::newRow("cancelled") << QByteArray("dev-chat") << QByteArray("cancel")
                               << QStringList{u"cancelling"_s, u"cancelled"_s}
                               << QByteArray("cancelled cancelled cancelled cancelled cancelled");
    QTest::newRow("resumed after attention")
        << QByteArray("dev-chat-attention") << QByteArray("resume")
        << QStringList{u"running"_s, u"running"_s, u"running"_s, u"running"_s, u"completed"_s}
        << QByteArray("completed completed completed completed completed");
}

// Starts an import, optionally cancels or resumes it, and polls until as many statuses were seen
// as the row lists. A job that ends too early or too late shows up as a difference between the two
// lists.
void TestTavviDevService::importJobRunsToItsEnd()
{
    QFETCH(QByteArray, model);
    QFETCH(QByteArray, action);
    QFETCH(QStringList, statuses);
    QFETCH(QByteArray, batchStates);
    TavviAuthoringService authoring = m_fixture->tavvi->authoring();
    // The fixed request id ties every later call to the import started below.
    const auto send = [&authoring](const QByteArray &what) {
        return awaitTask(authoring.parseImport(
            u"org-a"_s,
            j(R"({"action":")" + what + R"(","projectId":"dev-tavvi-lantern","requestId":"q1"})")));
    };
    Json start = j(R"({"projectId":"dev-tavvi-lantern","version":3,"requestId":"q1","model":"",)"
                   R"("sections":{"script":"s"},"action":"start"})");
    start["model"] = model.toStdString();
    const Json started = awaitTask(authoring.parseImport(u"org-a"_s, start));
    QCOMPARE(text(started["job"]["status"]), QByteArray(R"("queued")"));
    // Sending the same start again must give the same answer, so that a client unsure whether its
    // request arrived can repeat it.
    QCOMPARE(text(awaitTask(authoring.parseImport(u"org-a"_s, start))), text(started));
    // Brings the job to needs_attention first, which takes seven polls as in the row of that name;
    // resuming continues from there.
    if (action == "resume") {
        for (int poll = 0; poll < 7; ++poll)
            send("status");
    }
    QStringList seen;
    // A null answer marks that no action was sent; in that case the first status comes from the
    // loop below.
    Json answer = action.isEmpty() ? Json() : send(action);
    if (!answer.is_null())
        seen.append(answer["job"]["status"].get<QString>());
    if (action == "resume")
        QVERIFY(answer["job"]["reconciling"].get<bool>());
    while (seen.size() < statuses.size()) {
        answer = send("status");
        seen.append(answer["job"]["status"].get<QString>());
    }
    QCOMPARE(seen, statuses);
    QByteArrayList states;
    for (const Json &batch : answer["job"]["batches"])
        states.append(batch["state"].get<std::string>().c_str());
    // The five batch states in order as one string, which shows at once which batch failed or
    // stayed uncertain.
    QCOMPARE(states.join(' '), batchStates);
    QVERIFY(answer["result"].is_object());
    QCOMPARE(text(answer["projectVersion"]), QByteArray("3"));
    // A cancelled import still has a result that can be used: three episodes, together with the
    // count of items and the list of relations that were left out.
    if (action == "cancel") {
        QCOMPARE(answer["result"]["episodes"].size(), size_t(3));
        QCOMPARE(text(answer["skippedItems"]), QByteArray("2"));
        QCOMPARE(answer["skippedRelations"].size(), size_t(1));
        QVERIFY(answer["importRevision"].is_number_integer());
    }

    // Asked without a request id, the service answers for the latest import, which is now q1 and
    // no longer the one the fixture came with.
    const Json latest = awaitTask(authoring.parseImport(
        u"org-a"_s, j(R"({"action":"status","projectId":"dev-tavvi-lantern"})")));
    QCOMPARE(text(latest["requestId"]), QByteArray(R"("q1")"));
    // An id the service does not know is answered with a running job, not with an error.
    const Json restarted = awaitTask(authoring.parseImport(
        u"org-a"_s,
        j(R"({"action":"status","projectId":"dev-tavvi-lantern","requestId":"lost"})")));
    QCOMPARE(text(restarted["job"]["status"]), QByteArray(R"("running")"));
}

// The project comes with an import that already needs attention, so a page can show that state
// without running one first.
void TestTavviDevService::lanternHoldsAnImportNeedingAttention()
{
    TavviAuthoringService authoring = m_fixture->tavvi->authoring();
    const Json latest = awaitTask(authoring.parseImport(
        u"org-a"_s, j(R"({"action":"status","projectId":"dev-tavvi-lantern"})")));
    QCOMPARE(text(latest["job"]["status"]), QByteArray(R"("needs_attention")"));
    const TavviProject project = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    // The import was made for the project's current version, which lets it be applied to the draft
    // just loaded. Applying it records the request id in the draft.
    QCOMPARE(latest["projectVersion"].get<qint64>(), project.version);
    const Json applied = tavviApplyImport(project.draft(), latest);
    QCOMPARE(text(applied["webDetails"]["lastImport"]["requestId"]),
             QByteArray(R"("dev-import-lantern-1")"));
    // A body with plain text and no action is answered at once: the result comes back in the same
    // reply, without polling.
    const Json sync = awaitTask(authoring.parseImport(u"org-a"_s, j(R"({"text":"..."})")));
    QCOMPARE(sync["result"]["assets"]["creature"].size(), size_t(1));
}

void TestTavviDevService::extractedTextParsesAsABook()
{
    const TavviExtractedText extracted = awaitTask(
        m_fixture->tavvi->authoring().extractText(u"org-a"_s, u"book.docx"_s, "bytes", {}));
    QCOMPARE(extracted.kind, std::optional<QString>(u"docx"_s));
    QCOMPARE(extracted.sections.size(), size_t(2));
    // The extracted text must be divided in a way the book parser understands: two sections
    // reported by the service, two found by the parser.
    QCOMPARE(tavviParseBook(extracted.text, 1).size(), size_t(2));
}

void TestTavviDevService::projectsListExtras()
{
    const TavviSession session = awaitTask(m_fixture->tavvi->session(u"org-a"_s));
    QStringList ids;
    // Each style needs an English label and a cover served by the fake service itself, so that
    // covers load without an outside host.
    for (const Json &style : session.visualStyles) {
        ids.append(QString::fromStdString(style.value("id", std::string())));
        QVERIFY(style["label"].contains("en"));
        QVERIFY(
            QString::fromStdString(style.value("coverUrl", std::string()))
                .startsWith(m_fixture->service.url(u"/api/studio/tavvi/dev/covers/").toString()));
    }
    QCOMPARE(ids, (QStringList{u"ink-wash"_s, u"noir"_s, u"paper-cut"_s}));
    const QList<TavviProject> first = awaitTask(m_fixture->tavvi->projects(u"org-a"_s, 0)).projects;
    // The extras follow the fixture files' projects, however many those are.
    qsizetype unstaged = 0;
    // The position is searched for, not fixed. If the project is missing the loop stops at the end
    // of the list, and the check below fails before at() could go out of range.
    while (unstaged < first.size() && first.at(unstaged).id != u"dev-tavvi-no-stage"_s)
        ++unstaged;
    QVERIFY(unstaged + 1 < first.size());
    QCOMPARE(first.at(unstaged).stage(), 0);
    QCOMPARE(first.at(unstaged + 1).id, u"dev-tavvi-stage-seven"_s);
    QCOMPARE(first.at(unstaged + 1).stage(), 4);
    // The failing organisation answers 500 once, then lists as any other.
    QVERIFY(!TavviServiceFixture::failureOf(m_fixture->tavvi->projects(u"org-harbor-studio"_s, 0))
                 .isEmpty());
    QVERIFY(!awaitTask(m_fixture->tavvi->projects(u"org-harbor-studio"_s, 0)).projects.isEmpty());
}

// Reads the job list once, which also moves the active jobs one step on: a submitted job is
// running in the first answer and has ended in the second. Calling this for another reason would
// change what the next call sees.
QHash<QString, TavviJob> TestTavviDevService::poll()
{
    QHash<QString, TavviJob> jobs;
    for (const TavviJob &job : awaitTask(m_fixture->tavvi->jobs(u"org-a"_s, kLantern)))
        jobs.insert(job.id, job);
    return jobs;
}

TavviJob TestTavviDevService::submit(const QByteArray &body)
{
    const TavviProject loaded = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    // replace() changes the array it is called on, hence the copy of the constant body.
    return awaitTask(m_fixture->tavvi->submit(
        u"org-a"_s, loaded, j(QByteArray(body).replace("$V", kLanternVersion))));
}

// Each row gives the request, the number of jobs it should make and the kind of file they yield.
// The three shot ids make three jobs from one request; speech makes a single one.
void TestTavviDevService::batchOfShotsFinishesWithMedia_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("media");
    QTest::newRow("shot images") << QByteArray(
                                        R"({"kind":"image","episodeNumber":1,"model":"dev-image",)"
                                        R"("episodeVersionId":"$V","shotIds":[1,2,4]})")
                                 << 3 << QByteArray("png");
    // The selection names the image that shot 2 is to be filmed from. The end of the test checks
    // that the video records exactly this source.
    QTest::newRow("shot videos")
        << QByteArray(R"({"kind":"video","episodeNumber":1,"model":"dev-video",)"
                      R"("episodeVersionId":"$V","mediaSelections":{"image:2":"dev-job-image-2"},)"
                      R"("shotIds":[1,2,4]})")
        << 3 << QByteArray("mp4");
    QTest::newRow("speech") << QByteArray(
                                   R"({"kind":"audio","episodeNumber":1,"model":"dev-voice",)"
                                   R"("episodeVersionId":"$V","audioText":"Wait for me!"})")
                            << 1 << QByteArray("mp3");
}

// Follows a request through its two polls, downloads each file, and checks that the finished jobs
// are recognised as belonging to the current draft.
void TestTavviDevService::batchOfShotsFinishesWithMedia()
{
    QFETCH(QByteArray, body);
    QFETCH(int, count);
    QFETCH(QByteArray, media);
    const TavviJob first = submit(body);
    QCOMPARE(first.status, u"queued"_s);
    QStringList ids;
    for (const TavviJob &job : poll()) {
        // Only the first job comes back from the submission. With a batch id, every job that
        // shares it belongs to the request; without one, only the job itself does.
        if (first.batchId ? job.batchId == first.batchId : job.id == first.id)
            ids.append(job.id);
        if (ids.contains(job.id))
            QCOMPARE(job.status, u"running"_s);
    }
    QCOMPARE(ids.size(), count);

    // The second poll ends the jobs. Every id noted in the first one must have succeeded, not just
    // the job that was returned.
    const QHash<QString, TavviJob> done = poll();
    QList<TavviJob> jobs;
    for (const QString &id : ids) {
        QCOMPARE(done.value(id).status, u"succeeded"_s);
        jobs.append(done.value(id));
    }
    // Loaded after the jobs have ended, so they are matched against the project as a page would
    // then read it.
    const Json draft = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern)).draft();
    const QList<TavviJob> all = awaitTask(m_fixture->tavvi->jobs(u"org-a"_s, kLantern));
    QTemporaryDir folder;
    for (const TavviJob &job : jobs) {
        const QString file = folder.filePath(job.id);
        awaitTask(m_fixture->tavvi->download(u"org-a"_s, kLantern, job.id, file, {}));
        if (media == "png") {
            QImageReader reader(file);
            QCOMPARE(reader.format(), QByteArray("png"));
            // 270 by 480 is the 9:16 portrait format the project is set to.
            QCOMPARE(reader.read().size(), QSize(270, 480));
        } else {
            // The length is read from the file itself, so an empty or broken video or sound file
            // gives 0 and fails. This needs ffprobe on the machine.
            QVERIFY2(probedSeconds(file) > 2.5, qPrintable(job.id));
        }
        QVERIFY(job.matchesContext(draft));
        QVERIFY(job.matchesReferences(all, draft));
        // The speech job has no shot; the comparison with a shot applies to images and videos
        // only.
        if (!job.shotId)
            continue;
        Json shot;
        for (const Json &entry : draft["shots"]) {
            if (entry["id"] == *job.shotId)
                shot = entry;
        }
        QVERIFY(job.matchesShot(shot));
        // The opposite case: a changed prompt must make the job count as outdated, or the match
        // above would prove little.
        shot["prompt"] = "Edited after the job";
        QVERIFY(!job.matchesShot(shot));
    }
    // The video of shot 2 is made from the image the project shows for it.
    for (const TavviJob &job : jobs) {
        if (media == "mp4" && job.shotId == 2)
            QCOMPARE(job.sourceImageJobId, std::optional<QString>(u"dev-job-image-2"_s));
    }
}

// The chosen model decides how a job ends, so every outcome can be brought about by name. An empty
// error column means the job reports none.
void TestTavviDevService::courseFollowsTheModel_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("failing model")
        << QByteArray(R"({"kind":"image","episodeNumber":1,"model":"dev-image-fail","shotId":1})")
        << u"failed"_s << u"generation_capabilities_unavailable"_s;
    QTest::newRow("failing video model")
        << QByteArray(R"({"kind":"video","episodeNumber":1,"model":"dev-video-fail","shotId":1})")
        << u"failed"_s << u"reference_image_unavailable"_s;
    QTest::newRow("uncertain request")
        << QByteArray(
               R"({"kind":"image","episodeNumber":1,"model":"dev-image-uncertain","shotId":1})")
        << u"needs_reconciliation"_s << u"submission_result_unknown_do_not_retry"_s;
    QTest::newRow("story") << QByteArray(R"({"kind":"story","episodeNumber":2,"model":"dev-chat"})")
                           << u"succeeded"_s << QString();
}

// Any job has ended by the second poll. Only the story changes the project; the media jobs must
// leave its version as it was.
void TestTavviDevService::courseFollowsTheModel()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, status);
    QFETCH(QString, error);
    const TavviProject before = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    const TavviJob job = submit(body);
    poll();
    const TavviJob ended = poll().value(job.id);
    QCOMPARE(ended.status, status);
    QCOMPARE(ended.error.value_or(QString()), error);
    const TavviProject after = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    if (job.kind != u"story"_s) {
        QCOMPARE(after.version, before.version);
        return;
    }
    QCOMPARE(after.version, before.version + 1);
    // The story was asked for episode 2, which is at index 1.
    const Json &episode = after.document["episodes"][1];
    QCOMPARE(text(episode["stage"]), QByteArray("1"));
    QCOMPARE(text(episode["shots"][0]["name"]), QByteArray(R"("The last ferry")"));
    // The cast it names is the project's own: no second Mei.
    QCOMPARE(after.document["characters"].size(), before.document["characters"].size());
}

// The limit counts jobs, not requests: the first submission makes two, one for each shot, and the
// second adds one, which fills the three places. The job list must not be read in between, because
// that would let the jobs move on and free their places.
void TestTavviDevService::fourthActiveJobIsRefused()
{
    submit(R"({"kind":"image","episodeNumber":1,"model":"dev-image","shotIds":[1,2]})");
    submit(R"({"kind":"image","episodeNumber":1,"model":"dev-image","characterId":"mei"})");
    const TavviProject loaded = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    // The body is well formed and is accepted for org-b below, so the refusal comes from the limit
    // alone.
    const Json fourth =
        j(R"({"kind":"image","episodeNumber":1,"model":"dev-image","sceneId":"deck"})");
    const ApiRequestException refused =
        apiFailureOf(m_fixture->tavvi->submit(u"org-a"_s, loaded, fourth));
    QCOMPARE(refused.statusCode(), std::optional<int>(409));
    QCOMPARE(text(refused.body().value_or(Json())["detail"]),
             QByteArray(R"("Organization already has three active tasks")"));
    // Another organisation has its own three.
    QCOMPARE(awaitTask(m_fixture->tavvi->submit(u"org-b"_s, loaded, fourth)).status, u"queued"_s);
}

void TestTavviDevService::libraryImagesResolve()
{
    const TavviProject project =
        awaitTask(m_fixture->tavvi->project(u"org-a"_s, u"dev-tavvi-library"_s));
    const Json &assets = project.document["webDetails"]["assets"];
    const Json &ren = assets["ren"];
    QCOMPARE(ren["images"].size(), size_t(29));
    QCOMPARE(ren["coverKey"].get<QString>(), u"tavvi-library/ren-01.png"_s);
    TavviAuthoringService authoring = m_fixture->tavvi->authoring();
    QStringList keys;
    for (const Json &image : ren["images"])
        keys.append(image["key"].get<QString>());
    // All 29 keys are looked up in one call, and each must get an address, whether the picture is
    // drawn by the service or lies on another host.
    const Json urls = awaitTask(authoring.imageUrls(u"org-a"_s, keys));
    QCOMPARE(urls.size(), size_t(29));
    QCOMPARE(urls["offsite/ren-portrait.png"].get<QString>(),
             u"https://media.kestrin.invalid/offsite/ren-portrait.png"_s);
    const QString drawn = urls["tavvi-library/ren-01.png"].get<QString>();
    QVERIFY(drawn.startsWith(m_fixture->service.baseUrl().toString()));
    // Fetched with a plain network manager, without the signed-in client, as the address alone has
    // to be enough to load the picture.
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(drawn)));
    QTRY_VERIFY(reply->isFinished());
    QVERIFY(!QImage::fromData(reply->readAll()).isNull());
    reply->deleteLater();

    // The scene's first lookup fails; the next one answers.
    QStringList harbour;
    for (const Json &image : assets["harbour"]["images"])
        harbour.append(image["key"].get<QString>());
    // The failure happens once, so the order matters: the first call must be the one that expects
    // 500, and the same call repeated returns all three addresses.
    QCOMPARE(apiFailureOf(authoring.imageUrls(u"org-a"_s, harbour)).statusCode(),
             std::optional<int>(500));
    QCOMPARE(awaitTask(authoring.imageUrls(u"org-a"_s, harbour)).size(), size_t(3));
}

// Each row names the costume stage and the reference jobs the finished request should carry,
// joined by commas. A costume reference starts from none; a look needs the character and the
// costume.
void TestTavviDevService::costumeImagesRecordTheSavedCostume_data()
{
    QTest::addColumn<QByteArray>("stage");
    QTest::addColumn<QString>("references");
    QTest::newRow("a costume reference") << QByteArray("reference") << QString();
    // The character's current reference comes first.
    QTest::newRow("a look") << QByteArray("look")
                            << u"dev-job-reference-mei-current,dev-job-costume-reference-travel"_s;
}

void TestTavviDevService::costumeImagesRecordTheSavedCostume()
{
    QFETCH(QByteArray, stage);
    QFETCH(QString, references);
    const TavviProject loaded = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    // Only the costume's reference is sent for a look. The character's own reference is put in
    // front by the time the job comes back.
    const Json chosen =
        stage == "look" ? j(R"(["dev-job-costume-reference-travel"])") : Json::array();
    Json body = j(R"({"kind":"image","episodeNumber":1,"model":"dev-image","characterId":"mei"})");
    body["episodeVersionId"] = kLanternVersion.toStdString();
    body["webCostume"] = {
        {"id", "costume-travel"}, {"stage", stage.toStdString()}, {"referenceJobIds", chosen}};
    const TavviJob made = awaitTask(m_fixture->tavvi->submit(u"org-a"_s, loaded, body));
    // The request names the costume by id only; the snapshot in the job holds its saved name,
    // scene, description and prompt. That record is what later tells whether the costume has
    // changed since.
    QCOMPARE(text(tavviAt(made.webCostume, "snapshot")),
             QByteArray(R"({"id":"costume-travel","name":"Travel","scene":"deck",)"
                        R"("description":"Grey cloak","prompt":""})"));
    // The job also keeps the whole character and the style and ratio it was made with, for the
    // same comparison.
    QCOMPARE(text(made.inputCharacter), text(loaded.draft()["characters"][0]));
    QCOMPARE(text(made.inputContext), QByteArray(R"({"style":"ink-wash","ratio":"9:16"})"));
    QCOMPARE(made.referenceJobIds.join(u','), references);
    poll();
    const TavviJob done = poll().value(made.id);
    QCOMPARE(done.status, u"succeeded"_s);
    // Current for the tools as the draft stands.
    const Json draft = loaded.draft();
    // Refers into draft, which therefore has to stay in place until the last use.
    const Json &mei = draft["characters"][0];
    // Stays empty when the list lacks the character's reference, and the check after the loop
    // catches that before it is used.
    std::optional<TavviJob> reference;
    for (const TavviJob &job : awaitTask(m_fixture->tavvi->jobs(u"org-a"_s, kLantern))) {
        if (job.id == u"dev-job-reference-mei-current"_s)
            reference = job;
    }
    QVERIFY(reference);
    QVERIFY(tavviCurrentCostume(
        done, draft, mei, tavviAssetDetails(draft, mei)["costumes"][0], reference));
    const QByteArray thumbnail =
        awaitTask(m_fixture->tavvi->thumbnail(u"org-a"_s, kLantern, made.id));
    QVERIFY(!QImage::fromData(thumbnail, "PNG").isNull());
}

// Adopting a look makes a new, already finished job that points back to the look, and saves the
// project once, raising its version by one.
void TestTavviDevService::adoptedLookBecomesTheReference()
{
    const TavviProject loaded = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    const TavviJob adopted = awaitTask(
        m_fixture->tavvi->adoptLook(u"org-a"_s, loaded, u"dev-job-costume-look-travel"_s));
    QCOMPARE(adopted.adoptedFrom, u"dev-job-costume-look-travel"_s);
    QCOMPARE(adopted.status, u"succeeded"_s);
    const TavviProject saved = awaitTask(m_fixture->tavvi->project(u"org-a"_s, kLantern));
    QCOMPARE(saved.version, loaded.version + 1);
    const Json draft = saved.draft();
    const Json &mei = draft["characters"][0];
    // The character records the id of the look itself, not that of the job made by adopting it.
    QCOMPARE(text(tavviAssetDetails(draft, mei)["approvedLookJobId"]),
             QByteArray(R"("dev-job-costume-look-travel")"));
    const QList<TavviJob> jobs = awaitTask(m_fixture->tavvi->jobs(u"org-a"_s, kLantern));
    // The adoption is the newest job and so leads the list; the checks below use the first entry
    // as the character's reference.
    QCOMPARE(jobs.constFirst().id, adopted.id);
    // The job must hold the character as it was saved after the adoption, otherwise it would count
    // as outdated from the start.
    QVERIFY(tavviSame(jobs.constFirst().inputCharacter, mei));
    // The look stays current: the character's reference is its adoption.
    const TavviJob look = *std::find_if(jobs.cbegin(), jobs.cend(), [](const TavviJob &job) {
        return job.id == u"dev-job-costume-look-travel"_s;
    });
    QVERIFY(tavviCurrentCostume(
        look, draft, mei, tavviAssetDetails(draft, mei)["costumes"][0], jobs.constFirst()));
}

// Covers both sorts of speech model: those that need a voice to be chosen, marked "+voice" in the
// list, and one that does not.
void TestTavviDevService::speechModelsWithAndWithoutVoices()
{
    const TavviSession session = awaitTask(m_fixture->tavvi->session(u"org-a"_s));
    QStringList voices;
    for (const TavviModel &model : session.modelsOf(u"audio"_s))
        voices.append(model.name + (model.requiresVoice ? u"+voice"_s : QString()));
    QCOMPARE(voices,
             (QStringList{u"dev-voice+voice"_s, u"dev-voice-fail+voice"_s, u"dev-speech"_s}));
    // An audition of the narrator finishes as the character's.
    const TavviJob audition =
        submit(R"({"kind":"audio","episodeNumber":1,"model":"dev-speech","episodeVersionId":"$V",)"
               R"("audioText":"Wait for me!","audioVoice":"","webVoice":"mei"})");
    poll();
    const TavviJob done = poll().value(audition.id);
    QCOMPARE(done.status, u"succeeded"_s);
    QCOMPARE(done.webVoice, u"mei"_s);
}

QTEST_MAIN(TestTavviDevService)
#include "tst_tavvi_dev_service.moc"
