/*
 * Runs the delivery page state and the manifest CSV writer against a fake HTTP service, a scripted
 * account, a settable lifecycle and a hand-driven clock. A page test sets up its routes, calls
 * makeState to build the page state and wait out its first load, then changes the page and checks
 * the state, the recorded requests or the exported text. The route helpers replace an answer
 * between loads, which is how a test makes the server's data change. The page state is built on
 * the fixtures, so it has to be torn down before them. The CSV and draft folder tests call plain
 * functions and never build a page state.
 */
#include "tavvi_service_fixture.h"

#include "features/studio/tavvi/tavvi_content_reporting.h"
#include "features/studio/tavvi/tavvi_delivery_page_state.h"
#include "features/studio/tavvi/tavvi_draft_root.h"
#include "features/studio/tavvi/tavvi_manifest_csv.h"

#include "core/app_lifecycle.h"

#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include "core/detached_task.h"
#include "core/reporting/reported_content_controller.h"

#include <QCoroTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The project session made in makeState and the account's first membership both use this id, so
// the page starts in its own organisation. Switching to org-b breaks that match.
const QString kOrg = u"personal-1"_s;
const char kManifestPath[] = "/api/studio/tavvi/web/projects/p1/delivery-manifest";
const char kJobsPath[] = "/api/studio/tavvi/web/projects/p1/jobs";
const char kDeliverPath[] = "/api/studio/tavvi/web/projects/p1/deliveries";
// Expected first CSV line: a byte order mark, then eleven quoted column names. The cell indexes in
// csvReadBack count along this order, for example 1 for name, 7 for bytes and 10 for final. A
// manifest item's shotId has no column.
const QString kHeader = u"\uFEFF\"id\",\"name\",\"kind\",\"status\",\"episodeNumber\","
                        "\"episodeVersionId\",\"model\",\"bytes\",\"available\",\"adopted\","
                        "\"final\""_s;

// Builds one manifest entry in episode 1, version "original", which is the version the page
// accepts in these tests. With no shot given, shotId is written as JSON null rather than left out.
Json item(
    const char *id, const char *kind, bool available, Json shot = nullptr, bool adopted = false)
{
    Json entry = {{"id", id},
                  {"name", std::string("name-") + id},
                  {"kind", kind},
                  {"status", "succeeded"},
                  {"episodeNumber", 1},
                  {"episodeVersionId", "original"},
                  {"available", available},
                  {"adopted", adopted},
                  {"shotId", shot}};
    return entry;
}

// Wraps items in the manifest envelope. Passing another version is how
// versionMismatchDropsManifest gets a manifest the page refuses. The order of the fields matters,
// because jsonExport compares the exported text from its first character.
Json manifestOf(Json items, const char *version = "original")
{
    return Json{{"episodeNumber", 1},
                {"episodeVersionId", version},
                {"generatedAt", "2026-01-01"},
                {"items", std::move(items)}};
}

// Six items, of which five are available. v1 and v2 share shot 1 and v2 is adopted, so a choice of
// one take per shot must pick v2. x1 is unavailable: it is listed but never selected by default.
// Tests rely on these counts and on v1 being first.
Json standardItems()
{
    return Json::array({item("v1", "video", true, 1),
                        item("v2", "video", true, 1, true),
                        item("v3", "video", true, 2),
                        item("i1", "image", true),
                        item("x1", "video", false, 3),
                        item("e1", "export", true)});
}

// Only some kinds count as delivery tasks on the page: "bundle" does and "video" does not, as
// pollsWhileATaskRuns shows.
Json jobJson(const char *id, const char *kind, const char *status)
{
    return Json{{"id", id},
                {"kind", kind},
                {"status", status},
                {"episodeNumber", 1},
                {"episodeVersionId", "original"}};
}

// Row 0 is the header, so the item at index n is in row n + 1. Both at calls throw on a bad index,
// and get throws if the cell is not a string.
QString cellAt(const Json &rows, int row, int column)
{
    return QString::fromStdString(rows.at(row).at(column).get<std::string>());
}

// Drops the key, which the expected texts can't contain, and dumps the rest for comparison as
// text. That comparison also checks the field order, since "kind" is expected ahead of
// "episodeNumber" and sorted keys would put it later.
QString textOf(const QByteArray &bytes)
{
    Json body = Json::parse(bytes.toStdString());
    body.erase("key");
    return QString::fromStdString(body.dump());
}

} // namespace

// Qt Test finds the tests through the private slots and runs init before and cleanup after each
// one, and again for each row of a _data function. Every row therefore starts with fresh fixtures
// and empty request records.
class TestTavviDelivery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void csvOfEmptyManifest();
    void csvCells();
    void csvFormulaPrefix_data();
    void csvFormulaPrefix();
    void draftRoots_data();
    void draftRoots();

    void defaultsPerAction();
    void limitDisablesUncheckedBoxes();
    void startBodies_data();
    void startBodies();
    void vanishedItemSendsNothing();
    void versionMismatchDropsManifest();
    void pollsWhileATaskRuns();
    void organisationSwitchEmptiesThePage();
    void signingOutLeavesItInertForGood();
    void readOnlyStillPreviewsAndExports();
    void retriedStartKeepsItsKey();
    void adoptRepair_data();
    void adoptRepair();
    void jsonExport();
    void csvReadBack();
    void hiddenListLoadingShowsNoItems();
    void reportedItemsLeaveTheExports();

private:
    void routeManifest(const Json &manifest);
    void routeJobs(const Json &jobs);
    // A reports controller passed here must outlive m_state. Tests that use a local controller
    // reset m_state themselves before they return, because cleanup runs only after their locals
    // are gone.
    void makeState(bool readOnly = false, ReportedContentController *reports = nullptr);
    qsizetype manifestRequests() const;

    // Members are destroyed in reverse order of declaration, so keeping m_state last lets it go
    // before the objects it was built on, even without cleanup.
    std::unique_ptr<TavviServiceFixture> m_tavvi;
    std::unique_ptr<SessionFixture> m_account;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<TavviDeliveryPageState> m_state;
};

// Signs in with two memberships, so that a test can switch away from the page's organisation. The
// lifecycle is set to resumed because a paused one disarms the poll. The default routes serve the
// six standard items and no jobs; POST routes are left to the tests that need them.
void TestTavviDelivery::init()
{
    m_tavvi = std::make_unique<TavviServiceFixture>();
    m_account = std::make_unique<SessionFixture>();
    m_account->setMemberships(Json::array({SessionFixture::membership(kOrg, u"personal"_s),
                                           SessionFixture::membership(u"org-b"_s, u"team"_s)}));
    m_account->signIn();
    m_lifecycle = std::make_unique<AppLifecycle>();
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    m_clock = std::make_unique<ManualClock>();
    routeManifest(manifestOf(standardItems()));
    routeJobs(Json::array());
}

// Tears down in reverse order of creation. The page state goes first because it was handed the
// service, account, lifecycle and clock.
void TestTavviDelivery::cleanup()
{
    m_state.reset();
    m_clock.reset();
    m_lifecycle.reset();
    m_account.reset();
    m_tavvi.reset();
}

// Removes the earlier route first, so that the next load gets the new manifest. A page that is
// already loaded sees the change only when it loads again.
void TestTavviDelivery::routeManifest(const Json &manifest)
{
    m_tavvi->service.removeRoute("GET", kManifestPath);
    m_tavvi->service.route("GET", kManifestPath, FakeResponse::json(manifest));
}

// Same replacement as routeManifest, for the job list. The whole list is served in one answer with
// a null nextOffset.
void TestTavviDelivery::routeJobs(const Json &jobs)
{
    m_tavvi->service.removeRoute("GET", kJobsPath);
    m_tavvi->service.route(
        "GET", kJobsPath, FakeResponse::json(Json{{"jobs", jobs}, {"nextOffset", nullptr}}));
}

// Builds the page for project p1 and returns once its first load has ended, so a test can check
// the state at once. The project document holds only a title: anything about shots has to come
// from elsewhere.
void TestTavviDelivery::makeState(bool readOnly, ReportedContentController *reports)
{
    TavviProject project;
    project.id = u"p1"_s;
    project.version = 1;
    project.document = Json{{"title", "Drama"}};
    TavviSession session;
    session.orgId = kOrg;
    session.readOnly = readOnly;
    m_state = std::make_unique<TavviDeliveryPageState>(
        TavviDeliveryPageState::Dependencies{.service = *m_tavvi->tavvi,
                                             .auth = *m_account->controller,
                                             .lifecycle = *m_lifecycle,
                                             .clock = *m_clock},
        project,
        session);
    // Set before start, so that the first load already knows which content is hidden.
    // hiddenListLoadingShowsNoItems depends on this order.
    m_state->setReports(reports);
    m_state->start();
    QTRY_VERIFY(!m_state->loading());
}

// Counts since init built the service, so the load in makeState is already included and the first
// value a test sees is 1.
qsizetype TestTavviDelivery::manifestRequests() const
{
    return m_tavvi->service.requests("GET", kManifestPath).size();
}

// With no items the output is the header alone, without a closing line break. The second check
// makes sure the mark really becomes the three UTF-8 bytes EF BB BF at the start of the file.
void TestTavviDelivery::csvOfEmptyManifest()
{
    QCOMPARE(tavviManifestCsv(Json{{"items", Json::array()}}), kHeader);
    QCOMPARE(tavviManifestCsv(Json{{"items", Json::array()}}).toUtf8().left(3),
             QByteArray("\xEF\xBB\xBF"));
}

// Covers the cell rules in two rows. Text that starts like a formula gets an apostrophe, but the
// number -1 stays "-1". Null and absent fields both give an empty cell, quotes are doubled, a line
// break stays inside its quotes, and an array is written as its JSON text, so [1] gives "[1]".
void TestTavviDelivery::csvCells()
{
    const Json items = Json::array({Json{{"id", "a"},
                                         {"name", "=SUM(A1)"},
                                         {"kind", "video"},
                                         {"status", "succeeded"},
                                         {"episodeNumber", 1},
                                         {"episodeVersionId", "v"},
                                         {"bytes", -1},
                                         {"available", true},
                                         {"adopted", false},
                                         {"final", nullptr}},
                                    Json{{"id", "b"},
                                         {"name", "  -a \"x\"\nnext"},
                                         {"bytes", 1.5},
                                         {"model", Json::array({1})}}});
    const QString expected =
        kHeader + u"\r\n\"a\",\"'=SUM(A1)\",\"video\",\"succeeded\",\"1\",\"v\",\"\",\"-1\","
                  "\"true\",\"false\",\"\"\r\n"
                  "\"b\",\"'  -a \"\"x\"\"\nnext\",\"\",\"\",\"\",\"\",\"[1]\",\"1.5\",\"\",\"\","
                  "\"\""_s;
    QCOMPARE(tavviManifestCsv(Json{{"items", items}}), expected);
}

// Leading blanks do not hide a formula sign: a tab, U+3000 and U+00A0 are skipped like a plain
// space. The apostrophe still goes before the blanks, so "  -a" becomes "'  -a". A sign further
// inside the text does not count.
void TestTavviDelivery::csvFormulaPrefix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("prefixed");
    QTest::newRow("equals") << u"=X"_s << true;
    QTest::newRow("plus") << u"+1"_s << true;
    QTest::newRow("at") << u"@a"_s << true;
    QTest::newRow("minus") << u"-a"_s << true;
    QTest::newRow("blanks") << u"  -a"_s << true;
    QTest::newRow("tab") << u"\t=1"_s << true;
    QTest::newRow("ideographic space") << u"\u3000=1"_s << true;
    QTest::newRow("no-break space") << u"\u00A0=1"_s << true;
    QTest::newRow("inner") << u"a=b"_s << false;
    QTest::newRow("full-width equals") << u"\uFF1D1"_s << false;
}

// Each row also carries bytes -1, to show that a number keeps its minus sign without an apostrophe
// whatever the name holds. The missing id and the five missing fields between name and bytes give
// empty cells.
void TestTavviDelivery::csvFormulaPrefix()
{
    QFETCH(QString, name);
    QFETCH(bool, prefixed);
    const QString csv = tavviManifestCsv(
        Json{{"items",
              Json::array({Json{{"name", name.toStdString()}, {"bytes", -1}, {"final", true}}})}});
    const QString expected = u"\"\",\""_s + (prefixed ? u"'"_s : QString()) + name +
                             u"\",\"\",\"\",\"\",\"\",\"\",\"-1\",\"\",\"\",\"true\""_s;
    QCOMPARE(csv, kHeader + u"\r\n"_s + expected);
}

// A valid root is an absolute path to something below the top of a drive or file system. A ".." is
// refused only as a whole path part, so "/a/../b" fails and "/a/..b" passes. Line breaks and nul
// characters are refused, while blanks around the path are accepted.
void TestTavviDelivery::draftRoots_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("slash") << u"/"_s << false;
    QTest::newRow("drive slash") << u"C:/"_s << false;
    QTest::newRow("drive backslash") << u"C:\\"_s << false;
    QTest::newRow("relative") << u"relative/path"_s << false;
    QTest::newRow("dot") << u"./x"_s << false;
    QTest::newRow("climbs") << u"/a/../b"_s << false;
    QTest::newRow("dots in a name") << u"/a/..b"_s << true;
    QTest::newRow("windows") << u"C:\\Users\\me\\Drafts\\"_s << true;
    QTest::newRow("line break") << u"/a\nb"_s << false;
    QTest::newRow("return") << u"/a\rb"_s << false;
    QTest::newRow("nul") << u"/a"_s + QChar(0) + u"b"_s << false;
    QTest::newRow("padded") << u" /a "_s << true;
}

void TestTavviDelivery::draftRoots()
{
    QFETCH(QString, root);
    QFETCH(bool, valid);
    QCOMPARE(tavviValidDraftRoot(root), valid);
}

// Shows how the default selection depends on the action. Fifteen extra videos make 20 available
// items out of 21. Audio repair takes one video per shot: 17 shots qualify, and the limit of 12
// cuts that to v2, v3 and s10 to s19. The bundle takes the 20 available items in manifest order,
// leaving out x1 between i1 and e1.
void TestTavviDelivery::defaultsPerAction()
{
    Json items = standardItems();
    // The pointer from c_str stays good because the temporary string lives until the end of the
    // whole statement, and item copies the text into JSON before that.
    for (int shot = 10; shot < 25; ++shot)
        items.push_back(item(("s" + std::to_string(shot)).c_str(), "video", true, shot));
    routeManifest(manifestOf(items));
    makeState();
    QCOMPARE(m_state->kind(), u"manifest"_s);
    QCOMPARE(m_state->selected().size(), 20);
    m_state->setKind(u"repair_audio"_s);
    QCOMPARE(m_state->limit(), 12);
    // The adopted take of shot 1 goes first and stands for its shot.
    QCOMPARE(m_state->selected().mid(0, 4), (QStringList{u"v2"_s, u"v3"_s, u"s10"_s, u"s11"_s}));
    QCOMPARE(m_state->selected().size(), 12);
    m_state->setKind(u"bundle"_s);
    QCOMPARE(m_state->limit(), 200);
    QCOMPARE(m_state->selected().mid(0, 6),
             (QStringList{u"v1"_s, u"v2"_s, u"v3"_s, u"i1"_s, u"e1"_s, u"s10"_s}));
    QCOMPARE(m_state->selected().size(), 20);
}

// Fourteen shots against a limit of 12 leave s12 and s13 unchecked. At the limit a checked box can
// still be cleared, but an unchecked one can't be set, and setItemSelected ignores the attempt
// instead of pushing another item out. Clearing s0 brings the count to 11 and frees the remaining
// boxes. Shot number 0 counts as a real shot here.
void TestTavviDelivery::limitDisablesUncheckedBoxes()
{
    Json items = Json::array();
    for (int shot = 0; shot < 14; ++shot)
        items.push_back(item(("s" + std::to_string(shot)).c_str(), "video", true, shot));
    routeManifest(manifestOf(items));
    makeState();
    m_state->setKind(u"repair_audio"_s);
    QCOMPARE(m_state->selected().size(), 12);
    const Json visible = m_state->items();
    QVERIFY(m_state->canToggle(visible[0]));
    QVERIFY(!m_state->canToggle(visible[13]));
    m_state->setItemSelected(u"s13"_s, true);
    QCOMPARE(m_state->selected().size(), 12);
    m_state->setItemSelected(u"s0"_s, false);
    QVERIFY(m_state->canToggle(visible[13]));
}

// The bodies are compared as text, so both field order and absent fields matter. draftRoot is sent
// only for a draft and exactly as typed, with its blanks. sourceExportId appears only when one is
// set. A draft sends an empty jobIds list even though items are available.
void TestTavviDelivery::startBodies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("draftRoot");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("body");
    QTest::newRow("bundle")
        << u"bundle"_s << QString() << QString()
        << uR"({"kind":"bundle","episodeNumber":1,"episodeVersionId":"original","jobIds":["v1","v2","v3","i1","e1"]})"_s;
    QTest::newRow("repair")
        << u"repair_audio"_s << QString() << QString()
        << uR"({"kind":"repair_audio","episodeNumber":1,"episodeVersionId":"original","jobIds":["v2","v3"]})"_s;
    QTest::newRow("draft")
        << u"jianying"_s << u" /a "_s << QString()
        << uR"({"kind":"jianying","episodeNumber":1,"episodeVersionId":"original","jobIds":[],"draftRoot":" /a "})"_s;
    QTest::newRow("draft from an export")
        << u"jianying"_s << u"C:\\Drafts\\"_s << u"e1"_s
        << uR"({"kind":"jianying","episodeNumber":1,"episodeVersionId":"original","jobIds":[],"draftRoot":"C:\\Drafts\\","sourceExportId":"e1"})"_s;
}

// The fake answer is the same bundle job for each kind, since only the request is under test. The
// key is left out of the text comparison, so its presence is checked separately.
void TestTavviDelivery::startBodies()
{
    QFETCH(QString, kind);
    QFETCH(QString, draftRoot);
    QFETCH(QString, source);
    QFETCH(QString, body);
    m_tavvi->service.route(
        "POST", kDeliverPath, FakeResponse::json(Json{{"job", jobJson("d1", "bundle", "queued")}}));
    makeState();
    m_state->setKind(kind);
    // Set for each kind, also where the row leaves it empty. The bundle and repair rows thus show
    // that those actions can start without a folder.
    m_state->setDraftRoot(draftRoot);
    m_state->setSourceExportId(source);
    QVERIFY(m_state->canStart());
    awaitTask(m_state->startDelivery());
    // The page may still be loading when startDelivery returns, so the test waits for that to end
    // before reading the requests.
    QTRY_VERIFY(!m_state->loading());
    const QList<RecordedRequest> sent = m_tavvi->service.requests("POST", kDeliverPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(textOf(sent.first().body), body);
    QVERIFY(Json::parse(sent.first().body.toStdString()).contains("key"));
}

// A selected id that is missing from the newest manifest stops the start on the client. The page
// reports an error and no POST goes out, instead of silently delivering the four items that
// remain.
void TestTavviDelivery::vanishedItemSendsNothing()
{
    makeState();
    m_state->setKind(u"bundle"_s);
    Json items = standardItems();
    items.erase(items.begin());
    routeManifest(manifestOf(items));
    awaitTask(m_state->load());
    // A later load keeps the selection, including the id that went.
    QVERIFY(m_state->selected().contains(u"v1"_s));
    awaitTask(m_state->startDelivery());
    // Comes before the rethrow because rethrowing a null exception pointer is undefined behaviour.
    QVERIFY(m_state->error());
    try {
        std::rethrow_exception(m_state->error());
    } catch (const AppException &failure) {
        QCOMPARE(failure.message(), u"Selected media version unavailable"_s);
    }
    QCOMPARE(m_tavvi->service.requests("POST", kDeliverPath).size(), 0);
}

// A manifest for another version is not shown at all: the old manifest and the selection are both
// cleared. That differs from an ordinary reload, which keeps the selection as
// vanishedItemSendsNothing shows.
void TestTavviDelivery::versionMismatchDropsManifest()
{
    makeState();
    QVERIFY(m_state->manifest());
    QVERIFY(!m_state->selected().isEmpty());
    routeManifest(manifestOf(standardItems(), "v-2"));
    awaitTask(m_state->load());
    QVERIFY(!m_state->manifest());
    QVERIFY(m_state->selected().isEmpty());
    try {
        std::rethrow_exception(m_state->error());
    } catch (const AppException &failure) {
        QCOMPARE(failure.message(), u"Episode version changed; reload before starting a task"_s);
    }
    // The next good manifest is a first one again and gets the defaults.
    routeManifest(manifestOf(standardItems()));
    awaitTask(m_state->load());
    QVERIFY(!m_state->error());
    // The five available standard items: v1, v2, v3, i1 and e1.
    QCOMPARE(m_state->selected().size(), 5);
}

// The poll is due four seconds after a load, so 3999 ms gives no request and one more millisecond
// gives the second. It is armed again only after a load that still finds a running delivery task.
void TestTavviDelivery::pollsWhileATaskRuns()
{
    routeJobs(
        Json::array({jobJson("d1", "bundle", "running"), jobJson("other", "video", "running")}));
    makeState();
    QVERIFY(m_state->pollArmed());
    QCOMPARE(manifestRequests(), 1);
    m_clock->advance(3999ms);
    QCOMPARE(manifestRequests(), 1);
    m_clock->advance(1ms);
    QTRY_COMPARE(manifestRequests(), 2);
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(m_state->pollArmed());

    // Pausing disarms the poll, so ten seconds pass without a request. Resuming loads at once: the
    // third request comes without any move of the clock.
    m_lifecycle->setStateForTesting(AppLifecycle::State::paused);
    QVERIFY(!m_state->pollArmed());
    m_clock->advance(10s);
    QCOMPARE(manifestRequests(), 2);
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    QTRY_COMPARE(manifestRequests(), 3);
    QTRY_VERIFY(!m_state->loading());

    // Only delivery tasks keep the poll going.
    routeJobs(
        Json::array({jobJson("d1", "bundle", "succeeded"), jobJson("other", "video", "running")}));
    m_clock->advance(4s);
    QTRY_COMPARE(manifestRequests(), 4);
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(!m_state->pollArmed());
    // The list of tasks holds d1 only. The running video job belongs to the project but is no
    // delivery.
    QCOMPARE(m_state->tasks().size(), 1);
}

// Leaving the organisation is final for this page object. The manifest, jobs and selection are
// emptied, and neither the clock, a return to the first organisation, a resume nor a direct load
// sends anything more. The total request count is used, so a request to any path of the service
// would show up.
void TestTavviDelivery::organisationSwitchEmptiesThePage()
{
    routeJobs(Json::array({jobJson("d1", "bundle", "running")}));
    makeState();
    QVERIFY(m_state->pollArmed());
    awaitTask(m_account->controller->switchOrg(u"org-b"_s));
    QTRY_VERIFY(m_state->scopeChanged());
    QVERIFY(!m_state->pollArmed());
    QVERIFY(!m_state->manifest());
    QVERIFY(m_state->jobs().isEmpty());
    QVERIFY(m_state->selected().isEmpty());
    const qsizetype before = m_tavvi->service.requestCount();
    m_clock->advance(10s);
    awaitTask(m_account->controller->switchOrg(kOrg));
    m_lifecycle->setStateForTesting(AppLifecycle::State::paused);
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    awaitTask(m_state->load());
    ManualClock::settle();
    QVERIFY(!m_state->valid());
    QCOMPARE(m_tavvi->service.requestCount(), before);
}

// Signing out ends the page in the same way as switching organisation, even though the same user
// and organisation come back later.
void TestTavviDelivery::signingOutLeavesItInertForGood()
{
    routeJobs(Json::array({jobJson("d1", "bundle", "running")}));
    makeState();
    QVERIFY(m_state->valid());
    awaitTask(m_account->controller->signOut());
    QTRY_VERIFY(m_state->scopeChanged());
    QVERIFY(!m_state->pollArmed());
    QVERIFY(!m_state->manifest());
    QVERIFY(m_state->jobs().isEmpty());
    const qsizetype before = m_tavvi->service.requests("GET", kManifestPath).size();
    // The same user again brings neither the page nor its poll back.
    m_account->signIn();
    // Waits until the organisation is current again, so the pause and resume below happen under
    // the restored session. Earlier, the lack of a request would prove little.
    QTRY_COMPARE(m_account->controller->currentOrgId(), kOrg);
    m_lifecycle->setStateForTesting(AppLifecycle::State::paused);
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    m_clock->advance(10s);
    ManualClock::settle();
    QVERIFY(!m_state->valid());
    QVERIFY(!m_state->manifest());
    QCOMPARE(m_tavvi->service.requests("GET", kManifestPath).size(), before);
}

// Read-only blocks starting a delivery and changing the selection, but not previewing or
// exporting, which leave the project unchanged.
void TestTavviDelivery::readOnlyStillPreviewsAndExports()
{
    makeState(true);
    m_state->setKind(u"bundle"_s);
    QVERIFY(!m_state->canStart());
    QVERIFY(!m_state->canToggle(m_state->items()[0]));
    QStringList previewed;
    // The job is taken by value, so the coroutine holds its own copy. The list is captured by
    // reference and read only after the preview has been awaited.
    m_state->setPreview([&previewed](TavviJob job) -> QCoro::Task<> {
        previewed.append(job.id);
        co_return;
    });
    awaitTask(m_state->preview(m_state->jobOf(m_state->items()[0])));
    QCOMPARE(previewed, QStringList{u"v1"_s});
    QVERIFY(tavviManifestCsv(m_state->visibleManifest()).contains(u"\"name-v1\""_s));
    QCOMPARE(m_state->visibleManifest().begin().key(), std::string("episodeNumber"));
}

// A start whose answer was lost must send the same key when it is repeated, which ties the second
// request to the first. After the failure the page shows an error and no job, since the job list
// still comes back empty.
void TestTavviDelivery::retriedStartKeepsItsKey()
{
    int posts = 0;
    m_tavvi->service.route("POST", kDeliverPath, [&posts](const RecordedRequest &) {
        // The first answer loses its connection after its headers.
        if (posts++ == 0)
            return FakeResponse::droppedAfter({QByteArray("{\"job\":")});
        return FakeResponse::json(Json{{"job", jobJson("d1", "bundle", "queued")}});
    });
    makeState();
    m_state->setKind(u"bundle"_s);
    awaitTask(m_state->startDelivery());
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(m_state->error());
    QVERIFY(m_state->jobs().isEmpty());
    // Makes the second start find its job in the list. A queued task keeps the poll armed just as
    // a running one does.
    routeJobs(Json::array({jobJson("d1", "bundle", "queued")}));
    awaitTask(m_state->startDelivery());
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(!m_state->error());
    const QList<RecordedRequest> sent = m_tavvi->service.requests("POST", kDeliverPath);
    // Only a lower bound is set on the number of sends. The first and the last are then compared,
    // so the key has to hold from one start to the next.
    QVERIFY(sent.size() >= 2);
    const Json first = Json::parse(sent.first().body.toStdString());
    const Json last = Json::parse(sent.last().body.toStdString());
    QVERIFY(first.at("key").is_string());
    QVERIFY(first.at("key") == last.at("key"));
    QCOMPARE(m_state->tasks().size(), 1);
    QVERIFY(m_state->pollArmed());
}

void TestTavviDelivery::adoptRepair_data()
{
    QTest::addColumn<bool>("current");
    QTest::newRow("current") << true;
    QTest::newRow("stale") << false;
}

// A repaired take may be adopted only if the shot it was made from still equals the project's
// current shot. In the stale row the prompts differ, so the page reports an error and saves
// nothing.
void TestTavviDelivery::adoptRepair()
{
    QFETCH(bool, current);
    const Json shot = {{"id", 1}, {"name", "Dock"}, {"prompt", "A ferry"}};
    const Json document = {
        {"id", "p1"}, {"version", 3}, {"title", "Drama"}, {"shots", Json::array({shot})}};
    // The page's own document has no shots, so the current shot to compare with comes from this
    // answer. The PUT route takes the save that follows.
    m_tavvi->service.route(
        "GET", "/api/studio/tavvi/web/projects/p1", FakeResponse::json({{"project", document}}));
    m_tavvi->service.route(
        "PUT", "/api/studio/tavvi/web/projects/p1", FakeResponse::json({{"project", document}}));
    Json made = shot;
    if (!current)
        made["prompt"] = "An earlier prompt";
    // The job and the manifest item share the id r1. The job carries inputShot, the shot as it was
    // when the take was made, and the item does not.
    Json repaired = jobJson("r1", "video", "succeeded");
    repaired["shotId"] = 1;
    repaired["inputShot"] = made;
    routeJobs(Json::array({repaired}));
    Json take = item("r1", "video", true, 1);
    take["repairedFrom"] = "v0";
    routeManifest(manifestOf(Json::array({take})));
    makeState();
    awaitTask(m_state->adoptRepair(m_state->items()[0]));
    QTRY_VERIFY(!m_state->loading());
    const QList<RecordedRequest> saves =
        m_tavvi->service.requests("PUT", "/api/studio/tavvi/web/projects/p1");
    if (!current) {
        QCOMPARE(saves.size(), 0);
        try {
            std::rethrow_exception(m_state->error());
        } catch (const AppException &failure) {
            QCOMPARE(failure.message(), u"Selected media version outdated"_s);
        }
        return;
    }
    QVERIFY(!m_state->error());
    QCOMPARE(saves.size(), 1);
    const Json saved = Json::parse(saves.first().body.toStdString());
    // The document served above has no webDetails, so these nested levels have to be created by
    // the save. The value stored is the id of the adopted take.
    QVERIFY(saved.at("webDetails").at("mediaSelections").at("1").at("original").at("video:1") ==
            Json("r1"));
}

// The JSON export has no byte order mark, is indented by two spaces, keeps the manifest's field
// order and writes Chinese text unescaped. It contains all six items, the unavailable one
// included. The flag picks the format: false for JSON, true for CSV.
void TestTavviDelivery::jsonExport()
{
    Json items = standardItems();
    items[0]["name"] = "雾港";
    routeManifest(manifestOf(items));
    makeState();
    const QString text = m_state->exportText(false);
    QVERIFY(!text.startsWith(QChar(0xFEFF)));
    QVERIFY(text.startsWith(u"{\n  \"episodeNumber\": 1,\n  \"episodeVersionId\""_s));
    QVERIFY(text.contains(u"雾港"_s));
    const Json exported = Json::parse(text.toStdString());
    QStringList keys;
    for (auto field = exported.begin(); field != exported.end(); ++field)
        keys.append(QString::fromStdString(field.key()));
    QCOMPARE(
        keys,
        (QStringList{u"episodeNumber"_s, u"episodeVersionId"_s, u"generatedAt"_s, u"items"_s}));
    QCOMPARE(exported.at("items").size(), items.size());
    QCOMPARE(m_state->exportName(false), u"episode-1-manifest.json"_s);
    QCOMPARE(m_state->exportName(true), u"episode-1-manifest.csv"_s);
}

// Reads the file back with Python's own CSV reader, so quoting and line breaks are checked by a
// parser that shares no code with the writer. It needs python3 on the path.
void TestTavviDelivery::csvReadBack()
{
    const Json items = Json::array({Json{{"id", "a"},
                                         {"name", "=SUM(A1)"},
                                         {"kind", "video"},
                                         {"bytes", -1},
                                         {"available", true}},
                                    Json{{"id", "b"}, {"name", "  -a"}, {"model", "m\"x\""}},
                                    Json{{"id", "c"}, {"name", "@x"}, {"final", false}},
                                    Json{{"id", "d"}, {"name", "line\nbreak"}},
                                    Json{{"id", "e"}, {"name", "雾港夜渡"}, {"episodeNumber", 2}}});
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"manifest.csv"_s);
    QFile file(path);
    // Opened without text mode, so the writer's line ends reach the disk unchanged on every
    // platform. The close below flushes the data before Python opens the file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(tavviManifestCsv(Json{{"items", items}}).toUtf8());
    file.close();
    // utf-8-sig drops the byte order mark, so the first header cell reads exactly "id". newline=''
    // leaves line breaks inside quoted cells alone. json.dumps escapes non-ASCII characters by
    // default, so the result does not depend on the console's encoding.
    const char *script = "import csv, json, sys\n"
                         "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                         "    print(json.dumps(list(csv.reader(f))))\n";
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s, QString::fromLatin1(script), path});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    const Json rows = Json::parse(python.readAllStandardOutput().toStdString());
    QCOMPARE(rows.size(), items.size() + 1);
    // Each row must have eleven cells, even where an item has only two fields. The cast gives
    // QCOMPARE the same type on both sides.
    for (const Json &row : rows)
        QCOMPARE(row.size(), size_t(11));
    QCOMPARE(cellAt(rows, 0, 0), u"id"_s);
    QCOMPARE(cellAt(rows, 1, 1), u"'=SUM(A1)"_s);
    QCOMPARE(cellAt(rows, 1, 7), u"-1"_s);
    QCOMPARE(cellAt(rows, 1, 8), u"true"_s);
    QCOMPARE(cellAt(rows, 2, 1), u"'  -a"_s);
    QCOMPARE(cellAt(rows, 2, 6), u"m\"x\""_s);
    QCOMPARE(cellAt(rows, 3, 1), u"'@x"_s);
    QCOMPARE(cellAt(rows, 3, 10), u"false"_s);
    QCOMPARE(cellAt(rows, 4, 1), u"line\nbreak"_s);
    QCOMPARE(cellAt(rows, 5, 1), u"雾港夜渡"_s);
    QCOMPARE(cellAt(rows, 5, 4), u"2"_s);
}

// Until the list of hidden content is known the page shows no items and allows no export, so that
// reported content can't appear for a moment. Once the list has arrived the items show up without
// another manifest load.
void TestTavviDelivery::hiddenListLoadingShowsNoItems()
{
    bool answered = false;
    ReportedContentController reports(*m_account->controller,
                                      m_tavvi->service.baseUrl(),
                                      *m_account->preferences,
                                      [&answered]() -> QCoro::Task<QStringList> {
                                          // A real delay of 200 ms, not one on the manual clock.
                                          // It keeps the hidden list pending while makeState runs
                                          // its first load.
                                          QCoro::Task<> wait =
                                              QCoro::sleepFor(std::chrono::milliseconds(200));
                                          co_await std::move(wait);
                                          answered = true;
                                          co_return {};
                                      });
    // Started without waiting, because the page has to be built while this refresh is still
    // running.
    runDetached(reports.refresh());
    makeState(false, &reports);
    QVERIFY(m_state->reportsLoading());
    QCOMPARE(m_state->items().size(), size_t(0));
    QVERIFY(m_state->selected().isEmpty());
    QVERIFY(!m_state->canExport());
    QTRY_VERIFY(answered);
    QTRY_VERIFY(!m_state->reportsLoading());
    QCOMPARE(m_state->items().size(), standardItems().size());
    // The first manifest came while nothing was visible: its defaults stay empty.
    QVERIFY(m_state->selected().isEmpty());
    // Choosing an action works out the defaults again, this time with the items visible, so the
    // five available ones are selected.
    m_state->setKind(u"bundle"_s);
    QCOMPARE(m_state->selected().size(), 5);
    m_state.reset();
}

// Reported content disappears from the items and from both export formats as soon as the hidden
// list is refreshed, without a reload of the page. A reported task stays in tasks() and is marked
// through hidden() instead.
void TestTavviDelivery::reportedItemsLeaveTheExports()
{
    QStringList hiddenKeys;
    // The fetch function returns whatever hiddenKeys holds at that moment. The first refresh
    // therefore hides nothing, and filling the list before the second one changes the result.
    ReportedContentController reports(
        *m_account->controller,
        m_tavvi->service.baseUrl(),
        *m_account->preferences,
        [&hiddenKeys]() -> QCoro::Task<QStringList> { co_return hiddenKeys; });
    awaitTask(reports.refresh());
    routeJobs(Json::array({jobJson("d1", "bundle", "succeeded")}));
    makeState(false, &reports);
    QCOMPARE(m_state->items().size(), standardItems().size());
    // The first item and the finished bundle are reported.
    hiddenKeys =
        tavviReportTarget(kOrg, u"p1"_s, m_state->jobOf(m_state->items()[0])).visibilityKeys() +
        tavviReportTarget(kOrg, u"p1"_s, m_state->tasks().first()).visibilityKeys();
    awaitTask(reports.refresh());
    QTRY_COMPARE(m_state->items().size(), standardItems().size() - 1);
    QVERIFY(m_state->hidden(m_state->tasks().first()));
    const Json exported = Json::parse(m_state->exportText(false).toStdString());
    QCOMPARE(exported.at("items").size(), standardItems().size() - 1);
    QVERIFY(exported.at("items")[0].at("id") == Json("v2"));
    // The quotes in the search text limit the match to the id cell, as the name cell reads
    // "name-v1".
    QVERIFY(!m_state->exportText(true).contains(u"\"v1\""_s));
    QVERIFY(m_state->exportText(true).contains(u"\"v2\""_s));
    m_state.reset();
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
QTEST_MAIN(TestTavviDelivery)
#include "tst_tavvi_delivery.moc"
