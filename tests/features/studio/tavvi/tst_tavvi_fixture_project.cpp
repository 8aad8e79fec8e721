/*
 * Keeps the development service's fixture project in step with the document functions.
 * buildFixtureDocument runs those functions in a fixed order, fixtureRoute wraps the result as the
 * service's route, and fixtureFile reads the stored route back through TavviProject. One test
 * compares the two, and the others work on the stored file: draft round trip, version switching,
 * shot resets and the matching of costume jobs. When the environment variable is set, initTestCase
 * first writes the file from the functions. A change to a builder step or to a document function
 * can therefore require the file to be written anew.
 */
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_remember_script.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_shot_groups.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// Points into the source tree, so writing the fixture changes the file that is kept with the
// sources.
const QString kFixture =
    TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES) + u"/tavvi/projects.json"_s;
const QString kProjectId = u"dev-tavvi-lantern"_s;
constexpr qint64 kProjectVersion = 3;

// A job of the development service's fixture project, as the document functions read it.
TavviJob fixtureJob(const char *id, const char *kind, qint64 shot, const QString &version)
{
    // The status is fixed to succeeded and the episode to 1; the caller varies just the id, kind,
    // shot and version. The version ties the job to one version of the episode, so it has to be
    // the one the document is on when the job is chosen.
    Json entry = Json::object();
    entry["id"] = id;
    entry["kind"] = kind;
    entry["status"] = "succeeded";
    entry["shotId"] = shot;
    entry["episodeNumber"] = 1;
    entry["episodeVersionId"] = version;
    return TavviJob::fromJson(entry);
}

// The fixture project as the document functions make it from its two plain episodes.
Json buildFixtureDocument()
{
    // Stays alive until the function returns, across all the document calls below. The result is
    // compared with the file as text, so whatever those calls generate has to come out the same in
    // each run.
    FixedSources sources;
    // The shots of episode 1, kept apart because they are spliced into the top level of the
    // document. Shot 4 has no characters, so the case of an empty list is covered too.
    const QByteArray shots1 =
        R"([{"id":1,"name":"Dock at dusk","prompt":"A lantern ferry waits at a misty dock","framing":"wide","duration":5,)"
        R"("characterIds":["mei"],"sceneId":"deck","startState":"Mei walks onto the dock","endState":"Mei looks at the ferry"},)"
        R"({"id":2,"name":"The captain","prompt":"Captain Luo lights the bow lantern","framing":"medium","duration":4,)"
        R"("characterIds":["luo"],"sceneId":"deck","startState":"Luo holds a match","endState":"The lantern glows"},)"
        R"({"id":3,"name":"Casting off","prompt":"The ferry leaves the dock","framing":"wide","duration":6,)"
        R"("characterIds":["mei","luo"],"sceneId":"deck","startState":"Ropes loosen","endState":"Open water"},)"
        R"({"id":4,"name":"River at night","prompt":"Lanterns float on the dark river","framing":"aerial","duration":5,)"
        R"("characterIds":[],"sceneId":"deck","startState":"Open water","endState":"Lights on the far bank"}])";
    // Episode 1 is the open one: its script, shots and junctions stand at the top level, while its
    // entry in the episodes list has an empty script and empty lists. Episode 2 is not open and
    // carries its whole content in its entry, with null junctions.
    Json document = j(
        R"({"title":"The Lantern Ferry","script":"Mei boards the last ferry of the night.","style":"ink-wash","ratio":"9:16",)"
        R"("stage":2,"shots":)" +
        shots1 +
        R"(,)"
        R"("characters":[{"id":"mei","name":"Mei","description":"A young traveller"},)"
        R"({"id":"luo","name":"Captain Luo","description":"The old ferryman"},)"
        R"({"id":"lantern","name":"Bow lantern","description":"A paper lantern","assetType":"prop"}],)"
        R"("scenes":[{"id":"deck","name":"Ferry deck","description":"A wooden deck"},)"
        R"({"id":"market","name":"Riverside market","description":"Stalls by the water"}],)"
        R"("junctions":[{"fromShotId":1,"toShotId":2,"transition":"hard_cut","durationSec":0.4}],)"
        R"("settings":{"chatModel":"dev-chat","imageModel":"dev-image","videoModel":"dev-video","resolution":"720p"},)"
        R"("episodeNumber":1,"episodes":[{"number":1,"title":"Night crossing","script":"","stage":2,"shots":[],"junctions":[],"style":"ink-wash"},)"
        R"({"number":2,"title":"The market","script":"Mei trades her lantern at dawn.","stage":1,)"
        R"("shots":[{"id":1,"name":"Dawn stalls","prompt":"Vendors open their stalls","framing":"wide","duration":5,)"
        R"("characterIds":["mei"],"sceneId":"market","startState":"","endState":""},)"
        R"({"id":2,"name":"The trade","prompt":"Mei hands over the lantern","framing":"close","duration":4,)"
        R"("characterIds":["mei"],"sceneId":"market","startState":"","endState":""}],"junctions":null,"style":"ink-wash"}]})");

    // Mei gets two costumes, with the travel one active. The costume test looks them up by these
    // ids, and her details have to equal the input stored in the jobs that count as current.
    tavviSetAssetDetails(
        document,
        document["characters"][0],
        j(R"({"description":"A young traveller with a red scarf","prompt":"ink portrait",)"
          R"("aliases":"Little Mei, Mei-mei","role":"lead","age":"19",)"
          R"("costumes":[{"id":"costume-travel","name":"Travel","scene":"deck","description":"Grey cloak","prompt":""},)"
          R"({"id":"costume-festival","name":"Festival","scene":"market","description":"Red silk dress","prompt":""}],)"
          R"("activeCostume":"costume-travel"})"));
    tavviSetAssetDetails(
        document,
        document["characters"][1],
        j(R"({"description":"The old ferryman","role":"mentor","personality":"quiet"})"));
    // The lantern is a prop but sits in the characters list, so its details are set through the
    // same list at index 2.
    tavviSetAssetDetails(
        document,
        document["characters"][2],
        j(R"({"description":"A paper lantern","material":"paper","color":"amber"})"));
    // Script analysis's relations: one label padded with spaces, one blank, one to the
    // character itself and one to an asset that is no character.
    document["characters"][0]["relations"] =
        j(R"([{"target":"luo","label":"  trusts  ","desc":"He lets her board without a ticket."},)"
          R"({"target":"mei","label":"herself"},{"target":"lantern","label":"carries"}])");
    document["characters"][1]["relations"] =
        j(R"([{"target":"mei","label":"   "},{"target":"mei","label":"watches over"}])");
    tavviSetAssetDetails(document,
                         document["scenes"][0],
                         j(R"({"description":"A wooden deck","time":"night","weather":"mist"})"));
    // Two remembered scripts, one for each episode. itHoldsWhatTheWorkspaceShows expects exactly
    // these two entries in scriptVersions.
    tavviRememberScript(
        document, j(R"({"number":1,"title":"Night crossing","script":"Mei misses the ferry."})"));
    tavviRememberScript(document,
                        j(R"({"number":2,"title":"The market","script":"Mei sells her scarf."})"));

    // The id of the version the document is on before another is created. The two jobs chosen next
    // belong to it, so switching back to "original" must give the selections image:1 and video:1
    // again.
    const QString original = u"original"_s;
    document = tavviChooseMedia(document, fixtureJob("dev-job-image-1", "image", 1, original));
    document = tavviChooseMedia(document, fixtureJob("dev-job-video-1", "video", 1, original));

    // What follows is done on the second version. The order matters: the longer script set below
    // must not reach the first version, whose script still ends with "of the night." when it is
    // switched to.
    document = tavviCreateVersion(document);
    // Read back from the document rather than written out, because tavviCreateVersion sets the id
    // and the later jobs have to carry the same one.
    const QString second = tavviVersionId(document);
    document["script"] = "Mei boards the last ferry of the night and meets the captain.";
    // Shot 2's group goes stale when its prompt is edited by hand; shot 1's stays current.
    tavviSaveShotGroup(
        document,
        document["shots"][1],
        j(R"({"blocking":"Luo at the bow","space":"","axis":"","movement":"",)"
          R"("shots":[{"id":"1","desc":"Luo strikes a match","dialogue":"","shotType":"close-up",)"
          R"("cameraPos":"eye level","cameraMove":"static"},)"
          R"({"id":"2","desc":"The lantern glows","dialogue":"","shotType":"medium",)"
          R"("cameraPos":"low","cameraMove":"push in"}]})"));
    // Has to come after the group is saved: with the edit made first, the group would be saved
    // with the new prompt and would not be stale.
    document["shots"][1]["prompt"] = "Captain Luo lights the bow lantern and smiles";
    // Shot 1's prompt is not touched after this call, which is what leaves its group current.
    tavviSaveShotGroup(
        document,
        document["shots"][0],
        j(R"({"blocking":"Mei at the foot of the gangway","space":"Dock, ferry to the right",)"
          R"("axis":"","movement":"Mei walks toward the ferry",)"
          R"("shots":[{"id":"1","desc":"Mist over the dock","dialogue":"","shotType":"wide",)"
          R"("cameraPos":"eye level","cameraMove":"static"},)"
          R"({"id":"2","desc":"Mei steps onto the gangway","dialogue":"Is this the last ferry?",)"
          R"("shotType":"medium","cameraPos":"side","cameraMove":"follow"}]})"));
    // Chosen on the second version, so image:2 does not show up among the selections of the first.
    document = tavviChooseMedia(document, fixtureJob("dev-job-image-2", "image", 2, second));
    // One job of the shot to be cleared and one of another shot. Clearing shot 3 hides
    // dev-job-image-3 alone; dev-job-image-2 is there to show that a job of shot 2 is left out.
    const QList<TavviJob> jobs = {fixtureJob("dev-job-image-3", "image", 3, second),
                                  fixtureJob("dev-job-image-2", "image", 2, second)};
    // The 3 is the shot's id, not its position; the same shot is at index 2 in the list below.
    document = tavviClearShot(document, 3, jobs);
    // The cleared shot was written again and has its media, so production can start.
    document["shots"][2] = j(
        R"({"id":3,"name":"Casting off","prompt":"The ferry slips its ropes into the mist","framing":"wide",)"
        R"("duration":6,"characterIds":["mei","luo"],"sceneId":"deck","startState":"Ropes loosen","endState":"Open water"})");
    // Called for its effect on the document itself, unlike tavviCreateVersion, tavviChooseMedia
    // and tavviClearShot, whose results are assigned back. It follows the last edit of the shots
    // so that the stored version includes them.
    tavviCaptureVersion(document);
    // A creature of the whole project, added after the episodes' versions were taken.
    document["characters"].push_back(
        j(R"({"id":"heron","name":"River heron","description":"","assetType":"creature"})"));
    // Index 3 is the heron just appended after Mei, Luo and the lantern. Another character added
    // before it would shift this index.
    tavviSetAssetDetails(
        document,
        document["characters"][3],
        j(R"({"description":"A grey heron that follows the ferry","category":"bird","breed":"grey heron"})"));
    // The user's relationships: one without an id, one whose ends are not characters.
    document["webDetails"]["relationships"] = j(
        R"([{"id":"dev-relationship-1","from":"luo","to":"mei","label":"ferries","desc":"Every night, the last crossing."},)"
        R"({"from":"mei","to":"luo","label":"owes a fare"},)"
        R"({"id":"dev-relationship-3","from":"lantern","to":"river-spirit","label":"lights the way for"}])");
    // Comes last, because it turns the document into the form that is stored. Readers that need
    // the working form call tavviRestoreShotDrafts first.
    return tavviPersistShotDrafts(document);
}

// The development service's route that serves the project: its entry is flat, the id and
// version beside the document's keys.
Json fixtureRoute(const Json &document)
{
    // The document's keys are copied after the id and version, so a document key of either name
    // would overwrite the project's own value.
    Json project = Json::object();
    project["id"] = kProjectId;
    project["version"] = kProjectVersion;
    for (auto entry = document.begin(); entry != document.end(); ++entry)
        project[entry.key()] = entry.value();
    Json route = Json::object();
    route["method"] = "GET";
    route["path"] = (u"/api/studio/tavvi/web/projects/"_s + kProjectId).toStdString();
    route["body"]["project"] = std::move(project);
    // The file holds a list of routes, here with a single entry, which is why the readers take
    // element 0.
    return Json::array({route});
}

// The project's document as the client reads it from the fixture file.
Json fixtureFile()
{
    QFile file(kFixture);
    // QVERIFY returns without a value and cannot be used in a function that returns Json, so an
    // unreadable file ends the program here.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture project");
    const Json routes = j(file.readAll());
    // Reading through TavviProject undoes the flat layout and gives the document without a
    // separate step for the id and version.
    return TavviProject::fromJson(routes.at(0)["body"]["project"]).document;
}

} // namespace

class TestTavviFixtureProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void theFileIsWhatTheFunctionsMake();
    void persistingTheRestoredFormGivesTheTextBack();
    void everyVersionCanBeSwitchedTo();
    void itHoldsWhatTheWorkspaceShows();
    void costumeJobsMatchAsTheToolsRead_data();
    void costumeJobsMatchAsTheToolsRead();
};

// Qt Test runs this before the other tests, so with the variable set they already read the new
// file. Its mere presence counts: a value of 0 writes the file as well.
void TestTavviFixtureProject::initTestCase()
{
    // KESTRIN_WRITE_TAVVI_FIXTURE=1 writes the file anew from the functions.
    if (qEnvironmentVariableIsSet("KESTRIN_WRITE_TAVVI_FIXTURE")) {
        // The file object goes out of scope at the end of the block, which closes it and flushes
        // the text before the first test reads it.
        QFile file(kFixture);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written with an indent of two and a final line feed, so that changes show up line by
        // line in a diff.
        file.write(QByteArray::fromStdString(fixtureRoute(buildFixtureDocument()).dump(2)) + '\n');
    }
}

void TestTavviFixtureProject::theFileIsWhatTheFunctionsMake()
{
    // The built project takes the same way through TavviProject::fromJson as the stored one, so
    // both sides have the client's form and a difference comes from the content.
    const Json route = fixtureRoute(buildFixtureDocument());
    QCOMPARE(text(fixtureFile()),
             text(TavviProject::fromJson(route[0]["body"]["project"]).document));
}

void TestTavviFixtureProject::persistingTheRestoredFormGivesTheTextBack()
{
    const Json document = fixtureFile();
    // Restoring and persisting must be exact opposites on this document; otherwise opening and
    // saving the project would alter its text without an edit.
    const Json restored = tavviRestoreShotDrafts(document);
    // Its cleared shot was written again: nothing is parked.
    QCOMPARE(restored["shots"].size(), document["shots"].size());
    QCOMPARE(text(tavviPersistShotDrafts(restored)), text(document));
}

void TestTavviFixtureProject::everyVersionCanBeSwitchedTo()
{
    // Switching is tried on the restored form, not on the stored one. The two versions expected
    // are "original" and the one tavviCreateVersion added.
    const Json document = tavviRestoreShotDrafts(fixtureFile());
    const Json versions = tavviVersions(document);
    QCOMPARE(versions.size(), size_t(2));
    for (const Json &version : versions) {
        const QString id = version["id"].get<QString>();
        // The switched document is a new value and the source is const, so every round starts from
        // the same document and not from the previous switch.
        const Json switched = tavviSwitchVersion(document, id);
        QCOMPARE(tavviVersionId(switched), id);
    }
    // Checks content as well as the id: the first version has the script without "and meets the
    // captain" and the media of shot 1, with nothing from the second version.
    const Json first = tavviSwitchVersion(document, u"original"_s);
    QCOMPARE(text(first["script"]), QByteArray(R"("Mei boards the last ferry of the night.")"));
    QCOMPARE(text(tavviMediaSelections(first)),
             QByteArray(R"({"image:1":"dev-job-image-1","video:1":"dev-job-video-1"})"));
}

void TestTavviFixtureProject::itHoldsWhatTheWorkspaceShows()
{
    const Json document = fixtureFile();
    // The single reset is that of shot 3, stored under the shot's id as a string key. It remains
    // although the shot was written again after being cleared.
    QCOMPARE(tavviShotResets(document).size(), size_t(1));
    QCOMPARE(text(tavviShotResets(document)["3"]["hiddenJobIds"]),
             QByteArray(R"(["dev-job-image-3"])"));
    QCOMPARE(document["webDetails"]["scriptVersions"].size(), size_t(2));
    QCOMPARE(text(tavviAssetDetails(document, document["characters"][0])["activeCostume"]),
             QByteArray(R"("costume-travel")"));
}

void TestTavviFixtureProject::costumeJobsMatchAsTheToolsRead_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("current");
    QTest::newRow("a current reference") << u"dev-job-costume-reference-travel"_s << true;
    QTest::newRow("a reference of an earlier costume")
        << u"dev-job-costume-reference-travel-brown"_s << false;
    QTest::newRow("a failed reference") << u"dev-job-costume-reference-travel-failed"_s << false;
    QTest::newRow("a current look") << u"dev-job-costume-look-travel"_s << true;
    QTest::newRow("a look of an earlier character reference")
        << u"dev-job-costume-look-travel-earlier"_s << false;
    // Current although Mei's active costume is the travel one: a job is judged against the costume
    // it was made for, not against the one she wears now.
    QTest::newRow("a reference of the other costume")
        << u"dev-job-costume-reference-festival"_s << true;
}

// Runs once for each row. It loads the jobs, finds Mei's valid reference, then the row's job and
// the costume that job names, and passes them together to tavviCurrentCostume.
void TestTavviFixtureProject::costumeJobsMatchAsTheToolsRead()
{
    QFETCH(QString, id);
    QFETCH(bool, current);
    const Json document = tavviRestoreShotDrafts(fixtureFile());
    const Json &mei = document["characters"][0];
    // Mei's jobs in the order the development service lists them.
    QList<TavviJob> jobs;
    // The order of the two files matters, because the search below takes the first job that fits;
    // swapping them could yield another reference.
    for (const char *name : {"assets.json", "costumes.json"}) {
        QFile file(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES) + u"/tavvi/"_s +
                   QString::fromLatin1(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json routes = j(file.readAll());
        for (const Json &entry : routes.at(0)["body"]["jobs"])
            jobs.append(TavviJob::fromJson(entry));
    }
    // The character's reference: the first succeeded job of Mei without a costume, or an
    // adoption, made for Mei and the project as they stand.
    std::optional<TavviJob> reference;
    // A job fits only if the character, style and ratio stored as its input equal the present
    // ones, so one made from an older description of Mei is passed over. Once a reference is set,
    // the first condition skips the remaining jobs.
    for (const TavviJob &job : jobs) {
        if (!reference && job.succeeded() && job.characterId == u"mei"_s &&
            (job.webCostume.empty() || job.adoptedFrom) && tavviSame(job.inputCharacter, mei) &&
            tavviSame(tavviAt(job.inputContext, "style"), tavviAt(document, "style")) &&
            tavviSame(tavviAt(job.inputContext, "ratio"), tavviAt(document, "ratio")))
            reference = job;
    }
    QVERIFY(reference);
    // Pins the job that was found. With another reference, the result for the costume looks below
    // would rest on the wrong picture.
    QCOMPARE(reference->id, u"dev-job-reference-mei-current"_s);
    const auto found = std::find_if(
        jobs.cbegin(), jobs.cend(), [&id](const TavviJob &job) { return job.id == id; });
    // Has to hold before found is dereferenced; a row whose id is missing from both files stops
    // here.
    QVERIFY(found != jobs.cend());
    // Stays null if no costume has the id stored in the job, and the is_object check then fails
    // the row instead of comparing against an empty costume.
    Json costume;
    const Json details = tavviAssetDetails(document, mei);
    for (const Json &entry : details["costumes"]) {
        if (entry["id"] == tavviAt(found->webCostume, "id"))
            costume = entry;
    }
    QVERIFY(costume.is_object());
    QCOMPARE(tavviCurrentCostume(*found, document, mei, costume, reference), current);
    // Applies to the failed row, which must also carry its error code; the other rows are done
    // after the comparison.
    if (found->status == u"failed"_s)
        QCOMPARE(found->error, u"generation_capabilities_unavailable"_s);
}

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestTavviFixtureProject)
#include "tst_tavvi_fixture_project.moc"
