/*
 * Checks how JSON text turns into session, model, project and job records, and when a job still
 * counts as matching a draft that may have changed since. The helpers build entries from text,
 * vary one key at a time and turn a TavviTypeError into a message to test. Most tests take their
 * rows from a _data slot, build a record with fromJson and compare its fields or its serialized
 * bytes. The matching tests go further: they hold a job's recorded inputs against a draft and, for
 * references, against a list of other jobs whose order matters.
 */
#include "features/studio/shared/tavvi/tavvi_job.h"
#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_project_page.h"
#include "features/studio/shared/tavvi/tavvi_session.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Malformed text ends the whole run through qFatal, so a typo in the test data cannot pass for a
// record that was rejected. The parsed value is returned by copy.
Json j(const QByteArray &text)
{
    const std::optional<Json> parsed = parseJson(text);
    if (!parsed)
        qFatal("bad test JSON: %s", text.constData());
    return *parsed;
}

// The smallest job entry used here, holding just the three keys that jobFailures expects to be
// required. Other cases are derived from it with withKey.
const QByteArray kJob = R"({"id":"j1","kind":"image","status":"succeeded"})";

// entry with key set to the value of the JSON text value (removed when value is empty).
QByteArray withKey(const QByteArray &entry, const char *key, const QByteArray &value)
{
    Json json = j(entry);
    // Erasing before the test for an empty value is what makes a key absent. The text null is not
    // empty, so it stores a JSON null, and one data column can therefore tell a missing key from a
    // null one.
    json.erase(key);
    if (!value.isEmpty())
        json[key] = j(value);
    return toJsonBytes(json);
}

// Runs read and returns the message of the TavviTypeError it throws, or an empty string when it
// finishes normally. Callers take empty to mean success, so the errors need a message that is not
// empty. Exceptions of other types are not caught here and leave the calling test.
template <typename Read> QString failureOf(Read read)
{
    try {
        read();
    } catch (const TavviTypeError &error) {
        return error.message();
    }
    return QString();
}

TavviJob job(const QByteArray &text)
{
    return TavviJob::fromJson(j(text));
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data, so the two
// names of a pair must be changed together. Slots without such a partner run once.
class TestTavviRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionRole_data();
    void sessionRole();
    void sessionModels();
    void sessionFailures_data();
    void sessionFailures();
    void modelResolutions_data();
    void modelResolutions();
    void projectDocument_data();
    void projectDocument();
    void projectFailures_data();
    void projectFailures();
    void projectStage_data();
    void projectStage();
    void projectDraftAndPage();
    void jobDefaults();
    void jobFailures_data();
    void jobFailures();
    void jobStatus_data();
    void jobStatus();
    void matchesShot_data();
    void matchesShot();
    void matchesProject();
    void matchesContext_data();
    void matchesContext();
    void matchesReferences_data();
    void matchesReferences();
    void matchesReferencesFollowsTheChosenImage();
};

// The role is compared exactly: only the lower-case text readonly makes a session read-only.
// READONLY, owner and a missing role all leave it writable.
void TestTavviRecords::sessionRole_data()
{
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("absent") << QByteArray() << false;
    QTest::newRow("owner") << QByteArray(R"("owner")") << false;
    QTest::newRow("upper case") << QByteArray(R"("READONLY")") << false;
    QTest::newRow("readonly") << QByteArray(R"("readonly")") << true;
}

void TestTavviRecords::sessionRole()
{
    QFETCH(QByteArray, role);
    QFETCH(bool, readOnly);
    const TavviSession session =
        TavviSession::fromJson(j(withKey(R"({"orgId":"o1"})", "role", role)));
    QCOMPARE(session.orgId, u"o1"_s);
    QCOMPARE(session.readOnly, readOnly);
}

// Covers input that is tolerated rather than rejected. List items that are not objects are dropped
// (the 3 among the image models, the "x" among the styles), and a video value that is an object
// instead of a list counts as no models.
void TestTavviRecords::sessionModels()
{
    const TavviSession session = TavviSession::fromJson(
        j(R"({"orgId":"o","models":{"image":[{"name":"m1"},3,{"name":"m2","displayName":"M"}],)"
          R"("video":{"name":"x"}},"credits":{"perUsd":100},"visualStyles":[{"id":"s"},"x"]})"));
    // All four kinds are expected as keys although the entry names only image and video.
    QCOMPARE(session.models.keys(), (QStringList{u"audio"_s, u"chat"_s, u"image"_s, u"video"_s}));
    QCOMPARE(session.modelsOf(u"image"_s).size(), 2);
    // The first model has no displayName, so its name stands in for it.
    QCOMPARE(session.modelsOf(u"image"_s).at(0).displayName, u"m1"_s);
    QCOMPARE(session.modelsOf(u"image"_s).at(1).displayName, u"M"_s);
    QVERIFY(session.modelsOf(u"video"_s).isEmpty());
    QCOMPARE(toJsonBytes(session.credits), QByteArray(R"({"perUsd":100})"));
    QCOMPARE(toJsonBytes(session.visualStyles), QByteArray(R"([{"id":"s"}])"));
}

// An item that is an object but lacks a name, or has a display name of the wrong type, fails the
// whole session. This differs from items that are not objects, which sessionModels expects to be
// skipped.
void TestTavviRecords::sessionFailures_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("no orgId") << QByteArray(R"({"role":"readonly"})");
    QTest::newRow("number orgId") << QByteArray(R"({"orgId":7})");
    QTest::newRow("model without name") << QByteArray(R"({"orgId":"o","models":{"chat":[{}]}})");
    QTest::newRow("model display name number")
        << QByteArray(R"({"orgId":"o","models":{"chat":[{"name":"a","displayName":1}]}})");
}

void TestTavviRecords::sessionFailures()
{
    QFETCH(QByteArray, entry);
    // Only the presence of a failure is checked, not its wording.
    QVERIFY(!failureOf([&entry]() { TavviSession::fromJson(j(entry)); }).isEmpty());
}

void TestTavviRecords::modelResolutions_data()
{
    QTest::addColumn<QByteArray>("resolutions");
    QTest::addColumn<QStringList>("expected");
    // Text is lowered, so 1080P becomes 1080p, while the number 720 becomes the text 720 with no p
    // added.
    QTest::newRow("mixed") << QByteArray(R"(["1080P",720])") << QStringList{u"1080p"_s, u"720"_s};
    // An empty list, a null and a missing key share one fallback, the single entry 720p.
    QTest::newRow("empty") << QByteArray("[]") << QStringList{u"720p"_s};
    QTest::newRow("null") << QByteArray("null") << QStringList{u"720p"_s};
    QTest::newRow("absent") << QByteArray() << QStringList{u"720p"_s};
    // The lone "!" is a marker read by modelResolutions, meaning that reading must fail: a bare
    // text is not accepted as a list of one.
    QTest::newRow("text") << QByteArray(R"("1080p")") << QStringList{u"!"_s};
}

void TestTavviRecords::modelResolutions()
{
    QFETCH(QByteArray, resolutions);
    QFETCH(QStringList, expected);
    // requiresVoice is given as the text "true", not a JSON boolean, and is expected to read as
    // false without an error.
    const Json entry =
        j(withKey(R"({"name":"v","requiresVoice":"true"})", "videoResolutions", resolutions));
    if (expected == QStringList{u"!"_s}) {
        QVERIFY(!failureOf([&entry]() { TavviModel::fromJson(entry); }).isEmpty());
        return;
    }
    const TavviModel model = TavviModel::fromJson(entry);
    QCOMPARE(model.videoResolutions, expected);
    QCOMPARE(model.requiresVoice, false);
    // The entry has no pricing, which reads as an empty object rather than null.
    QCOMPARE(toJsonBytes(model.pricing), QByteArray("{}"));
}

// The expected document starts with eight keys in a fixed order, null where the entry has none.
// Junctions, the episode keys and webDetails follow only in some cases. The result is compared as
// bytes, so key order and number spelling are part of the expectation.
void TestTavviRecords::projectDocument_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("document");
    // The entry lists scenes before title, yet title comes first in the document. The keys id,
    // version and extra do not reach it.
    QTest::newRow("eight keys, others dropped")
        << QByteArray(R"({"id":"p","version":3,"scenes":[],"title":"T","extra":1,"stage":2})")
        << QByteArray(
               R"({"title":"T","script":null,"style":null,"ratio":null,"stage":2,"shots":null,)"
               R"("characters":null,"scenes":[]})");
    // A junctions key that is present with null is kept, unlike one that is absent. It also comes
    // before webDetails although the entry has them the other way round.
    QTest::newRow("null junctions kept")
        << QByteArray(R"({"id":"p","version":3,"webDetails":{},"junctions":null})")
        << QByteArray(
               R"({"title":null,"script":null,"style":null,"ratio":null,"stage":null,"shots":null,)"
               R"("characters":null,"scenes":null,"junctions":null,"webDetails":{}})");
    // With an empty episode list the episode number goes too, so the 2 does not survive on its
    // own.
    QTest::newRow("empty episodes dropped")
        << QByteArray(R"({"id":"p","version":3,"episodes":[],"episodeNumber":2})")
        << QByteArray(
               R"({"title":null,"script":null,"style":null,"ratio":null,"stage":null,"shots":null,)"
               R"("characters":null,"scenes":null})");
    // A missing episodeNumber becomes 1 once there are episodes. The list is carried over as it
    // stands, including the 7 that is not an object.
    QTest::newRow("episodes with default number")
        << QByteArray(R"({"id":"p","version":3,"episodes":[{"number":1},7]})")
        << QByteArray(
               R"({"title":null,"script":null,"style":null,"ratio":null,"stage":null,"shots":null,)"
               R"("characters":null,"scenes":null,"episodeNumber":1,"episodes":[{"number":1},7]})");
    // The number stays 2.0. Turning it into an integer would write 2 and break the byte
    // comparison.
    QTest::newRow("episode number kept")
        << QByteArray(R"({"id":"p","version":3,"episodeNumber":2.0,"episodes":[{"number":2}]})")
        << QByteArray(
               R"({"title":null,"script":null,"style":null,"ratio":null,"stage":null,"shots":null,)"
               R"("characters":null,"scenes":null,"episodeNumber":2.0,"episodes":[{"number":2}]})");
}

void TestTavviRecords::projectDocument()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, document);
    const TavviProject project = TavviProject::fromJson(j(entry));
    QCOMPARE(project.id, u"p"_s);
    QCOMPARE(project.version, 3);
    QCOMPARE(toJsonBytes(project.document), document);
}

// The version has to be a JSON integer: neither the text "1" nor 1.5 is converted. The entry
// itself has to be an object.
void TestTavviRecords::projectFailures_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("no id") << QByteArray(R"({"version":1})");
    QTest::newRow("no version") << QByteArray(R"({"id":"p"})");
    QTest::newRow("text version") << QByteArray(R"({"id":"p","version":"1"})");
    QTest::newRow("real version") << QByteArray(R"({"id":"p","version":1.5})");
    QTest::newRow("not a map") << QByteArray(R"(["p"])");
}

void TestTavviRecords::projectFailures()
{
    QFETCH(QByteArray, entry);
    QVERIFY(!failureOf([&entry]() { TavviProject::fromJson(j(entry)); }).isEmpty());
}

// The stage is clamped to the range 0 to 4, so 7 gives 4 and -2 gives 0, and a missing or null
// stage gives 0. Since no valid result is negative, -1 can mark the row that must fail.
void TestTavviRecords::projectStage_data()
{
    QTest::addColumn<QByteArray>("stage");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QByteArray() << 0;
    QTest::newRow("null") << QByteArray("null") << 0;
    QTest::newRow("seven") << QByteArray("7") << 4;
    QTest::newRow("minus two") << QByteArray("-2") << 0;
    QTest::newRow("three") << QByteArray("3") << 3;
    QTest::newRow("text") << QByteArray(R"("2")") << -1;
}

void TestTavviRecords::projectStage()
{
    QFETCH(QByteArray, stage);
    QFETCH(int, expected);
    // This read stands outside failureOf because a stage of the wrong type is accepted here. The
    // error comes later, when stage() is called.
    const TavviProject project =
        TavviProject::fromJson(j(withKey(R"({"id":"p","version":1})", "stage", stage)));
    if (expected < 0) {
        QVERIFY(!failureOf([&project]() { project.stage(); }).isEmpty());
        return;
    }
    QCOMPARE(project.stage(), expected);
}

// Checks that a draft can be edited without touching the project it came from, and that a missing
// title is reported only when title() asks for it.
void TestTavviRecords::projectDraftAndPage()
{
    const TavviProject project =
        TavviProject::fromJson(j(R"({"id":"p","version":1,"title":"T","shots":[{"d":2.0}]})"));
    Json draft = project.draft();
    QCOMPARE(toJsonBytes(draft), toJsonBytes(project.document));
    // The nested value is changed from 2.0 to 3, so a copy sharing its inner lists or objects with
    // the project would show up in the next check.
    draft["shots"][0]["d"] = 3;
    QCOMPARE(toJsonBytes(project.document.at("shots")), QByteArray(R"([{"d":2.0}])"));
    QCOMPARE(project.title(), u"T"_s);
    const TavviProject untitled = TavviProject::fromJson(j(R"({"id":"p","version":1})"));
    QVERIFY(!failureOf([&untitled]() { untitled.title(); }).isEmpty());

    // The untitled project is put on a page like the other one, as building the page does not need
    // its title.
    const TavviProjectPage page({project, untitled}, 20);
    QCOMPARE(page.projects.size(), 2);
    QCOMPARE(page.nextOffset, std::optional<qint64>(20));
}

// Reads the minimal job for its defaults, then one with many keys set, including several values of
// an unexpected shape that are tolerated.
void TestTavviRecords::jobDefaults()
{
    const TavviJob read = job(kJob);
    QCOMPARE(read.episodeNumber, 1);
    QCOMPARE(read.episodeVersionId, u"original"_s);
    QCOMPARE(read.created, QString());
    QCOMPARE(read.model, QString());
    QVERIFY(!read.shotId && !read.sourceImageJobId && !read.error);
    QVERIFY(read.referenceJobIds.isEmpty());
    QCOMPARE(toJsonBytes(read.inputShots), QByteArray("[]"));

    // Numeric reference ids become text, so 1 turns into "1". The 2 in inputShots is dropped
    // because it is not an object, and a null error is accepted like a missing one.
    const TavviJob full =
        job(R"({"id":"j","kind":"video","status":"running","shotId":4,"episodeNumber":2,)"
            R"("episodeVersionId":"v2","referenceJobIds":[1,"a"],"workflowPaused":true,)"
            R"("inputShots":[{"id":1},2],"webCostume":[1],"error":null,"audioText":"hi"})");
    QCOMPARE(full.shotId, std::optional<qint64>(4));
    QCOMPARE(full.episodeNumber, 2);
    QCOMPARE(full.episodeVersionId, u"v2"_s);
    QCOMPARE(full.referenceJobIds, (QStringList{u"1"_s, u"a"_s}));
    QVERIFY(full.workflowPaused);
    QCOMPARE(toJsonBytes(full.inputShots), QByteArray(R"([{"id":1}])"));
    // A list where an object belongs reads as an empty object instead of failing.
    QCOMPARE(toJsonBytes(full.webCostume), QByteArray("{}"));
}

// Each row changes one key of kJob, and the rows are grouped by the rule the key follows. A new
// job field belongs in the group with its type.
void TestTavviRecords::jobFailures_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    // Required texts: missing, null and a number are all refused.
    for (const char *key : {"id", "kind", "status"}) {
        QTest::addRow("%s missing", key) << QByteArray(key) << QByteArray();
        QTest::addRow("%s null", key) << QByteArray(key) << QByteArray("null");
        QTest::addRow("%s number", key) << QByteArray(key) << QByteArray("1");
    }
    // Optional texts: they may be left out, as kJob shows, but a number is not converted to text.
    for (const char *key : {"created",
                            "model",
                            "webVoice",
                            "inputScript",
                            "reviewStage",
                            "characterId",
                            "sceneId",
                            "sourceImageJobId",
                            "adoptedFrom",
                            "episodeVersionId",
                            "sourceJobId",
                            "error",
                            "gatewayRequestId",
                            "batchId",
                            "workflowId",
                            "audioText"})
        QTest::addRow("%s number", key) << QByteArray(key) << QByteArray("5");
    // Optional integers: neither the text "1" nor the fraction 1.5 is rounded or converted.
    for (const char *key : {"shotId", "consistencyVersion", "episodeNumber"}) {
        QTest::addRow("%s text", key) << QByteArray(key) << QByteArray(R"("1")");
        QTest::addRow("%s real", key) << QByteArray(key) << QByteArray("1.5");
    }
    // Id lists: a single text is not wrapped into a list of one, and an object is refused too.
    for (const char *key : {"referenceJobIds", "dependencyJobIds"}) {
        QTest::addRow("%s map", key) << QByteArray(key) << QByteArray("{}");
        QTest::addRow("%s text", key) << QByteArray(key) << QByteArray(R"("a")");
    }
}

void TestTavviRecords::jobFailures()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    const QByteArray entry = withKey(kJob, key.constData(), value);
    const QString failure = failureOf([&entry]() { job(entry); });
    // The message has to name the offending key. An entry read without error gives an empty
    // message, which fails the same check.
    QVERIFY2(failure.contains(QString::fromUtf8(key)), qPrintable(failure));
}

// The blocks column is wider than polling: paused and needs_reconciliation jobs are not polled but
// still block editing. Only succeeded and failed jobs release it.
void TestTavviRecords::jobStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("polling");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<bool>("blocks");
    QTest::newRow("queued") << u"queued"_s << true << false << true;
    QTest::newRow("submitting") << u"submitting"_s << true << false << true;
    QTest::newRow("running") << u"running"_s << true << false << true;
    QTest::newRow("paused") << u"paused"_s << false << false << true;
    QTest::newRow("needs_reconciliation") << u"needs_reconciliation"_s << false << false << true;
    QTest::newRow("succeeded") << u"succeeded"_s << false << true << false;
    QTest::newRow("failed") << u"failed"_s << false << false << false;
}

void TestTavviRecords::jobStatus()
{
    QFETCH(QString, status);
    QFETCH(bool, polling);
    QFETCH(bool, succeeded);
    QFETCH(bool, blocks);
    Json entry = j(kJob);
    entry["status"] = status;
    const TavviJob read = TavviJob::fromJson(entry);
    QCOMPARE(read.polling(), polling);
    QCOMPARE(read.succeeded(), succeeded);
    QCOMPARE(read.blocksEditing(), blocks);
}

// Shots are compared field by field: key order does not count, 5 equals 5.0, and the recorded
// extra key is ignored.
void TestTavviRecords::matchesShot_data()
{
    QTest::addColumn<QByteArray>("inputShot");
    QTest::addColumn<QByteArray>("shot");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same in another order")
        << QByteArray(R"({"id":2,"prompt":"p","duration":5,"characterIds":["a"],"extra":1})")
        << QByteArray(R"({"characterIds":["a"],"duration":5.0,"prompt":"p","id":2})") << true;
    QTest::newRow("changed prompt") << QByteArray(R"({"id":2,"prompt":"p"})")
                                    << QByteArray(R"({"id":2,"prompt":"q"})") << false;
    // A field is read by its key, so a null field and a missing one hold the same value.
    QTest::newRow("null against missing")
        << QByteArray(R"({"id":2,"endState":null})") << QByteArray(R"({"id":2})") << true;
    // Both sides are equal here, but their id is 3 while matchesShot gives the job shotId 2, so
    // equal content is not enough.
    QTest::newRow("other shot") << QByteArray(R"({"id":3})") << QByteArray(R"({"id":3})") << false;
}

void TestTavviRecords::matchesShot()
{
    QFETCH(QByteArray, inputShot);
    QFETCH(QByteArray, shot);
    QFETCH(bool, matches);
    const TavviJob read = job(withKey(withKey(kJob, "shotId", "2"), "inputShot", inputShot));
    QCOMPARE(read.matchesShot(j(shot)), matches);
}

// Compares the recorded inputShots with the draft's whole shot list. The unknown key x may differ
// and 1 equals 1.0, but a changed name, a shorter list or the same shots in another order all end
// the match.
void TestTavviRecords::matchesProject()
{
    const TavviJob read =
        job(withKey(kJob, "inputShots", R"([{"id":1,"name":"a"},{"id":2,"x":1}])"));
    QVERIFY(read.matchesProject(j(R"([{"name":"a","id":1.0},{"id":2,"x":2}])")));
    QVERIFY(!read.matchesProject(j(R"([{"id":1,"name":"b"},{"id":2}])")));
    QVERIFY(!read.matchesProject(j(R"([{"id":1,"name":"a"}])")));
    QVERIFY(!read.matchesProject(j(R"([{"id":2},{"id":1,"name":"a"}])")));
}

// The rows are judged against the draft in matchesContext, where the job's shot 2 is the last one
// and follows shot 1, whose endState is open.
void TestTavviRecords::matchesContext_data()
{
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<bool>("matches");
    const QByteArray base = withKey(kJob, "shotId", "2");
    // Agrees with that draft throughout: previousEndState is the open of shot 1, and
    // nextStartState is null because no shot follows shot 2.
    const QByteArray context =
        R"({"style":"noir","ratio":"16:9","characters":[{"name":"abc","age":3}],)"
        R"("scenes":[{"id":"s1"}],"previousEndState":"open","nextStartState":null})";
    // No context is recorded here either, so the version alone decides: 2 fails, while version 1
    // or none passes below.
    QTest::newRow("version 2") << withKey(base, "consistencyVersion", "2") << false;
    QTest::newRow("empty context, no version") << base << true;
    QTest::newRow("version 1, empty context") << withKey(base, "consistencyVersion", "1") << true;
    QTest::newRow("full context") << withKey(base, "inputContext", context) << true;
    QTest::newRow("other style") << withKey(
                                        base, "inputContext", R"({"style":"ink","ratio":"16:9"})")
                                 << false;
    // The character is found by content, and only the age differs, 4 against the draft's 3.
    QTest::newRow("changed character")
        << withKey(base,
                   "inputContext",
                   R"({"style":"noir","ratio":"16:9","characters":[{"name":"abc","age":4}]})")
        << false;
    QTest::newRow("missing scene")
        << withKey(
               base, "inputContext", R"({"style":"noir","ratio":"16:9","scenes":[{"id":"s9"}]})")
        << false;
    QTest::newRow("wrong previous end state")
        << withKey(
               base,
               "inputContext",
               R"({"style":"noir","ratio":"16:9","previousEndState":"shut","nextStartState":null})")
        << false;
    // The recorded nextStartState "x" does not agree with the draft, yet the row matches: without
    // a previousEndState the neighbouring shots are not held against the job.
    QTest::newRow("no previous end state recorded")
        << withKey(base, "inputContext", R"({"style":"noir","ratio":"16:9","nextStartState":"x"})")
        << true;
    // Shot 9 is not in the draft, so it has no neighbours to compare and the recorded "x" does no
    // harm.
    QTest::newRow("shot removed")
        << withKey(withKey(base, "shotId", "9"),
                   "inputContext",
                   R"({"style":"noir","ratio":"16:9","previousEndState":"x"})")
        << true;
}

void TestTavviRecords::matchesContext()
{
    QFETCH(QByteArray, job);
    QFETCH(bool, matches);
    const Json draft =
        j(R"({"style":"noir","ratio":"16:9","characters":[{"age":3,"name":"abc"}],)"
          R"("scenes":[{"id":"s1"}],"shots":[{"id":1,"endState":"open"},{"id":2}]})");
    // The fetched row variable job hides the helper function of that name, hence the global
    // qualifier.
    QCOMPARE(::job(job).matchesContext(draft), matches);
}

// The last job of each list is the one tested, and the jobs before it are what its ids refer to.
// Keep top at the end when adding rows.
void TestTavviRecords::matchesReferences_data()
{
    QTest::addColumn<QByteArray>("jobs");
    QTest::addColumn<bool>("matches");
    const QByteArray look =
        R"({"id":"look","kind":"image","status":"succeeded","characterId":"c","inputContext":{"style":"noir","ratio":"1:1"}})";
    const QByteArray newer =
        R"({"id":"newer","kind":"image","status":"succeeded","characterId":"c","inputContext":{"style":"noir","ratio":"1:1"}})";
    const QByteArray image =
        R"({"id":"img","kind":"image","status":"succeeded","shotId":1,"inputShot":{"id":1}})";
    QTest::newRow("no references, no source")
        << QByteArray(R"([{"id":"top","kind":"video","status":"running"}])") << true;
    QTest::newRow("current look")
        << QByteArray(
               "[" + look +
               R"(,{"id":"top","kind":"video","status":"running","referenceJobIds":["look"]}])")
        << true;
    // Both looks belong to character c and fit the draft, but newer stands first in the list. It
    // takes the place of look, so a job still referring to look no longer matches. List order
    // decides here, as neither entry has a created value.
    QTest::newRow("displaced look")
        << QByteArray(
               "[" + newer + "," + look +
               R"(,{"id":"top","kind":"video","status":"running","referenceJobIds":["look"]}])")
        << false;
    QTest::newRow("missing reference")
        << QByteArray(
               R"([{"id":"top","kind":"video","status":"running","referenceJobIds":["gone"]}])")
        << false;
    QTest::newRow("source image current")
        << QByteArray(
               "[" + image +
               R"(,{"id":"top","kind":"video","status":"running","shotId":1,"inputShot":{"id":1},"sourceImageJobId":"img"}])")
        << true;
    // The list offers img for shot 1, while the job was made from old, so it fails.
    QTest::newRow("source image not chosen")
        << QByteArray(
               "[" + image +
               R"(,{"id":"top","kind":"video","status":"running","shotId":1,"inputShot":{"id":1},"sourceImageJobId":"old"}])")
        << false;
    // A job that is its own source has to give false and not follow itself forever.
    QTest::newRow("image naming itself")
        << QByteArray(
               R"([{"id":"top","kind":"image","status":"succeeded","shotId":1,"inputShot":{"id":1},"sourceImageJobId":"top"}])")
        << false;
    // Here top uses i1, the first image for the shot, and i1 in turn names i2. Standing after i1
    // in the list does not make i2 spoil the chain.
    QTest::newRow("chain of source images")
        << QByteArray(
               R"([{"id":"i1","kind":"image","status":"succeeded","shotId":1,"inputShot":{"id":1},"sourceImageJobId":"i2"},)"
               R"({"id":"i2","kind":"image","status":"succeeded","shotId":1,"inputShot":{"id":1}},)"
               R"({"id":"top","kind":"video","status":"running","shotId":1,"inputShot":{"id":1},"sourceImageJobId":"i1"}])")
        << true;
    // Following the sources goes from a to b and back to a. The walk must notice the repeat, stop
    // and report no match.
    QTest::newRow("two-job loop")
        << QByteArray(
               R"([{"id":"a","kind":"image","status":"succeeded","shotId":1,"inputShot":{"id":1},"sourceImageJobId":"b"},)"
               R"({"id":"b","kind":"image","status":"succeeded","shotId":1,"inputShot":{"id":1},"sourceImageJobId":"a"},)"
               R"({"id":"top","kind":"video","status":"running","shotId":1,"inputShot":{"id":1},"sourceImageJobId":"a"}])")
        << false;
}

void TestTavviRecords::matchesReferences()
{
    QFETCH(QByteArray, jobs);
    QFETCH(bool, matches);
    QList<TavviJob> list;
    // The parsed array is a temporary, but the range-based loop keeps it alive until the last
    // entry has been read.
    for (const Json &entry : j(jobs))
        list.append(TavviJob::fromJson(entry));
    // This draft holds no media selections, so the image for shot 1 is settled by the job list
    // alone.
    const Json draft = j(R"({"style":"noir","ratio":"1:1","shots":[{"id":1}]})");
    QCOMPARE(list.constLast().matchesReferences(list, draft), matches);
}

// Two images fit the same shot and the video was made from the second. Whether it matches then
// depends on the selection stored in the draft for the job's own episode number and version.
void TestTavviRecords::matchesReferencesFollowsTheChosenImage()
{
    const QByteArray image =
        R"({"kind":"image","status":"succeeded","shotId":1,"inputShot":{"id":1}})";
    QList<TavviJob> jobs{job(withKey(image, "id", R"("img1")")),
                         job(withKey(image, "id", R"("img2")")),
                         job(R"({"id":"top","kind":"video","status":"running","shotId":1,)"
                             R"("episodeNumber":2,"episodeVersionId":"v",)"
                             R"("inputShot":{"id":1},"sourceImageJobId":"img2"})")};
    // The image text has no episode keys, so both images would read as episode 1, version
    // original. They are moved to the episode and version of the video, which sets its own.
    for (qsizetype i = 0; i < 2; ++i) {
        jobs[i].episodeNumber = 2;
        jobs[i].episodeVersionId = u"v"_s;
    }
    // Without a selection the first image, img1, counts as chosen, so a video made from img2 does
    // not match.
    const Json unchosen = j(R"({"shots":[{"id":1}]})");
    QVERIFY(!jobs.constLast().matchesReferences(jobs, unchosen));
    // The selection is looked up by episode number, then version, then a key of kind and shot id:
    // 2, v, image:1 leads to img2.
    const Json chosen = j(R"({"shots":[{"id":1}],"webDetails":{"mediaSelections":)"
                          R"({"2":{"v":{"image:1":"img2"}}}}})");
    QVERIFY(jobs.constLast().matchesReferences(jobs, chosen));
    // The same choice stored under version original has no effect on a job of version v, so the
    // result is the same as with no selection.
    const Json otherVersion = j(R"({"shots":[{"id":1}],"webDetails":{"mediaSelections":)"
                                R"({"2":{"original":{"image:1":"img2"}}}}})");
    QVERIFY(!jobs.constLast().matchesReferences(jobs, otherVersion));
}

// The guiless main runs the tests with a QCoreApplication, so no display is needed. The moc file
// has to be included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestTavviRecords)
#include "tst_tavvi_records.moc"
