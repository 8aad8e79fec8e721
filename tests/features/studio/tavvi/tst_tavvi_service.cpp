/*
 * Checks the Tavvi service client against a local fake HTTP service, looking at both the parsed
 * results and the exact requests it sent. A test first registers routes or a sequence of answers,
 * then awaits a call and reads the recorded requests. Much of it concerns sending paid work once:
 * a key is stored in the preferences before the request goes out, reused after a failure and
 * removed after a success. The saving tests follow the client through version conflicts and
 * through a service that refuses episode styles. Where keys are compared, fixed sources must be
 * created before the calls that draw them.
 */
#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// Written without spaces, as some expected bodies are compared byte for byte, and with "j1" in one
// place so that a second job can be made by replacing it.
const QByteArray kJob = R"({"id":"j1","kind":"image","status":"queued"})";
// The digit 4 occurs just once, in the version. The save test relies on this when it replaces "4"
// with "5" to make the next version.
const QByteArray kProjectEntry =
    R"({"id":"p1","version":4,"title":"T","script":"s","style":"noir","ratio":"9:16","stage":1,)"
    R"("shots":[],"characters":[],"scenes":[]})";

FakeResponse jobAnswer(const QByteArray &job = kJob)
{
    return FakeResponse::json(j(R"({"job":)" + job + "}"));
}

// The version is a parameter because it is part of what identifies a submission, along with the
// organisation, the project and the body.
TavviProject project(qint64 version = 4)
{
    Json entry = j(kProjectEntry);
    entry["version"] = version;
    return TavviProject::fromJson(entry);
}

// Gives the first match, or an empty string for an absent name, so the two cases of absent and
// empty look alike to the caller.
QString queryValue(const RecordedRequest &request, const QString &name)
{
    for (const auto &[key, value] : request.query) {
        if (key == name)
            return value;
    }
    return {};
}

// Counts, while each request is answered, the "tavvi-poster-" folders in folder: the poster
// is downloaded into one there, not somewhere else.
std::shared_ptr<std::atomic<int>> postersWhileServing(TavviServiceFixture &f, const QString &folder)
{
    // The count is shared with the observer, which stays installed after this function returns. It
    // is atomic because the observer writes it while the caller waits. Every request overwrites
    // it, so it tells the number of folders at the latest request and not a sum.
    auto count = std::make_shared<std::atomic<int>>(0);
    f.service.setObserver([count, folder](const RecordedRequest &, const FakeResponse &) {
        *count = int(QDir(folder).entryList({u"tavvi-poster-*"_s}, QDir::Dirs).size());
    });
    return count;
}

// Takes the whole body as given, which lets a test choose the exact shape of the error that the
// client inspects.
FakeResponse jsonError(int status, const QByteArray &body)
{
    FakeResponse response = FakeResponse::json(j(body), status);
    return response;
}

} // namespace

// Every test builds its own fixture and there is no shared set-up, so routes, stored keys and
// recorded requests do not carry over.
class TestTavviService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idsAreOnePathSegmentAndTheCallNamesItsOrganisation();
    void session();
    void projectsNextOffset_data();
    void projectsNextOffset();
    void createSendsTheBodyAsGiven();
    void deliveryManifest();
    void playbackAndDownloadShareTheJobsCacheIdentity();
    void thumbnailReadsThePosterAndLeavesNoFolder();
    void failedThumbnailLeavesNoFolder();
    void jobsPages_data();
    void jobsPages();
    void submitKeyIsTheDigestOfItsInputs();
    void submissionCutAfterTheHeadersIsSentAgainWithTheSameKey();
    void changedBodyOrVersionGivesANewEntry();
    void failingStoreSendsNothing();
    void adoptLookAndDeliver();
    void controlJob_data();
    void controlJob();
    void controlJobRefusesAnUnknownAction();
    void retrySubtitlesKeySurvivesAFailure();
    void recoverStoryAndWorkflow();
    void saveSendsTheDocumentWithItsVersionLast();
    void saveReloadsMergesAndWritesOnceOnAConflict();
    void saveConflictOutcomes_data();
    void saveConflictOutcomes();
    void saveWithoutEpisodeStyles_data();
    void saveWithoutEpisodeStyles();
};

// The organisation header comes from the argument of the call, not from the session, whose current
// organisation differs here. The identifier is escaped as a whole, so its slash cannot split the
// path.
void TestTavviService::idsAreOnePathSegmentAndTheCallNamesItsOrganisation()
{
    TavviServiceFixture f;
    // The route is registered with the decoded path, while the recorded target keeps the escapes:
    // "a/b c" travels as "a%2Fb%20c".
    f.service.route("GET",
                    "/api/studio/tavvi/web/projects/a/b c",
                    FakeResponse::json(j(R"({"project":)" + kProjectEntry + "}")));
    const TavviProject loaded = awaitTask(f.tavvi->project(u"org-x"_s, u"a/b c"_s));
    QCOMPARE(loaded.id, u"p1"_s);
    const RecordedRequest request = f.service.lastRequest();
    QCOMPARE(request.target, QByteArray("/api/studio/tavvi/web/projects/a%2Fb%20c"));
    QCOMPARE(request.header("x-org-id"), QByteArray("org-x"));
    QVERIFY(f.session.currentOrg != u"org-x"_s);
    QCOMPARE(request.header("origin"), f.client->origin().toUtf8());
    // The origin is the base address without its path, so the length of the path is cut from the
    // end.
    QCOMPARE(request.header("origin"),
             f.service.baseUrl().toString().toUtf8().chopped(f.service.baseUrl().path().size()));
}

// The role "readonly" becomes a flag, and the credits are kept as the JSON that arrived.
void TestTavviService::session()
{
    TavviServiceFixture f;
    f.service.route(
        "GET",
        "/api/studio/tavvi/session",
        FakeResponse::json(j(R"({"orgId":"org-1","role":"readonly","credits":{"perUsd":100}})")));
    const TavviSession session = awaitTask(f.tavvi->session(u"org-1"_s));
    QCOMPARE(session.orgId, u"org-1"_s);
    QVERIFY(session.readOnly);
    QCOMPARE(text(session.credits), QByteArray(R"({"perUsd":100})"));
}

// An outcome is written as the number of projects and the next offset, "none" when there is no
// further page, or an exclamation mark and the message of a failure.
void TestTavviService::projectsNextOffset_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("absent") << QByteArray(R"({"projects":[)" + kProjectEntry + "]}") << u"1 none"_s;
    QTest::newRow("null") << QByteArray(R"({"projects":[],"nextOffset":null})") << u"0 none"_s;
    // The entry 1 is not an object and is skipped without failing the page, so one project remains
    // of two entries.
    QTest::newRow("integer") << QByteArray(R"({"projects":[1,)" + kProjectEntry +
                                           R"(],"nextOffset":30})")
                             << u"1 30"_s;
    // A number written as text is refused instead of converted, because a wrong offset would
    // silently fetch the wrong page.
    QTest::newRow("text") << QByteArray(R"({"nextOffset":"30"})")
                          << u"!\"nextOffset\" is not an integer."_s;
    // An answer that is not even an object counts as an empty last page.
    QTest::newRow("no projects") << QByteArray(R"([1])") << u"0 none"_s;
}

void TestTavviService::projectsNextOffset()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, outcome);
    TavviServiceFixture f;
    f.service.route("GET", "/api/studio/tavvi/projects", FakeResponse::json(j(answer)));
    QString result;
    try {
        const TavviProjectPage page = awaitTask(f.tavvi->projects(u"org-1"_s, 12));
        result = QString::number(page.projects.size()) + u' ' +
                 (page.nextOffset ? QString::number(*page.nextOffset) : u"none"_s);
    } catch (const AppException &failure) {
        result = u'!' + failure.message();
    }
    QCOMPARE(result, outcome);
    // Holds for the failing row too, since the request had gone out before its answer was found
    // wrong.
    QCOMPARE(queryValue(f.service.lastRequest(), u"offset"_s), u"12"_s);
}

// The body is sent with its bytes and key order unchanged, with no version or key added. The
// version of the result is the one in the answer.
void TestTavviService::createSendsTheBodyAsGiven()
{
    TavviServiceFixture f;
    f.service.route("POST",
                    "/api/studio/tavvi/projects",
                    FakeResponse::json(j(R"({"project":)" + kProjectEntry + "}")));
    const QByteArray body =
        R"({"title":"T","script":"","style":"noir","ratio":"9:16","stage":0,"shots":[],"characters":[],"scenes":[]})";
    const TavviProject created = awaitTask(f.tavvi->create(u"org-1"_s, j(body)));
    QCOMPARE(created.version, 4);
    QCOMPARE(f.service.lastRequest().body, body);
}

// The episode number travels in the query, and the manifest is handed back as JSON without being
// interpreted.
void TestTavviService::deliveryManifest()
{
    TavviServiceFixture f;
    f.service.route("GET",
                    "/api/studio/tavvi/web/projects/p1/delivery-manifest",
                    FakeResponse::json(j(R"({"files":[1]})")));
    const Json manifest = awaitTask(f.tavvi->deliveryManifest(u"org-1"_s, u"p1"_s, 2));
    QCOMPARE(text(manifest), QByteArray(R"({"files":[1]})"));
    QCOMPARE(queryValue(f.service.lastRequest(), u"episodeNumber"_s), u"2"_s);
}

// A clip that was downloaded once must be playable from the cache. Both calls have to derive the
// same identity from organisation, project and job, or playback would fetch the clip again.
void TestTavviService::playbackAndDownloadShareTheJobsCacheIdentity()
{
    TavviServiceFixture f;
    const QByteArray clip(3000, 'v');
    f.service.route("GET",
                    "/api/studio/tavvi/projects/p 1/jobs/j/1/download",
                    FakeResponse::bytes(clip, "video/mp4").withByteRanges());
    const QString target = f.folder.filePath(u"out/clip.mp4"_s);
    awaitTask(f.tavvi->download(u"org-1"_s, u"p 1"_s, u"j/1"_s, target, {}));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), clip);
    QCOMPARE(f.service.lastRequest().header("x-org-id"), QByteArray("org-1"));
    // The count is taken here instead of being assumed, so the check below does not depend on how
    // many requests the download needed.
    const qsizetype sent = f.service.requestCount();

    const ApiClient::MediaPlayback playback =
        awaitTask(f.tavvi->playback(u"org-1"_s, u"p 1"_s, u"j/1"_s));
    QVERIFY(playback.cachedFile.has_value());
    // Playback found the cached file without asking the service again.
    QCOMPARE(f.service.requestCount(), sent);
    // Address and header are still filled in, so the clip could also be streamed, and the slash in
    // the job's identifier stays escaped.
    QCOMPARE(playback.headers.value(u"x-org-id"_s), std::optional<QString>(u"org-1"_s));
    QVERIFY(playback.uri.toString().endsWith(u"/jobs/j%2F1/download"_s));
}

void TestTavviService::thumbnailReadsThePosterAndLeavesNoFolder()
{
    TavviServiceFixture f;
    QTemporaryDir temp;
    // Qt takes its temporary folder from TMPDIR on Unix. The folder used here was made before the
    // change, so it lies in the usual place and starts out empty.
    qputenv("TMPDIR", temp.path().toUtf8());
    f.service.route("GET",
                    "/api/studio/tavvi/projects/p1/jobs/j1/thumbnail",
                    FakeResponse::bytes("PNGDATA", "image/png").withByteRanges());
    const std::shared_ptr<std::atomic<int>> folders = postersWhileServing(f, temp.path());
    QCOMPARE(awaitTask(f.tavvi->thumbnail(u"org-1"_s, u"p1"_s, u"j1"_s)), QByteArray("PNGDATA"));
    qunsetenv("TMPDIR");
    // One poster folder existed while the request was answered and none is left afterwards, so it
    // was both created here and removed again.
    QCOMPARE(int(*folders), 1);
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The folder has to go on the failing path as well, and the caller still gets the original status.
void TestTavviService::failedThumbnailLeavesNoFolder()
{
    TavviServiceFixture f;
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toUtf8());
    f.service.route("GET",
                    "/api/studio/tavvi/projects/p1/jobs/j1/thumbnail",
                    FakeResponse::error(404, u"not_found"_s, u"No poster"_s));
    const std::shared_ptr<std::atomic<int>> folders = postersWhileServing(f, temp.path());
    const ApiRequestException failure =
        apiFailureOf(f.tavvi->thumbnail(u"org-1"_s, u"p1"_s, u"j1"_s));
    qunsetenv("TMPDIR");
    QCOMPARE(int(*folders), 1);
    QCOMPARE(failure.statusCode(), std::optional<int>(404));
    // A 404 is final, so the poster is asked for once and not retried.
    QCOMPARE(f.service.requestCount(), 1);
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The outcome lists the job identifiers in the order received, or an exclamation mark and the
// message of the failure.
void TestTavviService::jobsPages_data()
{
    QTest::addColumn<QList<QByteArray>>("pages");
    QTest::addColumn<QString>("outcome");
    const QByteArray two = R"("jobs":[)" + kJob + "," + QByteArray(kJob).replace("j1", "j2") + "]";
    // The offsets run 0, 30, 60 and the last page ends the loop by naming none. The entry 7 is
    // skipped, and jobs that appear on two pages are not merged.
    QTest::newRow("three pages") << QList<QByteArray>{"{" + two + R"(,"nextOffset":30})",
                                                      R"({"jobs":[7],"nextOffset":60})",
                                                      "{" + two + "}"}
                                 << u"j1 j2 j1 j2"_s;
    // The page at offset 30 names 30 again. Following it would ask for the same page without end,
    // so the whole listing fails.
    QTest::newRow("offset repeated")
        << QList<QByteArray>{"{" + two + R"(,"nextOffset":30})", R"({"jobs":[],"nextOffset":30})"}
        << u"!invalid_job_pagination"_s;
    // One million is the highest offset followed: this value is one too high, and the next row
    // shows the limit itself being accepted.
    QTest::newRow("beyond a million")
        << QList<QByteArray>{R"({"nextOffset":1000001})"} << u"!invalid_job_pagination"_s;
    QTest::newRow("a million") << QList<QByteArray>{R"({"nextOffset":1000000})",
                                                    R"({"nextOffset":null})"}
                               << u""_s;
    // The type is checked here too, but with the same message as the other paging faults, unlike
    // the project list.
    QTest::newRow("offset as text")
        << QList<QByteArray>{R"({"nextOffset":"30"})"} << u"!invalid_job_pagination"_s;
}

void TestTavviService::jobsPages()
{
    QFETCH(QList<QByteArray>, pages);
    QFETCH(QString, outcome);
    TavviServiceFixture f;
    QList<FakeResponse> answers;
    for (const QByteArray &page : pages)
        answers.append(FakeResponse::json(j(page)));
    // The answers are handed out in order, one per request, whatever offset was asked for.
    f.service.routeSequence("GET", "/api/studio/tavvi/web/projects/p1/jobs", answers);
    QString result;
    try {
        QStringList ids;
        for (const TavviJob &job : awaitTask(f.tavvi->jobs(u"org-1"_s, u"p1"_s)))
            ids.append(job.id);
        result = ids.join(u' ');
    } catch (const AppException &failure) {
        result = u'!' + failure.message();
    }
    QCOMPARE(result, outcome);
    QStringList offsets;
    for (const RecordedRequest &request : f.service.requests())
        offsets.append(queryValue(request, u"offset"_s));
    // The first page names its offset explicitly instead of leaving the parameter out.
    QCOMPARE(offsets.constFirst(), u"0"_s);
}

// The name of the stored entry is derived from organisation, project, version and body. An
// identical submission therefore finds the key of an earlier attempt, and a different one does
// not.
void TestTavviService::submitKeyIsTheDigestOfItsInputs()
{
    FixedSources sources;
    TavviServiceFixture f;
    f.service.route("POST", "/api/studio/tavvi/web/projects/p1/jobs", jobAnswer());
    // Spelled out in full because entries outlive the program run: if the list were written or
    // digested differently, a key stored earlier would no longer be found.
    const QString entry =
        u"tavvi-submit:c809e3f88eb4e2c4fedbbf21f7bbf4e51030f76c2fc9856d515540f479161f80"_s;
    QCOMPARE(TavviService::retryEntry(u"tavvi-submit:"_s,
                                      j(R"(["org-1","p1",4,{"kind":"image","shotId":1}])")),
             entry);
    const Json body = j(R"({"kind":"image","shotId":1})");
    // The observer runs while the call is still waiting, the one moment at which the stored key
    // can be seen, as success removes it.
    f.service.setObserver([&f, &entry](const RecordedRequest &, const FakeResponse &) {
        // Stored before the request went out.
        QCOMPARE(f.preferences->string(entry),
                 std::optional<QString>(QString::fromLatin1(fixedId(1))));
    });
    const TavviJob job = awaitTask(f.tavvi->submit(u"org-1"_s, project(), body));
    QCOMPARE(job.id, u"j1"_s);
    // The key is added at the end and the order of the other members is kept.
    QCOMPARE(f.service.lastRequest().body,
             R"({"kind":"image","shotId":1,"key":")" + fixedId(1) + R"("})");
    QCOMPARE(f.preferences->string(entry), std::nullopt);
    // The key went into a copy, so the caller can submit the same body again and arrive at the
    // same entry.
    QCOMPARE(text(body), QByteArray(R"({"kind":"image","shotId":1})"));
}

// The connection breaks after the service has begun to answer, so the client cannot know whether
// the job was created. Sending the same key again lets the service recognise the repeat.
void TestTavviService::submissionCutAfterTheHeadersIsSentAgainWithTheSameKey()
{
    FixedSources sources;
    TavviServiceFixture f;
    // The headers and the first bytes of the body arrive, then the connection is dropped, which
    // leaves incomplete JSON.
    FakeResponse cut = FakeResponse::droppedAfter({R"({"job":)"});
    cut.contentType = "application/json";
    f.service.routeSequence(
        "POST", "/api/studio/tavvi/web/projects/p1/jobs", {cut, jobAnswer(), jobAnswer()});
    const Json body = j(R"({"kind":"video","shotId":2})");
    QVERIFY(
        !TavviServiceFixture::failureOf(f.tavvi->submit(u"org-1"_s, project(), body)).isEmpty());
    // The client does not resend by itself; the second attempt is the caller's next call.
    QCOMPARE(f.service.requestCount(), 1);
    awaitTask(f.tavvi->submit(u"org-1"_s, project(), body));
    const QList<RecordedRequest> sent = f.service.requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(text(j(sent[0].body)["key"]), text(j(sent[1].body)["key"]));
    QCOMPARE(text(j(sent[1].body)["key"]), '"' + fixedId(1) + '"');
    // The entry went with the success: a third identical submission is a new one.
    awaitTask(f.tavvi->submit(u"org-1"_s, project(), body));
    QCOMPARE(text(j(f.service.lastRequest().body)["key"]), '"' + fixedId(2) + '"');
}

// Every answer is an error, so stored keys stay. Were two of these submissions to share an entry,
// the later one would repeat the earlier key.
void TestTavviService::changedBodyOrVersionGivesANewEntry()
{
    FixedSources sources;
    TavviServiceFixture f;
    f.service.route("POST",
                    "/api/studio/tavvi/web/projects/p1/jobs",
                    FakeResponse::error(500, u"boom"_s, u"Boom"_s));
    const Json body = j(R"({"kind":"image","shotId":1})");
    const Json other = j(R"({"kind":"image","shotId":2})");
    // The second pair changes just the version and the third just the body, each measured against
    // the first, and both draw a new key.
    for (const auto &[version, given] :
         {std::pair{4, body}, std::pair{5, body}, std::pair{4, other}})
        apiFailureOf(f.tavvi->submit(u"org-1"_s, project(version), given));
    QStringList keys;
    for (const RecordedRequest &request : f.service.requests())
        keys.append(j(request.body)["key"].get<QString>());
    QCOMPARE(keys,
             (QStringList{QString::fromLatin1(fixedId(1)),
                          QString::fromLatin1(fixedId(2)),
                          QString::fromLatin1(fixedId(3))}));
}

// A request whose key could not be stored could not be repeated under that key later, so it must
// not be sent at all. The message is the same for a submission and for a subtitle retry.
void TestTavviService::failingStoreSendsNothing()
{
    TavviServiceFixture f;
    QTemporaryDir temp;
    QFile plain(temp.filePath(u"plain"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // No folder can be made under a regular file, even as root.
    const std::unique_ptr<Preferences> broken =
        Preferences::open(temp.filePath(u"plain/sub/preferences.json"_s));
    // Uses the fixture's connection with the broken store, so requests would still be recorded if
    // any went out.
    TavviService tavvi(*f.client, *broken);
    f.service.route("POST", "/api/studio/tavvi/web/projects/p1/jobs", jobAnswer());
    f.service.route("POST", "/api/studio/tavvi/projects/p1/jobs/j1/retry-subtitles", jobAnswer());
    const Json body = j(R"({"kind":"image"})");
    QCOMPARE(TavviServiceFixture::failureOf(tavvi.submit(u"org-1"_s, project(), body)),
             u"Unable to persist submission key"_s);
    QCOMPARE(TavviServiceFixture::failureOf(
                 tavvi.controlJob(u"org-1"_s, u"p1"_s, u"j1"_s, u"retry-subtitles"_s)),
             u"Unable to persist submission key"_s);
    QCOMPARE(f.service.requestCount(), 0);
    const QString entry =
        TavviService::retryEntry(u"tavvi-submit:"_s, j(R"(["org-1","p1",4,{"kind":"image"}])"));
    // The failed write leaves nothing readable behind either; a value kept in memory would look
    // stored to the next attempt.
    QCOMPARE(broken->string(entry), std::nullopt);
}

// Both calls put a fresh key at the end of the body. For adopting a look, the entry name also
// covers the operation, so the same content under another operation would get another entry.
void TestTavviService::adoptLookAndDeliver()
{
    FixedSources sources;
    TavviServiceFixture f;
    f.service.route("POST", "/api/studio/tavvi/web/projects/p1/adopt-look", jobAnswer());
    f.service.route("POST", "/api/studio/tavvi/web/projects/p1/deliveries", jobAnswer());
    awaitTask(f.tavvi->adoptLook(u"org-1"_s, project(), u"j9"_s));
    // The version comes from the project passed in, next to the job whose look is adopted.
    QCOMPARE(f.service.lastRequest().body,
             R"({"jobId":"j9","version":4,"key":")" + fixedId(1) + R"("})");
    QCOMPARE(
        f.preferences->string(TavviService::retryEntry(
            u"tavvi-operation:"_s, j(R"(["org-1","p1","adopt-look",{"jobId":"j9","version":4}])"))),
        std::nullopt);
    QCOMPARE(
        TavviService::retryEntry(u"tavvi-operation:"_s,
                                 j(R"(["org-1","p1","adopt-look",{"jobId":"j9","version":4}])")),
        u"tavvi-operation:989e63a4d974555da277ceffeaf71ce2b5cb5f11f726918c0b8e689697021229"_s);
    // The second key drawn shows that the finished call before it left nothing to reuse.
    awaitTask(f.tavvi->deliver(u"org-1"_s, u"p1"_s, j(R"({"episodeNumber":1})")));
    QCOMPARE(f.service.lastRequest().body, R"({"episodeNumber":1,"key":")" + fixedId(2) + R"("})");
}

// Answers come with one job or with a list, and both are returned as a list. The bodies differ by
// action: empty for a cancel, an acknowledgement of the charge for closing, a key for retrying
// subtitles.
void TestTavviService::controlJob_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("ids");
    QTest::newRow("cancel-queued") << u"cancel-queued"_s << QByteArray(R"({"job":)" + kJob + "}")
                                   << QByteArray("{}") << u"j1"_s;
    QTest::newRow("close-uncertain")
        << u"close-uncertain"_s
        << QByteArray(R"({"jobs":[)" + kJob + "," + QByteArray(kJob).replace("j1", "j2") + "]}")
        << QByteArray(R"({"acknowledgeUncertainCharge":true})") << u"j1 j2"_s;
    QTest::newRow("retry-subtitles")
        << u"retry-subtitles"_s << QByteArray(R"({"job":)" + kJob + "}")
        << QByteArray(R"({"key":")" + fixedId(1) + R"("})") << u"j1"_s;
}

void TestTavviService::controlJob()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, body);
    QFETCH(QString, ids);
    FixedSources sources;
    TavviServiceFixture f;
    // The identifier "j/1" has a slash, which the route shows decoded, so this also covers the
    // escaping in action paths.
    f.service.route("POST",
                    u"/api/studio/tavvi/projects/p1/jobs/j/1/"_s + action,
                    FakeResponse::json(j(answer)));
    QStringList got;
    for (const TavviJob &job :
         awaitTask(f.tavvi->controlJob(u"org-1"_s, u"p1"_s, u"j/1"_s, action)))
        got.append(job.id);
    QCOMPARE(got.join(u' '), ids);
    QCOMPARE(f.service.lastRequest().body, body);
    // No key is left behind after success. The entry name is readable text built from the raw
    // identifiers, not a digest.
    QCOMPARE(f.preferences->string(u"tavvi-action:org-1:p1:j/1:"_s + action), std::nullopt);
}

// The action becomes part of the path, so an unknown one is refused before any request is made.
void TestTavviService::controlJobRefusesAnUnknownAction()
{
    TavviServiceFixture f;
    QCOMPARE(TavviServiceFixture::failureOf(
                 f.tavvi->controlJob(u"org-1"_s, u"p1"_s, u"j1"_s, u"delete"_s)),
             u"Invalid argument (action): \"delete\""_s);
    QCOMPARE(f.service.requestCount(), 0);
}

// The 503 leaves the stored key in place, the second call sends that same key, and the success
// then removes it.
void TestTavviService::retrySubtitlesKeySurvivesAFailure()
{
    FixedSources sources;
    TavviServiceFixture f;
    f.service.routeSequence("POST",
                            "/api/studio/tavvi/projects/p1/jobs/j1/retry-subtitles",
                            {FakeResponse::error(503, u"busy"_s, u"Busy"_s), jobAnswer()});
    apiFailureOf(f.tavvi->controlJob(u"org-1"_s, u"p1"_s, u"j1"_s, u"retry-subtitles"_s));
    const QString entry = u"tavvi-action:org-1:p1:j1:retry-subtitles"_s;
    QCOMPARE(f.preferences->string(entry), std::optional<QString>(QString::fromLatin1(fixedId(1))));
    awaitTask(f.tavvi->controlJob(u"org-1"_s, u"p1"_s, u"j1"_s, u"retry-subtitles"_s));
    QCOMPARE(f.service.lastRequest().body, R"({"key":")" + fixedId(1) + R"("})");
    QCOMPARE(f.preferences->string(entry), std::nullopt);
}

// Closing an invalid response has to be asked for: the flag is sent as false unless the last
// argument is true. The mark for an unusable story is read from beside the job in the answer.
void TestTavviService::recoverStoryAndWorkflow()
{
    TavviServiceFixture f;
    f.service.route("POST",
                    "/api/studio/tavvi/projects/p1/jobs/j1/recover-story",
                    FakeResponse::json(j(R"({"job":)" + kJob + R"(,"unusable":true})")));
    f.service.route("POST",
                    "/api/studio/tavvi/projects/p1/jobs/j1/workflow",
                    FakeResponse::json(j(R"({"jobs":[)" + kJob + "]}")));
    const TavviStoryRecovery recovery =
        awaitTask(f.tavvi->recoverStory(u"org-1"_s, u"p1"_s, u"j1"_s));
    QVERIFY(recovery.unusable);
    QCOMPARE(f.service.lastRequest().body, QByteArray(R"({"closeInvalidResponse":false})"));
    awaitTask(f.tavvi->recoverStory(u"org-1"_s, u"p1"_s, u"j1"_s, true));
    QCOMPARE(f.service.lastRequest().body, QByteArray(R"({"closeInvalidResponse":true})"));
    const QList<TavviJob> jobs =
        awaitTask(f.tavvi->controlWorkflow(u"org-1"_s, u"p1"_s, u"j1"_s, u"pause"_s));
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(f.service.lastRequest().body, QByteArray(R"({"action":"pause"})"));
}

// The version in the draft is dropped and that of the loaded project is sent instead, at the end:
// the draft says 1, the request says 4. The draft itself stays as it was.
void TestTavviService::saveSendsTheDocumentWithItsVersionLast()
{
    TavviServiceFixture f;
    // Replacing the single "4" of the entry turns it into version 5, the state after the save.
    f.service.route("PUT",
                    "/api/studio/tavvi/web/projects/p1",
                    FakeResponse::json(
                        j(R"({"project":)" + QByteArray(kProjectEntry).replace("4", "5") + "}")));
    const TavviProject loaded = project();
    const Json draft = j(R"({"version":1,"title":"New","script":"s"})");
    const TavviProject saved = awaitTask(f.tavvi->save(u"org-1"_s, loaded, draft));
    QCOMPARE(saved.version, 5);
    QCOMPARE(f.service.lastRequest().body,
             QByteArray(R"({"title":"New","script":"s","version":4})"));
    QCOMPARE(f.service.lastRequest().header("x-org-id"), QByteArray("org-1"));
    QCOMPARE(text(draft), QByteArray(R"({"version":1,"title":"New","script":"s"})"));
}

// On a conflict the client loads the current project, merges and writes again. The merge compares
// both sides with the project as loaded, so changes to different members survive together.
void TestTavviService::saveReloadsMergesAndWritesOnceOnAConflict()
{
    TavviServiceFixture f;
    const QByteArray base =
        R"({"title":"T","script":"s","style":"noir","ratio":"9:16","stage":1,"shots":[],"characters":[],"scenes":[]})";
    const TavviProject loaded = project();
    f.service.routeSequence(
        "PUT",
        "/api/studio/tavvi/web/projects/p1",
        {jsonError(409, R"({"detail":"Project changed; reload before saving"})"),
         FakeResponse::json(j(R"({"project":{"id":"p1","version":8,"title":"New"}})"))});
    // Someone else's save made this version 7; compared with the loaded project it differs in the
    // ratio.
    f.service.route(
        "GET",
        "/api/studio/tavvi/web/projects/p1",
        FakeResponse::json(
            j(R"({"project":{"id":"p1","version":7,"title":"T","script":"s","style":"noir",)"
              R"("ratio":"1:1","stage":1,"shots":[],"characters":[],"scenes":[]}})")));
    Json draft = j(base);
    draft["title"] = "New";
    const TavviProject saved = awaitTask(f.tavvi->save(u"org-1"_s, loaded, draft));
    QCOMPARE(saved.version, 8);
    const QList<RecordedRequest> sent = f.service.requests();
    QCOMPARE(sent.size(), 3);
    // One reload and one further write are made, and no more.
    QCOMPARE(sent[0].method + u' ' + sent[1].method + u' ' + sent[2].method, u"PUT GET PUT"_s);
    QCOMPARE(j(sent[0].body)["version"].get<int>(), 4);
    // The title was changed from "T" to "New" in the draft and the ratio from "9:16" to "1:1" on
    // the service, so both new values go out, under the reloaded version 7. The absent junctions
    // are written as null.
    QCOMPARE(
        sent[2].body,
        QByteArray(
            R"({"title":"New","ratio":"1:1","characters":[],"scenes":[],)"
            R"("script":"s","stage":1,"shots":[],"junctions":null,"style":"noir","version":7})"));
    // The merge must not write into the loaded project, which the caller still holds.
    QCOMPARE(text(loaded.document), text(TavviProject::fromJson(j(kProjectEntry)).document));
}

// Three requests mean write, reload, write; one means that the refusal was passed on at once.
void TestTavviService::saveConflictOutcomes_data()
{
    QTest::addColumn<QList<QByteArray>>("puts");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("requests");
    const QByteArray conflict = R"({"detail":"Project changed; reload before saving"})";
    // The second conflict is not merged again, which keeps two busy writers from driving the
    // client in a loop.
    QTest::newRow("a second 409 is passed on")
        << QList<QByteArray>{conflict, conflict} << u"409"_s << 3;
    // The status alone does not start a merge. The detail has to be the exact text about the
    // changed project.
    QTest::newRow("a 409 of another detail")
        << QList<QByteArray>{R"({"detail":"Locked"})"} << u"409"_s << 1;
    // The right text in another place does not count, as it is read from the top level of the
    // body.
    QTest::newRow("a 409 whose detail is not the body's")
        << QList<QByteArray>{R"({"error":{"message":"Project changed; reload before saving"}})"}
        << u"409"_s << 1;
}

void TestTavviService::saveConflictOutcomes()
{
    QFETCH(QList<QByteArray>, puts);
    QFETCH(QString, outcome);
    QFETCH(int, requests);
    TavviServiceFixture f;
    QList<FakeResponse> answers;
    for (const QByteArray &body : puts)
        answers.append(jsonError(409, body));
    f.service.routeSequence("PUT", "/api/studio/tavvi/web/projects/p1", answers);
    // The reload would succeed in every row, so a count of one shows that the client chose not to
    // try it.
    f.service.route("GET",
                    "/api/studio/tavvi/web/projects/p1",
                    FakeResponse::json(j(R"({"project":)" + kProjectEntry + "}")));
    const ApiRequestException failure =
        apiFailureOf(f.tavvi->save(u"org-1"_s, project(), project().document));
    QCOMPARE(QString::number(failure.statusCode().value_or(0)), outcome);
    QCOMPARE(f.service.requestCount(), requests);
}

// The service refuses the style member of episodes as unknown. The client may leave it out and
// send again when nothing is lost by that, and otherwise has to report that the service needs an
// upgrade. An empty last column means that no second request is expected.
void TestTavviService::saveWithoutEpisodeStyles_data()
{
    QTest::addColumn<QByteArray>("refusal");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QByteArray>("resent");
    const QByteArray refusal =
        R"({"detail":[{"type":"extra_forbidden","loc":["body","episodes",0,"style"]},)"
        R"({"type":"extra_forbidden","loc":["body","episodes",1,"style"]}]})";
    // "noir" equals the style of the project, and an empty or absent style means the same, so all
    // three can be dropped. They are removed from the whole list, not just from the episodes named
    // in the refusal.
    QTest::newRow("every episode in the project's style")
        << refusal
        << QByteArray(
               R"({"style":"noir","episodes":[{"number":1,"style":"noir"},{"number":2,"style":""},{"number":3}]})")
        << u"saved"_s
        << QByteArray(
               R"({"style":"noir","episodes":[{"number":1},{"number":2},{"number":3}],"version":4})");
    // "ink" differs from the project's "noir" and would be lost without the member, so the save
    // fails instead of dropping it.
    QTest::newRow("an episode of its own style")
        << refusal << QByteArray(R"({"style":"noir","episodes":[{"number":1,"style":"ink"}]})")
        << u"episode_style_server_upgrade_required"_s << QByteArray();
    // The index arrives as the text "0" and not as a number, so the refusal is not recognised and
    // is passed on.
    QTest::newRow("a 422 of another shape")
        << QByteArray(
               R"({"detail":[{"type":"extra_forbidden","loc":["body","episodes","0","style"]}]})")
        << QByteArray(R"({"style":"noir"})") << u"422"_s << QByteArray();
    // Just the style may be left out; a refusal of the title is an ordinary error.
    QTest::newRow("a 422 with another key")
        << QByteArray(
               R"({"detail":[{"type":"extra_forbidden","loc":["body","episodes",0,"title"]}]})")
        << QByteArray(R"({"style":"noir"})") << u"422"_s << QByteArray();
}

void TestTavviService::saveWithoutEpisodeStyles()
{
    QFETCH(QByteArray, refusal);
    QFETCH(QByteArray, document);
    QFETCH(QString, outcome);
    QFETCH(QByteArray, resent);
    TavviServiceFixture f;
    // The second answer is reached just when the client sends again, so the request count tells
    // the two paths apart.
    f.service.routeSequence(
        "PUT",
        "/api/studio/tavvi/web/projects/p1",
        {jsonError(422, refusal), FakeResponse::json(j(R"({"project":)" + kProjectEntry + "}"))});
    QString result;
    // A refusal by the service is noted by its status and a failure raised by the client by its
    // message, which keeps the two kinds distinct in one column.
    try {
        awaitTask(f.tavvi->save(u"org-1"_s, project(), j(document)));
        result = u"saved"_s;
    } catch (const ApiRequestException &failure) {
        result = QString::number(failure.statusCode().value_or(0));
    } catch (const AppException &failure) {
        result = failure.message();
    }
    QCOMPARE(result, outcome);
    QCOMPARE(f.service.requestCount(), resent.isEmpty() ? 1 : 2);
    if (!resent.isEmpty())
        QCOMPARE(f.service.lastRequest().body, resent);
}

// No widgets are used, so a core application without a display is enough. The moc file is included
// below because the class is declared in this source file.
QTEST_GUILESS_MAIN(TestTavviService)
#include "tst_tavvi_service.moc"
