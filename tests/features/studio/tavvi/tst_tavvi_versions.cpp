/*
 * Exercises the Tavvi document functions for episode versions, media selections and shot resets by
 * passing JSON text in and comparing the JSON text that comes out. Most cases are data rows: a
 * function name or an input document goes through a small dispatcher, and a result beginning with
 * an exclamation mark stands for the message of a thrown failure. Since the comparison is on text,
 * the order of keys in an expected document matters as much as the values. Where a call needs the
 * time or a new id, a FixedSources object must be alive first so that both can be predicted. The
 * longer tests chain calls, feeding the document returned by one into the next.
 */
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_clock.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"

#include "core/app_exception.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// expected with ID<n> replaced by the n-th fixed id.
QByteArray withIds(QByteArray expected)
{
    // Only ID1 to ID9 are known. An expected text with ID10 would be read as ID1 followed by a
    // zero, so a row that needs ten ids needs a different marker.
    for (int n = 9; n >= 1; --n)
        expected.replace("ID" + QByteArray::number(n), fixedId(n));
    return expected;
}

// Builds a job through the same fromJson the document code uses, so a field left out of the entry
// takes the default of TavviJob. The rows rely on that: a job without an episode or version counts
// as belonging to episode 1 and version original.
TavviJob job(const QByteArray &entry)
{
    return TavviJob::fromJson(j(entry));
}

// Keeps the order and the duplicates of the list, because the reset rows check both the order of
// the hidden ids and that a repeated job is hidden once.
QList<TavviJob> jobs(const QByteArray &list)
{
    QList<TavviJob> result;
    for (const Json &entry : j(list))
        result.append(TavviJob::fromJson(entry));
    return result;
}

// The record of an episode 1 that has only its first version and no snapshot yet. It is spliced as
// raw text into inputs and expected outputs alike, so changing it changes both sides of the rows
// that use it.
const QByteArray kRecord =
    R"({"1":{"currentId":"original","versions":[{"id":"original","label":"V1"}]}})";

} // namespace

// Qt Test runs each private slot once, or once per row if a slot of the same name ending in _data
// exists, so the two names of a pair must stay in step. The Q_OBJECT class lives in a .cpp, which
// is why the .moc file is included at the end.
class TestTavviVersions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeText_data();
    void timeText();
    void versions_data();
    void versions();
    void captureChangesTheDocumentInPlace();
    void captureFailsBeforeWriting();
    void createStopsAtTheLimit();
    void versionCycle();
    void chooseMedia_data();
    void chooseMedia();
    void selectionsFollowTheEpisode();
    void resets_data();
    void resets();
    void resetHidesJob_data();
    void resetHidesJob();
    void shotComplete_data();
    void shotComplete();
    void persistAndRestoreAreInverse_data();
    void persistAndRestoreAreInverse();
};

// The rows show that the fraction has three digits when the time falls on a whole millisecond and
// six otherwise. A whole second therefore prints .000, while one microsecond past it prints
// .000001.
void TestTavviVersions::timeText_data()
{
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QString>("expected");
    QTest::newRow("milliseconds") << 1767225600123000LL << u"2026-01-01T00:00:00.123Z"_s;
    QTest::newRow("microseconds") << 1767225600123456LL << u"2026-01-01T00:00:00.123456Z"_s;
    QTest::newRow("a microsecond") << 1767225600000001LL << u"2026-01-01T00:00:00.000001Z"_s;
    QTest::newRow("whole second") << 1767225600000000LL << u"2026-01-01T00:00:00.000Z"_s;
}

void TestTavviVersions::timeText()
{
    QFETCH(qint64, micros);
    QFETCH(QString, expected);
    QCOMPARE(tavviTimeText(micros), expected);
    // Fixes the clock at the same instant, so tavviNow has to give the text that tavviTimeText
    // gave for the number. It must be created before the call and stay in scope during it.
    FixedSources sources(micros);
    QCOMPARE(tavviNow(), expected);
}

// The argument column is text for two uses: an episode number for versionId, where empty means the
// current episode, and the target version id for switch. The versions and create rows leave it
// empty.
void TestTavviVersions::versions_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("expected");

    // A document that was never versioned still reports one version, so callers need not treat a
    // missing record as a special case. The next row shows the same answer for a record whose list
    // is empty.
    QTest::newRow("versions without webDetails")
        << u"versions"_s << QByteArray(R"({"title":"T"})") << QString()
        << QByteArray(R"([{"id":"original","label":"V1"}])");
    QTest::newRow("versions of an empty list")
        << u"versions"_s
        << QByteArray(
               R"({"webDetails":{"episodeVersions":{"1":{"currentId":"original","versions":[]}}}})")
        << QString() << QByteArray(R"([{"id":"original","label":"V1"}])");
    // Only the list of episode 2 is read, and the stray number 7 in it is dropped. An entry
    // without a label is kept as it is rather than given one.
    QTest::newRow("versions of episode 2")
        << u"versions"_s
        << QByteArray(
               R"({"episodeNumber":2,"webDetails":{"episodeVersions":{"1":{"versions":[{"id":"a"}]},)"
               R"("2":{"currentId":"b","versions":[{"id":"original"},7,{"id":"b","label":"V2"}]}}}})")
        << QString() << QByteArray(R"([{"id":"original"},{"id":"b","label":"V2"}])");
    QTest::newRow("version id without webDetails")
        << u"versionId"_s << QByteArray(R"({})") << QString() << QByteArray(R"("original")");
    QTest::newRow("version id of the current episode")
        << u"versionId"_s
        << QByteArray(
               R"({"episodeNumber":2,"webDetails":{"episodeVersions":{"2":{"currentId":"v"}}}})")
        << QString() << QByteArray(R"("v")");
    // The explicit episode wins over the document's own: episodeNumber is 2, yet the argument 1
    // selects the record of episode 1 and gives w.
    QTest::newRow("version id of a given episode")
        << u"versionId"_s
        << QByteArray(
               R"({"episodeNumber":2,"webDetails":{"episodeVersions":{"1":{"currentId":"w"}}}})")
        << u"1"_s << QByteArray(R"("w")");
    // A currentId of the wrong type is treated like a missing one and falls back to original
    // instead of failing.
    QTest::newRow("version id not text")
        << u"versionId"_s
        << QByteArray(R"({"webDetails":{"episodeVersions":{"1":{"currentId":3}}}})") << QString()
        << QByteArray(R"("original")");

    // Creating first captures the version being left, so V1 gains a snapshot, then adds V2 with
    // the same content. Both snapshots hold stage 3, since they describe the state before the
    // change; only the working copy goes back to stage 1 because it has shots. The snapshot title
    // is empty although the document's title is T.
    QTest::newRow("first create with shots")
        << u"create"_s << QByteArray(R"({"title":"T","script":"s","stage":3,"shots":[{"id":1}]})")
        << QString()
        << withIds(
               R"({"title":"T","script":"s","stage":1,"shots":[{"id":1}],"webDetails":{"episodeVersions":{"1":)"
               R"({"currentId":"ID1","versions":[{"id":"original","label":"V1","snapshot":)"
               R"({"number":1,"title":"","script":"s","stage":3,"shots":[{"id":1}],"junctions":null,"style":null,)"
               R"("shotGroups":{},"assets":{"characters":[],"scenes":[]}}},)"
               R"({"id":"ID1","label":"V2","created":"2026-01-01T00:00:00.123Z","snapshot":)"
               R"({"number":1,"title":"","script":"s","stage":3,"shots":[{"id":1}],"junctions":null,"style":null,)"
               R"("shotGroups":{},"assets":{"characters":[],"scenes":[]}}}]}}}})");
    // With an empty shot list the working stage becomes 0 instead of 1. The snapshots take only
    // the groups of their own episode, so the outer key "1" is gone and shotGroups starts at shot
    // 3.
    QTest::newRow("create without shots restarts at the script")
        << u"create"_s
        << QByteArray(
               R"({"stage":2,"shots":[],"characters":[{"id":"c"}],"webDetails":{"shotGroups":{"1":{"3":{"g":1}}}}})")
        << QString()
        << withIds(
               R"({"stage":0,"shots":[],"characters":[{"id":"c"}],"webDetails":{"shotGroups":{"1":{"3":{"g":1}}},)"
               R"("episodeVersions":{"1":{"currentId":"ID1","versions":[{"id":"original","label":"V1","snapshot":)"
               R"({"number":1,"title":"","script":null,"stage":2,"shots":[],"junctions":null,"style":null,)"
               R"("shotGroups":{"3":{"g":1}},"assets":{"characters":[{"id":"c"}],"scenes":[]}}},)"
               R"({"id":"ID1","label":"V2","created":"2026-01-01T00:00:00.123Z","snapshot":)"
               R"({"number":1,"title":"","script":null,"stage":2,"shots":[],"junctions":null,"style":null,)"
               R"("shotGroups":{"3":{"g":1}},"assets":{"characters":[{"id":"c"}],"scenes":[]}}}]}}}})");
    // The label comes from the length of the list: two versions exist, so the new one is V3. The
    // current version b has its old snapshot overwritten with the present script, while original
    // is not current and stays without one. Fields absent from the document are stored as null,
    // and the missing stage is appended as 0.
    QTest::newRow("create a third version labels V3")
        << u"create"_s
        << QByteArray(
               R"({"script":"s","webDetails":{"episodeVersions":{"1":{"currentId":"b","versions":)"
               R"([{"id":"original","label":"V1"},{"id":"b","label":"V2","created":"x","snapshot":{"script":"old"}}]}}}})")
        << QString()
        << withIds(
               R"({"script":"s","webDetails":{"episodeVersions":{"1":{"currentId":"ID1","versions":)"
               R"([{"id":"original","label":"V1"},{"id":"b","label":"V2","created":"x","snapshot":)"
               R"({"number":1,"title":"","script":"s","stage":null,"shots":null,"junctions":null,"style":null,)"
               R"("shotGroups":{},"assets":{"characters":[],"scenes":[]}}},)"
               R"({"id":"ID1","label":"V3","created":"2026-01-01T00:00:00.123Z","snapshot":)"
               R"({"number":1,"title":"","script":"s","stage":null,"shots":null,"junctions":null,"style":null,)"
               R"("shotGroups":{},"assets":{"characters":[],"scenes":[]}}}]}}},"stage":0})");
    // The current version has to be captured before a new one is added, and that needs an entry
    // with its id. With currentId gone there is nowhere to store the work, so the create fails.
    QTest::newRow("create with a broken current id")
        << u"create"_s
        << QByteArray(
               R"({"webDetails":{"episodeVersions":{"1":{"currentId":"gone","versions":[{"id":"original"}]}}}})")
        << QString() << QByteArray("!episode_version_not_found");

    // No snapshot is taken or restored, but the result is not a plain copy either: the working
    // script "new" is written over "old" in the episode entry.
    QTest::newRow("switch to the current id returns the synchronised copy")
        << u"switch"_s
        << QByteArray(
               R"({"script":"new","episodes":[{"number":1,"script":"old"}],"webDetails":{"episodeVersions":)" +
               kRecord + "}}")
        << u"original"_s
        << QByteArray(
               R"({"script":"new","episodes":[{"number":1,"script":"new"}],"webDetails":{"episodeVersions":)" +
               kRecord + "}}");
    QTest::newRow("switch to an unknown id") << u"switch"_s << QByteArray(R"({"script":"s"})")
                                             << u"v9"_s << QByteArray("!episode_version_not_found");
    // Leaving v2 stores its script "two" as a snapshot, then the snapshot of original replaces the
    // working fields. Its snapshot has no stage, so stage 3 remains. Assets are merged rather than
    // replaced: the present b wins over the old one, n is not doubled, and the missing a and s are
    // appended. The shot groups return under their episode number.
    QTest::newRow("switch restores and brings assets back")
        << u"switch"_s
        << QByteArray(
               R"({"title":"P","script":"two","stage":3,"characters":[{"id":"b"},{"name":"n"}],"scenes":[],)"
               R"("webDetails":{"episodeVersions":{"1":{"currentId":"v2","versions":[{"id":"original","label":"V1","snapshot":)"
               R"({"number":1,"script":"one","shots":[{"id":5}],"shotGroups":{"5":{"x":1}},)"
               R"("assets":{"characters":[{"id":"a"},{"id":"b","old":true},{"name":"n"}],"scenes":[{"id":"s"}]}}},)"
               R"({"id":"v2","label":"V2"}]}}}})")
        << u"original"_s
        << QByteArray(
               R"({"title":"P","script":"one","stage":3,"characters":[{"id":"b"},{"name":"n"},{"id":"a"}],"scenes":[{"id":"s"}],)"
               R"("webDetails":{"episodeVersions":{"1":{"currentId":"original","versions":[{"id":"original","label":"V1","snapshot":)"
               R"({"number":1,"script":"one","shots":[{"id":5}],"shotGroups":{"5":{"x":1}},)"
               R"("assets":{"characters":[{"id":"a"},{"id":"b","old":true},{"name":"n"}],"scenes":[{"id":"s"}]}}},)"
               R"({"id":"v2","label":"V2","snapshot":{"number":1,"title":"","script":"two","stage":3,"shots":null,)"
               R"("junctions":null,"style":null,"shotGroups":{},"assets":{"characters":[{"id":"b"},{"name":"n"}],"scenes":[]}}}]}},)"
               R"("shotGroups":{"1":{"5":{"x":1}}}},"shots":[{"id":5}],)"
               R"("episodes":[{"number":1,"title":"","script":"one","stage":3,"shots":[{"id":5}],"junctions":null,"style":null}]})");
}

// FixedSources is created for all rows, though only create needs its id and time. Create takes the
// first fixed id, which is why the expected texts use ID1.
void TestTavviVersions::versions()
{
    QFETCH(QString, function);
    QFETCH(QByteArray, input);
    QFETCH(QString, argument);
    QFETCH(QByteArray, expected);
    FixedSources sources;
    // The declared return type Json brings lists, documents and ids to one form, so a version id
    // is compared with its quotes, as in "original".
    const auto run = [&function, &argument](const Json &document) -> Json {
        if (function == u"versions"_s)
            return tavviVersions(document);
        if (function == u"versionId"_s) {
            const std::optional<qint64> episode =
                argument.isEmpty() ? std::nullopt : std::optional<qint64>(argument.toLongLong());
            return tavviVersionId(document, episode);
        }
        if (function == u"create"_s)
            return tavviCreateVersion(document);
        // Any function name not matched above ends up here, so a misspelt name in a row would run
        // a switch rather than report an unknown function.
        return tavviSwitchVersion(document, argument);
    };
    QCOMPARE(outcome(j(input), run), expected);
}

// Capture writes through its parameter, unlike create and switch, which return a new document. It
// fills the snapshot of the current version and leaves the working fields as they were.
void TestTavviVersions::captureChangesTheDocumentInPlace()
{
    Json document =
        j(R"({"title":"T","script":"s","stage":2,"shots":[{"id":1}],"characters":[{"id":"c1"}],)"
          R"("webDetails":{"episodeVersions":)" +
          kRecord + "}}");
    tavviCaptureVersion(document);
    QCOMPARE(
        text(document),
        QByteArray(
            R"({"title":"T","script":"s","stage":2,"shots":[{"id":1}],"characters":[{"id":"c1"}],)"
            R"("webDetails":{"episodeVersions":{"1":{"currentId":"original","versions":[{"id":"original",)"
            R"("label":"V1","snapshot":{"number":1,"title":"","script":"s","stage":2,"shots":[{"id":1}],)"
            R"("junctions":null,"style":null,"shotGroups":{},"assets":{"characters":[{"id":"c1"}],"scenes":[]}}}]}}}})"));

    // The record belongs to episode 2 while the document is at episode 1. Capture finds nothing to
    // update and must not create a record for episode 1, so the text stays identical.
    Json withoutRecord =
        j(R"({"script":"s","webDetails":{"episodeVersions":{"2":{"currentId":"x"}}}})");
    const QByteArray before = text(withoutRecord);
    tavviCaptureVersion(withoutRecord);
    QCOMPARE(text(withoutRecord), before);
}

// A record whose currentId matches none of its versions must make capture fail with the document
// untouched, because an in-place change cannot be undone by the caller.
void TestTavviVersions::captureFailsBeforeWriting()
{
    Json document =
        j(R"({"script":"s","webDetails":{"episodeVersions":{"1":{"currentId":"x","versions":)"
          R"([{"id":"original","label":"V1"}]}}}})");
    const QByteArray before = text(document);
    // This check proves that the call throws. The try block below repeats it only to read the
    // message, and on its own would pass silently if nothing were thrown.
    QVERIFY_THROWS_EXCEPTION(AppException, tavviCaptureVersion(document));
    try {
        tavviCaptureVersion(document);
    } catch (const AppException &failure) {
        QCOMPARE(failure.message(), u"episode_version_not_found"_s);
    }
    // Covers both failed calls above, so neither may have left a partial change.
    QCOMPARE(text(document), before);
}

void TestTavviVersions::createStopsAtTheLimit()
{
    FixedSources sources;
    Json versions = Json::array();
    // The first entry must be called original to match the currentId set below; otherwise create
    // could not capture the current version. The other ids are just their index, which keeps them
    // distinct.
    for (int i = 0; i < kTavviVersionLimit; ++i)
        versions.push_back(Json{{"id", i == 0 ? std::string("original") : std::to_string(i)}});
    Json document = Json::object();
    document["webDetails"]["episodeVersions"]["1"]["currentId"] = "original";
    document["webDetails"]["episodeVersions"]["1"]["versions"] = versions;
    QCOMPARE(outcome(document, [](const Json &d) { return tavviCreateVersion(d); }),
             QByteArray("!episode_version_limit"));

    // One below the limit must still work. Removing the last entry leaves 999 versions, so the new
    // one is the thousandth and gets the label V1000; a change to kTavviVersionLimit means
    // changing that text too. The original entry sits at the front and survives the erase.
    versions.erase(versions.end() - 1);
    document["webDetails"]["episodeVersions"]["1"]["versions"] = versions;
    const Json created = tavviCreateVersion(document);
    const Json &last = created["webDetails"]["episodeVersions"]["1"]["versions"].back();
    QCOMPARE(last["label"].get<QString>(), u"V1000"_s);
}

// Goes from V1 to V2, edits V2, returns to V1 and then to V2 again. Each version must come back
// with its own script and shots, while the characters are shared and only grow when versions are
// switched.
void TestTavviVersions::versionCycle()
{
    FixedSources sources;
    const Json start = j(
        R"({"title":"P","script":"one","stage":2,"shots":[{"id":1,"name":"a"}],"style":"noir",)"
        R"("characters":[{"id":"hero","name":"H"},{"id":"foe","name":"F"}],"scenes":[{"id":"s1"}],)"
        R"("episodeNumber":1,"episodes":[{"number":1,"title":"Pilot"},{"number":2,"title":"Next","script":"e2"}]})");
    // The new version is already the current one on return, so the edits below are made to V2's
    // working copy. They reach its snapshot only when the switch captures it.
    Json v2 = tavviCreateVersion(start);
    QCOMPARE(tavviVersionId(v2), QString::fromLatin1(fixedId(1)));
    v2["script"] = "two";
    v2["shots"] = j(R"([{"id":1,"name":"b"},{"id":2}])");
    // Removes foe from the working copy of V2. The snapshot of V1 still holds it, which lets the
    // switch back restore it.
    v2["characters"].erase(1);
    v2["characters"].push_back(j(R"({"id":"new","name":"N"})"));

    const Json v1 = tavviSwitchVersion(v2, u"original"_s);
    QCOMPARE(tavviVersionId(v1), u"original"_s);
    QCOMPARE(text(v1["script"]), QByteArray(R"("one")"));
    QCOMPARE(text(v1["shots"]), QByteArray(R"([{"id":1,"name":"a"}])"));
    // The order shows how the merge works: hero and new are kept from the working copy, then foe
    // is appended from the snapshot. It does not return to its former second place.
    QCOMPARE(text(v1["characters"]),
             QByteArray(
                 R"([{"id":"hero","name":"H"},{"id":"new","name":"N"},{"id":"foe","name":"F"}])"));
    // The episode entry is synchronised with the restored fields and keeps its own title, Pilot.
    // Stage is 2 again, the value from before the create lowered the working copy to 1.
    QCOMPARE(
        text(v1["episodes"][0]),
        QByteArray(
            R"({"number":1,"title":"Pilot","script":"one","stage":2,"shots":[{"id":1,"name":"a"}],"style":"noir"})"));
    // Episode 2 is not current, so its script is untouched, but it does receive the style of the
    // document.
    QCOMPARE(text(v1["episodes"][1]),
             QByteArray(R"({"number":2,"title":"Next","script":"e2","style":"noir"})"));

    const Json back = tavviSwitchVersion(v1, QString::fromLatin1(fixedId(1)));
    QCOMPARE(tavviVersionId(back), QString::fromLatin1(fixedId(1)));
    QCOMPARE(text(back["script"]), QByteArray(R"("two")"));
    QCOMPARE(text(back["shots"]), QByteArray(R"([{"id":1,"name":"b"},{"id":2}])"));
    // Stage 1 is what the create gave V2, so the value travelled through the snapshot taken on
    // leaving it. The count below shows that switching adds no versions.
    QCOMPARE(text(back["stage"]), QByteArray(R"(1)"));
    QCOMPARE(tavviVersions(back).size(), size_t(2));
}

// A selection is filed under episode, then version, then a key made of the job kind and shot id,
// such as video:3. The jobs that are refused have the wrong kind, status, episode or version.
void TestTavviVersions::chooseMedia_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("jobEntry");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray image = R"({"id":"j1","kind":"image","status":"succeeded","shotId":3})";
    // An export covers the whole episode, so its key is export:composite instead of one with a
    // shot id. The missing levels down to the original version are created on the way.
    QTest::newRow("export without shot")
        << QByteArray(R"({"title":"T"})")
        << QByteArray(R"({"id":"e","kind":"export","status":"succeeded"})")
        << QByteArray(
               R"({"title":"T","webDetails":{"mediaSelections":{"1":{"original":{"export:composite":"e"}}}}})");
    // The key holds one job id, so choosing another video for shot 3 replaces the old one in place
    // and leaves the image selection alone.
    QTest::newRow("second video replaces the first")
        << QByteArray(
               R"({"webDetails":{"mediaSelections":{"1":{"original":{"video:3":"old","image:3":"i"}}}}})")
        << QByteArray(R"({"id":"new","kind":"video","status":"succeeded","shotId":3})")
        << QByteArray(
               R"({"webDetails":{"mediaSelections":{"1":{"original":{"video:3":"new","image:3":"i"}}}}})");
    QTest::newRow("in the current version of episode 2")
        << QByteArray(
               R"({"episodeNumber":2,"webDetails":{"episodeVersions":{"2":{"currentId":"v"}}}})")
        << QByteArray(
               R"({"id":"j","kind":"image","status":"succeeded","shotId":4,"episodeNumber":2,"episodeVersionId":"v"})")
        << QByteArray(
               R"({"episodeNumber":2,"webDetails":{"episodeVersions":{"2":{"currentId":"v"}},)"
               R"("mediaSelections":{"2":{"v":{"image:4":"j"}}}}})");
    QTest::newRow("audio job") << QByteArray(R"({})")
                               << QByteArray(R"({"id":"a","kind":"audio","status":"succeeded"})")
                               << QByteArray("!invalid_media_selection");
    QTest::newRow("failed job") << QByteArray(R"({})")
                                << QByteArray(
                                       R"({"id":"a","kind":"image","status":"failed","shotId":1})")
                                << QByteArray("!invalid_media_selection");
    // The job names no episode and so counts as episode 1, while the document is at episode 2. The
    // next row does the same with versions: the job counts as original, but v is current.
    QTest::newRow("other episode")
        << QByteArray(R"({"episodeNumber":2})") << image << QByteArray("!invalid_media_selection");
    QTest::newRow("other version")
        << QByteArray(R"({"webDetails":{"episodeVersions":{"1":{"currentId":"v"}}}})") << image
        << QByteArray("!invalid_media_selection");
}

void TestTavviVersions::chooseMedia()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, jobEntry);
    QFETCH(QByteArray, expected);
    const TavviJob chosen = job(jobEntry);
    QCOMPARE(outcome(j(input), [&chosen](const Json &d) { return tavviChooseMedia(d, chosen); }),
             expected);
}

// Selections are looked up by the current episode and version, so changing the episode changes the
// answer without moving any data. A document without selections gives an empty object, not null.
void TestTavviVersions::selectionsFollowTheEpisode()
{
    const Json document = j(
        R"({"script":"a","episodeNumber":1,"episodes":[{"number":1},{"number":2,"script":"b"}],)"
        R"("webDetails":{"mediaSelections":{"1":{"original":{"image:1":"x"}},"2":{"original":{"image:1":"y"}}}}})");
    QCOMPARE(text(tavviMediaSelections(document)), QByteArray(R"({"image:1":"x"})"));
    const Json second = tavviChangeEpisode(document, 2);
    QCOMPARE(text(tavviMediaSelections(second)), QByteArray(R"({"image:1":"y"})"));
    QCOMPARE(text(tavviMediaSelections(j("{}"))), QByteArray("{}"));
}

// Only the clear rows use the shot and jobList columns; the others pass 0 and an empty list. The
// resets live under clearedShots by episode, version and shot id.
void TestTavviVersions::resets_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<qint64>("shot");
    QTest::addColumn<QByteArray>("jobList");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray shots4 =
        R"([{"id":1,"name":"a","prompt":"p"},{"id":2,"name":"b","prompt":"p"},)"
        R"({"id":3,"name":"c","prompt":"p","sceneId":"s"},{"id":4,"name":"d","prompt":"p"}])";
    // The blank shot a reset leaves behind. It keeps the id, so the shot can still be addressed,
    // but loses the rest, including a field such as sceneId.
    const QByteArray empty3 =
        R"({"id":3,"name":"","prompt":"","framing":"","duration":5,"characterIds":[],"startState":"","endState":""})";
    // Everything tied to shot 3 goes: both junctions touching it, its image and video selections,
    // its group and the composite export that contained it. Position 2 is its index counted from
    // zero. Of the jobs, j1 is hidden once despite appearing twice and b1 because its inputs
    // include shot 3; j2 is for another shot, j3 for another version and j4 for another episode.
    QTest::newRow("reset shot 3 of four")
        << u"clear"_s
        << QByteArray(
               R"({"shots":)" + shots4 +
               R"(,"junctions":[{"fromShotId":1,"toShotId":2},{"fromShotId":2,"toShotId":3},{"fromShotId":3,"toShotId":4}],)"
               R"("webDetails":{"mediaSelections":{"1":{"original":{"image:3":"i","video:3":"v","video:2":"k","export:composite":"e"}}},)"
               R"("shotGroups":{"1":{"3":{"g":1},"2":{"g":2}}}}})")
        << 3LL
        << QByteArray(
               R"([{"id":"j1","kind":"image","status":"succeeded","shotId":3},)"
               R"({"id":"j2","kind":"video","status":"succeeded","shotId":2},)"
               R"({"id":"b1","kind":"bundle","status":"succeeded","inputShots":[{"id":2},{"id":3}]},)"
               R"({"id":"j3","kind":"image","status":"succeeded","shotId":3,"episodeVersionId":"other"},)"
               R"({"id":"j4","kind":"image","status":"succeeded","shotId":3,"episodeNumber":2},)"
               R"({"id":"j1","kind":"image","status":"succeeded","shotId":3}])")
        << QByteArray(
               R"({"shots":[{"id":1,"name":"a","prompt":"p"},{"id":2,"name":"b","prompt":"p"},)" +
               empty3 +
               R"(,{"id":4,"name":"d","prompt":"p"}],"junctions":[{"fromShotId":1,"toShotId":2}],)"
               R"("webDetails":{"mediaSelections":{"1":{"original":{"video:2":"k"}}},"shotGroups":{"1":{"2":{"g":2}}},)"
               R"("clearedShots":{"1":{"original":{"3":{"position":2,"draft":)" +
               empty3 + R"(,"hiddenJobIds":["j1","b1"]}}}}}})");
    // The earlier list is kept and only ids not yet in it are added: old and j1 stay, the second
    // j1 is skipped and j5 is appended. Dropping the old ids would bring back results of the first
    // reset.
    QTest::newRow("reset again extends the hidden ids")
        << u"clear"_s
        << QByteArray(
               R"({"shots":[{"id":3,"name":"x","prompt":"y"}],"junctions":null,"webDetails":{"clearedShots":)"
               R"({"1":{"original":{"3":{"position":0,"hiddenJobIds":["old","j1"]}}}}}})")
        << 3LL
        << QByteArray(
               R"([{"id":"j1","kind":"image","status":"succeeded","shotId":3},{"id":"j5","kind":"video","status":"succeeded","shotId":3}])")
        << QByteArray(R"({"shots":[)" + empty3 +
                      R"(],"junctions":null,"webDetails":{"clearedShots":)"
                      R"({"1":{"original":{"3":{"position":0,"draft":)" +
                      empty3 + R"(,"hiddenJobIds":["old","j1","j5"]}}}}}})");
    // The selections of version v0 stay as they are, even for the same shot, because a reset
    // touches only the current version. An empty entry for original is created beside them.
    QTest::newRow("selections of a version without an entry")
        << u"clear"_s
        << QByteArray(
               R"({"shots":[{"id":3}],"webDetails":{"mediaSelections":{"1":{"v0":{"image:3":"z"}}}}})")
        << 3LL << QByteArray("[]")
        << QByteArray(
               R"({"shots":[)" + empty3 +
               R"(],"webDetails":{"mediaSelections":{"1":{"v0":{"image:3":"z"},"original":{}}},)"
               R"("clearedShots":{"1":{"original":{"3":{"position":0,"draft":)" +
               empty3 + R"(,"hiddenJobIds":[]}}}}}})");
    // No reset record is made for a shot that is not in the list. The value 2.0 is there to show
    // that the copy does not turn it into 2.
    QTest::newRow("unknown shot gives an unchanged copy")
        << u"clear"_s << QByteArray(R"({"shots":[{"id":1}],"x":[1,2.0]})") << 9LL
        << QByteArray("[]") << QByteArray(R"({"shots":[{"id":1}],"x":[1,2.0]})");
    // Persisting takes the unfinished shot out of the list, where it lives on only as the draft in
    // its reset record. The record already matches, so its text does not change.
    QTest::newRow("persist right after a reset")
        << u"persist"_s
        << QByteArray(
               R"({"shots":[{"id":1,"name":"a","prompt":"p"},)" + empty3 +
               R"(],"webDetails":{"clearedShots":{"1":{"original":{"3":{"position":1,"draft":)" +
               empty3 + R"(,"hiddenJobIds":[]}}}}}})")
        << 0LL << QByteArray("[]")
        << QByteArray(
               R"({"shots":[{"id":1,"name":"a","prompt":"p"}],"webDetails":{"clearedShots":{"1":{"original":)"
               R"({"3":{"position":1,"draft":)" +
               empty3 + R"(,"hiddenJobIds":[]}}}}}})");
    // Once the shot has a name and a prompt it stays in the list and needs no draft. The hidden
    // ids remain, so jobs from before the reset do not reappear.
    QTest::newRow("persist a completed shot drops its draft")
        << u"persist"_s
        << QByteArray(
               R"({"shots":[{"id":3,"name":"n","prompt":"p"}],"webDetails":{"clearedShots":{"1":{"original":)"
               R"({"3":{"position":0,"draft":)" +
               empty3 + R"(,"hiddenJobIds":["j1"]}}}}}})")
        << 0LL << QByteArray("[]")
        << QByteArray(
               R"({"shots":[{"id":3,"name":"n","prompt":"p"}],"webDetails":{"clearedShots":{"1":{"original":)"
               R"({"3":{"position":0,"hiddenJobIds":["j1"]}}}}}})");
    // Shot 3 is no longer listed, so its draft is dropped and a later restore cannot bring it
    // back. Shot 1 is unfinished too, but it stays because it has no reset record.
    QTest::newRow("persist drops the draft of a deleted shot")
        << u"persist"_s
        << QByteArray(R"({"shots":[{"id":1}],"webDetails":{"clearedShots":{"1":{"original":)"
                      R"({"3":{"position":0,"draft":{"id":3},"hiddenJobIds":["j1"]}}}}}})")
        << 0LL << QByteArray("[]")
        << QByteArray(R"({"shots":[{"id":1}],"webDetails":{"clearedShots":{"1":{"original":)"
                      R"({"3":{"position":0,"hiddenJobIds":["j1"]}}}}}})");
    // A name of one space counts as empty, so shot 2 is parked and its stored position is
    // corrected from 0 to its index 1. The episode entry receives the filtered list as well,
    // without the draft.
    QTest::newRow("persist writes the working copy into the episode")
        << u"persist"_s
        << QByteArray(
               R"({"shots":[{"id":1,"name":"a","prompt":"p"},{"id":2,"name":" ","prompt":"p"}],"episodes":[{"number":1}],)"
               R"("webDetails":{"clearedShots":{"1":{"original":{"2":{"position":0,"hiddenJobIds":[]}}}}}})")
        << 0LL << QByteArray("[]")
        << QByteArray(
               R"({"shots":[{"id":1,"name":"a","prompt":"p"}],"episodes":[{"number":1,"shots":[{"id":1,"name":"a","prompt":"p"}]}],)"
               R"("webDetails":{"clearedShots":{"1":{"original":{"2":{"position":1,"hiddenJobIds":[],)"
               R"("draft":{"id":2,"name":" ","prompt":"p"}}}}}}})");
    // The drafts are inserted by position, not in the order of the record: 8 at index 1 gives 1,
    // 8, 2, and then 9 at index 3 lands at the end. The empty draft of 7 has no shot to insert and
    // is skipped. The records themselves stay unchanged.
    QTest::newRow("restore in position order, clamped")
        << u"restore"_s
        << QByteArray(
               R"({"shots":[{"id":1},{"id":2}],"webDetails":{"clearedShots":{"1":{"original":)"
               R"({"9":{"position":3,"draft":{"id":9}},"8":{"position":1,"draft":{"id":8}},"7":{"position":0,"draft":{}}}}}}})")
        << 0LL << QByteArray("[]")
        << QByteArray(
               R"({"shots":[{"id":1},{"id":8},{"id":2},{"id":9}],"webDetails":{"clearedShots":{"1":{"original":)"
               R"({"9":{"position":3,"draft":{"id":9}},"8":{"position":1,"draft":{"id":8}},"7":{"position":0,"draft":{}}}}}}})");
    // The listed shot wins over the draft with the same id, so its name x survives and restoring
    // twice adds no duplicate.
    QTest::newRow("restore skips a draft already listed")
        << u"restore"_s
        << QByteArray(
               R"({"shots":[{"id":8,"name":"x"}],"webDetails":{"clearedShots":{"1":{"original":)"
               R"({"8":{"position":0,"draft":{"id":8}}}}}}})")
        << 0LL << QByteArray("[]")
        << QByteArray(
               R"({"shots":[{"id":8,"name":"x"}],"webDetails":{"clearedShots":{"1":{"original":)"
               R"({"8":{"position":0,"draft":{"id":8}}}}}}})");
    // A position given as the text "0" is not converted to a number; the restore fails with a
    // message naming the field.
    QTest::newRow("restore without an integer position")
        << u"restore"_s
        << QByteArray(
               R"({"shots":[],"webDetails":{"clearedShots":{"1":{"original":{"8":{"position":"0","draft":{"id":8}}}}}}})")
        << 0LL << QByteArray("[]") << QByteArray("!\"position\" is not an integer.");
    // Returns just the records of the current version v, with the shot ids as keys, and leaves out
    // those of original.
    QTest::newRow("resets of the current version")
        << u"resets"_s
        << QByteArray(
               R"({"webDetails":{"episodeVersions":{"1":{"currentId":"v"}},"clearedShots":{"1":{"original":{"1":{}},"v":{"2":{"position":4}}}}}})")
        << 0LL << QByteArray("[]") << QByteArray(R"({"2":{"position":4}})");
}

void TestTavviVersions::resets()
{
    QFETCH(QString, function);
    QFETCH(QByteArray, input);
    QFETCH(qint64, shot);
    QFETCH(QByteArray, jobList);
    QFETCH(QByteArray, expected);
    const QList<TavviJob> given = jobs(jobList);
    const auto run = [&function, shot, &given](const Json &document) -> Json {
        if (function == u"clear"_s)
            return tavviClearShot(document, shot, given);
        if (function == u"persist"_s)
            return tavviPersistShotDrafts(document);
        if (function == u"restore"_s)
            return tavviRestoreShotDrafts(document);
        // The fallback for the resets rows, and also for any function name not matched above.
        return tavviShotResets(document);
    };
    QCOMPARE(outcome(j(input), run), expected);
}

void TestTavviVersions::resetHidesJob_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("jobEntry");
    QTest::addColumn<bool>("hidden");
    // The document is at episode 2 while its resets belong to episode 1. The rows can thus show
    // that a job is judged by its own episode and version, not by the current ones. The record of
    // shot 4 has no hidden ids, which must be tolerated.
    const QByteArray document =
        R"({"episodeNumber":2,"webDetails":{"clearedShots":{"1":{"original":{"3":{"position":2,"hiddenJobIds":["j1"]},)"
        R"("4":{"position":3}},"v":{"5":{"position":0,"hiddenJobIds":["j9"]}}}}}})";
    QTest::newRow("hidden while another episode is current")
        << document << QByteArray(R"({"id":"j1","kind":"image","status":"succeeded","shotId":3})")
        << true;
    // The job is for shot 8, but its id is listed under shot 3. The search covers the records of
    // all shots, which matters for a bundle that spans several of them.
    QTest::newRow("any shot's record")
        << document << QByteArray(R"({"id":"j1","kind":"video","status":"succeeded","shotId":8})")
        << true;
    // The id j1 is hidden only under original; the record of version v lists j9, so the same id in
    // v stays visible.
    QTest::newRow("other version")
        << document
        << QByteArray(R"({"id":"j1","kind":"image","status":"succeeded","episodeVersionId":"v"})")
        << false;
    QTest::newRow("its own version")
        << document
        << QByteArray(R"({"id":"j9","kind":"image","status":"succeeded","episodeVersionId":"v"})")
        << true;
    QTest::newRow("other episode")
        << document
        << QByteArray(R"({"id":"j1","kind":"image","status":"succeeded","episodeNumber":2})")
        << false;
}

void TestTavviVersions::resetHidesJob()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, jobEntry);
    QFETCH(bool, hidden);
    QCOMPARE(tavviResetHidesJob(j(input), job(jobEntry)), hidden);
}

// A shot is complete when both name and prompt contain something other than white space.
// Persisting relies on this to decide whether a reset shot stays in the list.
void TestTavviVersions::shotComplete_data()
{
    QTest::addColumn<QByteArray>("shot");
    QTest::addColumn<bool>("complete");
    QTest::newRow("name and prompt") << QByteArray(R"({"name":"a","prompt":"b"})") << true;
    QTest::newRow("spaces only") << QByteArray(R"({"name":"   ","prompt":"b"})") << false;
    // The ideographic space is given as its UTF-8 bytes in an ordinary string, since a raw string
    // would not read the escapes. It must count as white space like the plain one.
    QTest::newRow("ideographic space")
        << QByteArray("{\"name\":\"a\",\"prompt\":\"\xe3\x80\x80\"}") << false;
    QTest::newRow("absent prompt") << QByteArray(R"({"name":"a"})") << false;
}

void TestTavviVersions::shotComplete()
{
    QFETCH(QByteArray, shot);
    QFETCH(bool, complete);
    QCOMPARE(tavviShotComplete(j(shot)), complete);
}

void TestTavviVersions::persistAndRestoreAreInverse_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("order");
    // The stored positions 0 and 9 are deliberately out of date. Persisting parks shots 2 and 4
    // with their real indexes 1 and 3, leaving 1, 3, 5; restoring puts 2 back at 1 and then 4 at
    // 3, which gives the full order again.
    QTest::newRow("two parked shots")
        << QByteArray(
               R"({"shots":[{"id":1,"name":"a","prompt":"p"},{"id":2,"name":""},{"id":3,"name":"c","prompt":"p"},)"
               R"({"id":4,"prompt":"p"},{"id":5,"name":"e","prompt":"p"}],"episodes":[{"number":1}],)"
               R"("webDetails":{"clearedShots":{"1":{"original":{"4":{"position":0,"hiddenJobIds":[]},)"
               R"("2":{"position":9,"draft":{"id":2},"hiddenJobIds":["x"]}}}}}})")
        << QByteArray("[1,2,3,4,5]");
    // Both records start at position 0, and 8 is listed before 7. Persisting corrects them to 2
    // and 0, so 7 goes back to the front and 8 to the end.
    QTest::newRow("parked first and last")
        << QByteArray(
               R"({"shots":[{"id":7},{"id":1,"name":"a","prompt":"p"},{"id":8}],)"
               R"("webDetails":{"clearedShots":{"1":{"original":{"8":{"position":0},"7":{"position":0}}}}}})")
        << QByteArray("[7,1,8]");
}

// Saving and loading must not reorder or lose shots. The ids after a restore are compared with the
// order before the persist.
void TestTavviVersions::persistAndRestoreAreInverse()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, order);
    const Json persisted = tavviPersistShotDrafts(j(input));
    const Json restored = tavviRestoreShotDrafts(persisted);
    Json ids = Json::array();
    for (const Json &shot : restored["shots"])
        ids.push_back(shot["id"]);
    QCOMPARE(text(ids), order);
    // Persisting the restored document again must give the same text as the first time, so
    // repeated saving and loading does not let positions or drafts drift.
    QCOMPARE(text(tavviPersistShotDrafts(restored)), text(persisted));
}

// The guiless main creates a core application without a window system, which is enough because
// these tests work on data alone.
QTEST_GUILESS_MAIN(TestTavviVersions)
#include "tst_tavvi_versions.moc"
