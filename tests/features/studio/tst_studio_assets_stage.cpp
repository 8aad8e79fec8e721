/*
 * Drives the assets stage of the story workflow panel through real clicks and checks both the
 * widgets it shows and the exact JSON it sends to a fake service. Each test builds its own
 * AssetsFixture, sets the routes it needs, calls open() and waits until loading() turns false
 * before it looks for buttons. Clicks then run the panel's asynchronous work, so results are
 * polled with the QTRY macros and read back from the requests the fake recorded. Time-dependent
 * steps use a ManualClock that moves only when a test advances it.
 */
#include "studio_service_fixture.h"

#include "features/studio/studio_assets_stage.h"
#include "features/studio/studio_story_workflow_panel.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/manual_clock.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Holds two keys that are expected to fare differently when the style is saved: "custom" inside
// content must come back in the new revision, while "extra" inside the reference binding is left
// out. revisionAdoptionRefused() checks both.
const char *const kVisual = R"({"currentRevision": {"id": "vb-1",
  "content": {"source": {"directorBrief": "Cold harbour light"}, "custom": 1},
  "referenceBindings": [{"artifactId": "art-1", "role": "mood", "influence": 0.5,
    "rightsDeclaration": "owned", "extra": true}]}})";

// Builds the smallest asset row the tests use. The revision id is derived from the asset id, so
// "a1" gets "a1-rev", which is the value expected later in assetRevisionId and expectedRevisionId.
// There is no definition unless a test adds one.
Json asset(const QString &id, const char *type)
{
    Json row = Json::object();
    row["id"] = id.toStdString();
    row["name"] = "Name " + id.toStdString();
    row["assetType"] = type;
    row["currentRevision"] = Json{{"id", id.toStdString() + "-rev"}};
    return row;
}

// Drops the idempotency key so that the rest of a body can be compared byte for byte. The expected
// strings are not in alphabetical order, so these comparisons also pin the order in which the keys
// are written. A body with nothing but the key comes out as {}. The input has to be valid JSON.
QByteArray withoutKey(const QByteArray &body)
{
    Json json = Json::parse(body.toStdString());
    json.erase("idempotencyKey");
    return QByteArray::fromStdString(json.dump());
}

// The panel at the assets stage in a window with strings, theme and a navigator, against the
// fake; the record editor answers with edit, or cancels without one.
struct AssetsFixture
{
    // Registers a default answer for the reads whose content most tests don't care about: no
    // assets, one visual bible revision, no voices, nothing missing and an empty preview. A test
    // that needs other data registers the same path again before open(), and relies on the later
    // answer replacing this one.
    AssetsFixture() : window(AppStrings::english())
    {
        auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
        window.setChild(theme);
        theme->setChild(navigator);
        setAssets(Json::array());
        serve("visual-bible", Json::parse(kVisual));
        fixture.service.route("GET",
                              "/api/studio/projects/p1/voice-profiles",
                              FakeResponse::json(Json{{"voiceProfiles", Json::array()}}));
        fixture.service.route("GET",
                              "/api/studio/projects/p1/assets/missing",
                              FakeResponse::json(Json{{"missingAssets", Json::array()}}));
        fixture.service.route("GET",
                              "/api/studio/projects/p1/style-previews",
                              FakeResponse::json(Json{{"preview", Json::object()}}));
        window.resize(900, 1400);
    }

    // Wraps the value as {"workspace": ...}, the shape shared by the story workspace and the
    // visual bible. An empty object therefore means a workspace without a current revision, as
    // withoutRevision() needs.
    void serve(const char *resource, const Json &workspace)
    {
        fixture.service.route("GET",
                              "/api/studio/projects/p1/"_ba + resource,
                              FakeResponse::json(Json{{"workspace", workspace}}));
    }

    void setAssets(const Json &assets) { serve("story-workspace", Json{{"assets", assets}}); }

    // Answers the GET for one asset's candidates. Each asset with visuals is read separately, so
    // tests register a list for each one, even an empty one.
    void candidates(const QString &assetId, const Json &rows)
    {
        fixture.service.route("GET",
                              u"/api/studio/projects/p1/assets/%1/candidates"_s.arg(assetId),
                              FakeResponse::json(Json{{"candidates", rows}}));
    }

    void answer(const QString &method, const QString &path, const Json &body = Json::object())
    {
        fixture.service.route(method, path, FakeResponse::json(body));
    }

    // Creates the panel for project p1, gives it the fake service and clock, and shows it. Routes
    // belong before this call, because the panel loads its data from them. The two callbacks
    // capture this and read picked and edit only when invoked, so those may be set at any time
    // before the click that needs them.
    StudioStoryWorkflowPanel *open()
    {
        StudioStoryWorkflowPanelInputs inputs;
        inputs.project.id = u"p1"_s;
        inputs.stage = u"assets"_s;
        inputs.service = fixture.workflow.get();
        inputs.clock = &clock;
        inputs.imageSelector = [this](ImageSource) -> QCoro::Task<std::optional<QString>> {
            co_return picked;
        };
        auto *panel = new StudioStoryWorkflowPanel(std::move(inputs));
        panel->state().setContext(
            panel,
            [this](QString title,
                   Json value,
                   std::span<const StudioEditField>,
                   std::span<const StudioEditRows>) -> QCoro::Task<std::optional<Json>> {
                // Recorded before edit is consulted, so a cancelled editor also leaves its title
                // and starting value behind.
                titles.append(title);
                edited.append(value);
                if (!edit)
                    co_return std::nullopt;
                co_return edit(value);
            });
        navigator->push(AppRoute::page(panel, u"panel"_s));
        window.show();
        return panel;
    }

    // Returns null when no such button exists. Tests use that to tell an absent button,
    // !button(...), from one that is present but disabled, !button(...)->isEnabled().
    QPushButton *button(QWidget *root, const QString &key)
    {
        return root->findChild<QPushButton *>(key);
    }

    // Lists the bodies in the order the fake recorded the requests, which is what lets
    // batchesInListOrder() compare the first, second and third batch by index.
    QList<QByteArray> bodies(const QString &method, const QString &path) const
    {
        QList<QByteArray> found;
        for (const RecordedRequest &request : fixture.service.requests(method, path))
            found.append(withoutKey(request.body));
        return found;
    }

    // Members are destroyed in reverse order, so window goes before clock and fixture. The panel
    // holds plain pointers to the clock and to the fixture's workflow service, so these two must
    // stay declared above window.
    StudioServiceFixture fixture;
    ManualClock clock;
    AppStringsScope window;
    AppNavigator *navigator = new AppNavigator;
    // Path the image selector answers with; left empty, it acts as a cancelled selection.
    std::optional<QString> picked;
    std::function<Json(const Json &)> edit;
    QStringList titles;
    QList<Json> edited;
};

// Polls for a named widget while events keep running, because the dialogs looked up this way
// appear some time after the click. It gives up after five seconds and returns null, so callers
// verify the result before using it.
template <typename T> T *awaitChild(QWidget *window, const QString &name)
{
    T *found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = window->findChild<T *>(name)) != nullptr; }, 5000))
        return nullptr;
    return found;
}

// Picks an option the way a user does: opens the menu with a click, then clicks the centre of the
// row. A failed check in here returns from this helper only, not from the calling test, so the
// caller has to check the outcome itself, as voiceChosen() does with the adopt button.
void chooseOption(ModalSelectField *field, int row)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QCoreApplication::processEvents();
    ModalSelectMenu *menu = field->menu();
    QVERIFY(menu);
    QListView *list = menu->optionList();
    // A row has no valid rectangle until the list has been laid out, and a click at the centre of
    // an invalid one would miss it.
    QTRY_VERIFY(list->visualRect(list->model()->index(row, 0)).isValid());
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(),
                      Qt::LeftButton,
                      {},
                      list->visualRect(list->model()->index(row, 0)).center());
    QTRY_VERIFY(!field->isMenuOpen());
}

} // namespace

// Qt Test calls the private slots in declaration order. A slot with a partner ending in _data runs
// once for each row that partner adds. The class has no fields, so no state passes from one test
// to the next.
class TstStudioAssetsStage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noAssets();
    void buttonsByType_data();
    void buttonsByType();
    void candidates();
    void batchesInListOrder();
    void secondBatchFailing();
    void automaticPolicyThenSent();
    void importedFile_data();
    void importedFile();
    void hiddenDefinitionKeysKept();
    void revisionAdoptionRefused();
    void withoutRevision();
    void library_data();
    void library();
    void panelGoneBeforeCatalogue();
    void voiceChosen();
};

// With an empty list there is nothing to generate, yet the style can still be edited, since it
// depends on the visual bible revision the fixture serves and not on assets. The brief shown comes
// from content.source.directorBrief in kVisual.
void TstStudioAssetsStage::noAssets()
{
    AssetsFixture f;
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QVERIFY(panel->findChild<QLabel *>(u"studio-workflow-assets-empty"_s));
    QVERIFY(!f.button(panel, u"studio-workflow-generate-missing"_s)->isEnabled());
    QVERIFY(f.button(panel, u"studio-workflow-edit-style"_s)->isEnabled());
    QCOMPARE(panel->findChild<QLabel *>(u"studio-workflow-style-brief"_s)->text(),
             u"Cold harbour light"_s);
}

// Only a character gets all four buttons; a prop has the visual ones without the voice choice, and
// a style asset has none of them. The remove and edit buttons are expected for each type, so the
// test adds them itself.
void TstStudioAssetsStage::buttonsByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QStringList visual{u"generate-visual"_s, u"import-visual"_s, u"import-library"_s};
    QTest::newRow("character") << u"character"_s << (visual + QStringList{u"choose-voice"_s})
                               << QStringList();
    QTest::newRow("prop") << u"prop"_s << visual << QStringList{u"choose-voice"_s};
    QTest::newRow("style") << u"style"_s << QStringList()
                           << (visual + QStringList{u"choose-voice"_s});
}

void TstStudioAssetsStage::buttonsByType()
{
    QFETCH(QString, type);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    AssetsFixture f;
    // The temporary byte array lives until the end of this statement, long enough for asset() to
    // put the text into the row.
    f.setAssets(Json::array({asset(u"a1"_s, type.toUtf8().constData())}));
    f.candidates(u"a1"_s, Json::array());
    f.fixture.service.route("GET",
                            "/api/studio/projects/p1/voice-profiles",
                            FakeResponse::json(Json::parse(R"({"voiceProfiles": [
            {"id": "v1", "assetId": "a1", "adopted": true, "displayName": "Warm"},
            {"id": "v2", "assetId": "a1", "adopted": false, "displayName": "Cold"},
            {"id": "v3", "assetId": "a9", "adopted": true, "displayName": "Other"}]})")));
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    for (const QString &key : present + QStringList{u"remove-asset"_s, u"edit-asset"_s})
        QVERIFY2(f.button(panel, u"studio-workflow-%1-a1"_s.arg(key)), qPrintable(key));
    for (const QString &key : absent)
        QVERIFY2(!f.button(panel, u"studio-workflow-%1-a1"_s.arg(key)), qPrintable(key));
    // An audition button needs a profile that is adopted and belongs to a listed asset: v1 meets
    // both, v2 is not adopted, and v3 belongs to a9, which is not in the list. The asset's type
    // plays no part here, so v1 is expected for the style row too.
    QVERIFY(f.button(panel, u"studio-workflow-audition-v1"_s));
    QVERIFY(!f.button(panel, u"studio-workflow-audition-v2"_s));
    QVERIFY(!f.button(panel, u"studio-workflow-audition-v3"_s));
    // Only assets with visuals count; a lone style asset leaves nothing to generate.
    QCOMPARE(f.button(panel, u"studio-workflow-generate-missing"_s)->isEnabled(), type != u"style");
    // Candidates are read once for an asset with visuals and not at all for a style asset.
    QCOMPARE(f.fixture.service.requests(u"GET"_s, u"/api/studio/projects/p1/assets/a1/candidates"_s)
                 .size(),
             type == u"style" ? 0 : 1);
}

// Walks through the candidate states. A succeeded candidate can be adopted, a failed one or one
// already adopted cannot. Having a succeeded candidate is not enough for hasAdoptedVisual(): a1 is
// false with c1 succeeded, a2 is true through c3.
void TstStudioAssetsStage::candidates()
{
    AssetsFixture f;
    f.setAssets(Json::array({asset(u"a1"_s, "scene"), asset(u"a2"_s, "prop")}));
    f.candidates(u"a1"_s, Json::parse(R"([{"id": "c1", "number": 1, "status": "succeeded"},
        {"id": "c2", "number": 2, "status": "failed", "errorMessage": "Blocked"}])"));
    f.candidates(u"a2"_s, Json::parse(R"([{"id": "c3", "number": 1, "status": "adopted"}])"));
    f.answer(u"POST"_s, u"/api/studio/projects/p1/assets/a1/candidates/c1/adopt"_s);
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QCOMPARE(panel->findChild<QLabel *>(u"studio-workflow-candidate-c2"_s)->text(),
             u"Candidate 2 · Failed"_s);
    QVERIFY(f.button(panel, u"studio-workflow-adopt-visual-c1"_s));
    QVERIFY(!f.button(panel, u"studio-workflow-adopt-visual-c2"_s));
    QVERIFY(!f.button(panel, u"studio-workflow-adopt-visual-c3"_s));
    QVERIFY(!panel->state().assets().hasAdoptedVisual(u"a1"_s));
    QVERIFY(panel->state().assets().hasAdoptedVisual(u"a2"_s));
    QTest::mouseClick(f.button(panel, u"studio-workflow-adopt-visual-c1"_s), Qt::LeftButton);
    // The candidate is named by the path alone, so the body is empty once the idempotency key is
    // removed.
    QTRY_COMPARE(f.bodies(u"POST"_s, u"/api/studio/projects/p1/assets/a1/candidates/c1/adopt"_s),
                 QList<QByteArray>{"{}"});
}

// Generating all missing visuals is split into requests of at most 20 assets that keep the order
// of the list. Even numbers are characters and odd ones scenes, so both purposes turn up in the
// first batch.
void TstStudioAssetsStage::batchesInListOrder()
{
    AssetsFixture f;
    Json assets = Json::array();
    for (int i = 0; i < 46; ++i) {
        const QString id = u"a%1"_s.arg(i);
        assets.push_back(asset(id, i % 2 ? "scene" : "character"));
        f.candidates(id, Json::array());
    }
    assets.push_back(asset(u"s1"_s, "style"));
    f.setAssets(assets);
    // Replaces the empty list registered for a3 in the loop. A running candidate disables a3's own
    // generate button and keeps a3 out of the batches.
    f.candidates(u"a3"_s, Json::parse(R"([{"id": "c1", "status": "running"}])"));
    f.answer(u"POST"_s, u"/api/studio/projects/p1/commands/generate-asset-candidates"_s);
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QVERIFY(f.button(panel, u"studio-workflow-generate-missing"_s)->isEnabled());
    QVERIFY(!f.button(panel, u"studio-workflow-generate-visual-a3"_s)->isEnabled());
    QVERIFY(f.button(panel, u"studio-workflow-generate-visual-a2"_s)->isEnabled());
    QTest::mouseClick(f.button(panel, u"studio-workflow-generate-missing"_s), Qt::LeftButton);
    const QString path = u"/api/studio/projects/p1/commands/generate-asset-candidates"_s;
    QTRY_COMPARE(f.bodies(u"POST"_s, path).size(), 3);
    QList<QStringList> ids;
    for (const QByteArray &body : f.bodies(u"POST"_s, path)) {
        const Json json = Json::parse(body.toStdString());
        QVERIFY(json["visualBibleRevisionId"] == Json("vb-1"));
        QVERIFY(json["generationPolicyId"].is_null());
        QStringList batch;
        for (const Json &item : json["assets"])
            batch.append(QString::fromStdString(item["assetId"].get<std::string>()));
        ids.append(batch);
    }
    // Of the 47 assets, s1 is a style and a3 is already running, which leaves 45: batches of 20,
    // 20 and 5. The first batch goes a0, a1, a2, a4 because a3 is skipped, and the last one ends
    // with a45.
    QCOMPARE(ids[0].size(), 20);
    QCOMPARE(ids[1].size(), 20);
    QCOMPARE(ids[2].size(), 5);
    QCOMPARE(ids[0].mid(0, 4), (QStringList{u"a0"_s, u"a1"_s, u"a2"_s, u"a4"_s}));
    QCOMPARE(ids[2].constLast(), u"a45"_s);
    // Only the start of the body is compared, enough to show how the purpose follows the type:
    // identity_face for the character a0, scene_canon for the scene a1.
    QVERIFY(
        f.bodies(u"POST"_s, path)
            .constFirst()
            .startsWith(QByteArray(
                R"({"assets":[{"assetId":"a0","assetRevisionId":"a0-rev","purpose":"identity_face"},{"assetId":"a1","assetRevisionId":"a1-rev","purpose":"scene_canon"})")));
}

// Twenty-five props make two batches, 20 and 5, and the second is refused. The first has been
// accepted by then, so the panel must show the server's message and still have a refresh pending,
// during which extracting assets stays disabled.
void TstStudioAssetsStage::secondBatchFailing()
{
    AssetsFixture f;
    Json assets = Json::array();
    for (int i = 0; i < 25; ++i) {
        assets.push_back(asset(u"a%1"_s.arg(i), "prop"));
        f.candidates(u"a%1"_s.arg(i), Json::array());
    }
    f.setAssets(assets);
    const QString path = u"/api/studio/projects/p1/commands/generate-asset-candidates"_s;
    // The answers are used up in order, the first batch getting success and the second the 409.
    f.fixture.service.routeSequence(u"POST"_s,
                                    path,
                                    {FakeResponse::json(Json::object()),
                                     FakeResponse::error(409, u"conflict"_s, u"Batch refused"_s)});
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-generate-missing"_s), Qt::LeftButton);
    QTRY_COMPARE(panel->state().error(), std::optional(u"Batch refused"_s));
    QCOMPARE(f.bodies(u"POST"_s, path).size(), 2);
    QVERIFY(panel->state().refreshPending());
    QVERIFY(!f.button(panel, u"studio-workflow-extract-assets"_s)->isEnabled());
}

// Generates one visual before any policy is chosen, so that request carries a null
// generationPolicyId, then picks the automatic model and expects the id from the service's answer,
// pol-7, to be kept in the assets state.
void TstStudioAssetsStage::automaticPolicyThenSent()
{
    AssetsFixture f;
    f.setAssets(Json::array({asset(u"a1"_s, "prop")}));
    f.candidates(u"a1"_s, Json::array());
    f.fixture.service.route(
        "GET",
        "/api/studio/models",
        FakeResponse::json(Json::parse(R"({"models": [{"name": "m1", "displayName": "One"}]})")));
    f.answer(u"POST"_s,
             u"/api/studio/projects/p1/generation-policy"_s,
             Json::parse(R"({"policy": {"id": "pol-7"}})"));
    f.answer(u"POST"_s, u"/api/studio/projects/p1/assets/a1/candidates"_s);
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-generate-visual-a1"_s), Qt::LeftButton);
    QTRY_COMPARE(f.bodies(u"POST"_s, u"/api/studio/projects/p1/assets/a1/candidates"_s).size(), 1);
    QCOMPARE(
        f.bodies(u"POST"_s, u"/api/studio/projects/p1/assets/a1/candidates"_s).constFirst(),
        QByteArray(
            R"({"assetRevisionId":"a1-rev","purpose":"prop_canon","visualBibleRevisionId":"vb-1","generationPolicyId":null})"));
    QTRY_VERIFY(!panel->state().busy());
    // The model button comes back only after the refresh that follows a generation. Moving the
    // manual clock by three seconds brings that on without a real wait; it is done once the state
    // is no longer busy.
    f.clock.advance(std::chrono::seconds(3));
    QTRY_VERIFY(f.button(panel, u"studio-workflow-image-model"_s)->isEnabled());

    QTest::mouseClick(f.button(panel, u"studio-workflow-image-model"_s), Qt::LeftButton);
    QPushButton *automatic = awaitChild<QPushButton>(&f.window, u"studio-model-automatic"_s);
    QVERIFY(automatic);
    QTest::mouseClick(automatic, Qt::LeftButton);
    QTRY_COMPARE(f.bodies(u"POST"_s, u"/api/studio/projects/p1/generation-policy"_s),
                 QList<QByteArray>{R"({"selectionMode":"automatic"})"});
    QTRY_COMPARE(panel->state().assets().generationPolicyId(), std::optional(u"pol-7"_s));
    // The dialog must ask for image models only, which shows in the query and not in the path.
    QCOMPARE(f.fixture.service.requests(u"GET"_s, u"/api/studio/models"_s)
                 .constFirst()
                 .queryValue(u"type"),
             u"image"_s);
}

// An empty error column means the import has to succeed. The first two rows sit on either side of
// the limit: 10 * 1024 * 1024 = 10485760 bytes is accepted, 10485761 is not. The names mix upper
// and lower case because the type is taken from the extension regardless of case.
void TstStudioAssetsStage::importedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("storageKey");
    QTest::addColumn<QString>("error");
    QTest::newRow("exactly 10 MiB")
        << u"A.PNG"_s << qint64(10485760) << u"image/png"_s << u"key-1"_s << QString();
    QTest::newRow("one byte more")
        << u"b.png"_s << qint64(10485761) << QString() << u"key-1"_s << u"studio_image_too_large"_s;
    // The extension .gif has no type of its own in imageContentType() and goes out as image/jpeg.
    QTest::newRow("gif as jpeg") << u"a.gif"_s << qint64(10) << u"image/jpeg"_s << u"key-1"_s
                                 << QString();
    QTest::newRow("webp") << u"c.WebP"_s << qint64(10) << u"image/webp"_s << u"key-1"_s
                          << QString();
    // The upload itself succeeds here but returns an empty storage key, which must stop the import
    // that would have used it.
    QTest::newRow("empty key") << u"d.jpg"_s << qint64(10) << u"image/jpeg"_s << QString()
                               << u"studio_visual_import_failed"_s;
}

// Follows a local file through its two requests: the upload, which returns a storage key, then the
// import, which ties that key to the asset's revision.
void TstStudioAssetsStage::importedFile()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, type);
    QFETCH(QString, storageKey);
    QFETCH(QString, error);
    // The oversized row leaves its type empty because nothing is uploaded; its name b.png must
    // still map to image/png.
    QCOMPARE(StudioAssetsStage::imageContentType(name), type.isEmpty() ? u"image/png"_s : type);
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Gives the file its exact length without writing any content; only the size matters to these
    // rows.
    QVERIFY(file.resize(size));
    file.close();
    AssetsFixture f;
    f.picked = file.fileName();
    f.setAssets(Json::array({asset(u"a1"_s, "character")}));
    f.candidates(u"a1"_s, Json::array());
    f.answer(u"POST"_s, u"/api/media/uploads"_s, Json{{"storageKey", storageKey.toStdString()}});
    f.answer(u"POST"_s, u"/api/studio/projects/p1/assets/a1/candidates/import"_s);
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-import-visual-a1"_s), Qt::LeftButton);
    QTRY_VERIFY(!panel->state().busy());
    QCOMPARE(panel->state().error().value_or(QString()), error);
    const QList<RecordedRequest> uploads =
        f.fixture.service.requests(u"POST"_s, u"/api/media/uploads"_s);
    // The size is checked before anything is sent, so a file over the limit causes no upload. The
    // empty key row does upload once and fails afterwards.
    QCOMPARE(uploads.size(), size > StudioAssetsStage::kMaximumImageBytes ? 0 : 1);
    if (!uploads.isEmpty()) {
        const RecordedRequest::FormPart &part = uploads.constFirst().formParts.constFirst();
        QCOMPARE(part.name, u"file"_s);
        QCOMPARE(part.fileName, name);
        QCOMPARE(part.contentType, type.toUtf8());
        QCOMPARE(part.content.size(), size);
    }
    const QList<QByteArray> imports =
        f.bodies(u"POST"_s, u"/api/studio/projects/p1/assets/a1/candidates/import"_s);
    QCOMPARE(imports,
             error.isEmpty()
                 ? QList<QByteArray>{R"({"assetRevisionId":"a1-rev","storageKey":"key-1"})"}
                 : QList<QByteArray>());
}

// The definition holds "era", a key that must survive an edit that doesn't touch it. The editor
// receives name and description first and the remaining keys after them. On saving, name moves out
// to the top level of the request and the rest goes back as the definition.
void TstStudioAssetsStage::hiddenDefinitionKeysKept()
{
    AssetsFixture f;
    Json row = asset(u"a1"_s, "prop");
    row["currentRevision"]["definition"] =
        Json::parse(R"({"description": "Brass", "name": "Lamp", "era": "1920s"})");
    f.setAssets(Json::array({row}));
    f.candidates(u"a1"_s, Json::array());
    f.answer(u"PATCH"_s, u"/api/studio/assets/a1"_s);
    f.edit = [](const Json &value) {
        Json edited = value;
        edited["name"] = "Old lamp";
        return edited;
    };
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-edit-asset-a1"_s), Qt::LeftButton);
    QTRY_COMPARE(f.bodies(u"PATCH"_s, u"/api/studio/assets/a1"_s).size(), 1);
    QCOMPARE(f.titles, QStringList{u"Edit asset"_s});
    QCOMPARE(f.edited.constFirst().dump(),
             R"({"name":"Lamp","description":"Brass","era":"1920s"})");
    QCOMPARE(
        f.bodies(u"PATCH"_s, u"/api/studio/assets/a1"_s).constFirst(),
        QByteArray(
            R"({"projectId":"p1","name":"Old lamp","definition":{"description":"Brass","era":"1920s"},"expectedRevisionId":"a1-rev","reason":"用户编辑资产定义"})"));
}

// Saving the style takes two requests: one creates revision vb-2, the next adopts it. Both name
// vb-1 as the expected current revision. Here the second is refused, so vb-2 exists without being
// current and the panel has to show the error and reload.
void TstStudioAssetsStage::revisionAdoptionRefused()
{
    AssetsFixture f;
    f.edit = [](const Json &value) {
        Json edited = value;
        edited["lighting"] = Json{{"keyStyle", "Low"}};
        return edited;
    };
    f.answer(u"POST"_s,
             u"/api/studio/projects/p1/visual-bible/revisions"_s,
             Json::parse(R"({"revision": {"id": "vb-2"}})"));
    f.fixture.service.route("POST",
                            "/api/studio/projects/p1/visual-bible/vb-2/adopt",
                            FakeResponse::error(409, u"conflict"_s, u"Revision moved"_s));
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-edit-style"_s), Qt::LeftButton);
    QTRY_COMPARE(panel->state().error(), std::optional(u"Revision moved"_s));
    QCOMPARE(f.titles, QStringList{u"Visual style"_s});
    // The new "lighting" key is added after the untouched ones, "custom" is kept, and the binding
    // is sent without its "extra" key.
    QCOMPARE(
        f.bodies(u"POST"_s, u"/api/studio/projects/p1/visual-bible/revisions"_s),
        QList<QByteArray>{
            R"({"content":{"source":{"directorBrief":"Cold harbour light"},"custom":1,"lighting":{"keyStyle":"Low"}},"referenceBindings":[{"artifactId":"art-1","role":"mood","influence":0.5,"rightsDeclaration":"owned"}],"expectedCurrentRevisionId":"vb-1"})"});
    QCOMPARE(f.bodies(u"POST"_s, u"/api/studio/projects/p1/visual-bible/vb-2/adopt"_s),
             QList<QByteArray>{R"({"expectedCurrentRevisionId":"vb-1"})"});
    QTRY_VERIFY(!panel->state().busy());
    // Being idle is not enough to edit again: the button stays disabled until the refresh has run,
    // which the clock brings on. That refresh also clears the error.
    QVERIFY(!f.button(panel, u"studio-workflow-edit-style"_s)->isEnabled());
    f.clock.advance(std::chrono::seconds(3));
    QTRY_VERIFY(f.button(panel, u"studio-workflow-edit-style"_s)->isEnabled());
    QVERIFY(!panel->state().error());
}

// An empty workspace has no current revision. The preview is then disabled and never requested,
// and no brief is shown, but visuals can still be generated, with visualBibleRevisionId sent as
// null.
void TstStudioAssetsStage::withoutRevision()
{
    AssetsFixture f;
    f.serve("visual-bible", Json::object());
    f.setAssets(Json::array({asset(u"a1"_s, "scene")}));
    f.candidates(u"a1"_s, Json::array());
    f.answer(u"POST"_s, u"/api/studio/projects/p1/commands/generate-asset-candidates"_s);
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QVERIFY(!f.button(panel, u"studio-workflow-style-preview"_s)->isEnabled());
    QVERIFY(!panel->findChild<QLabel *>(u"studio-workflow-style-brief"_s));
    QTest::mouseClick(f.button(panel, u"studio-workflow-generate-missing"_s), Qt::LeftButton);
    QTRY_COMPARE(
        f.bodies(u"POST"_s, u"/api/studio/projects/p1/commands/generate-asset-candidates"_s),
        QList<QByteArray>{
            R"({"assets":[{"assetId":"a1","assetRevisionId":"a1-rev","purpose":"scene_canon"}],"visualBibleRevisionId":null,"generationPolicyId":null})"});
    QVERIFY(f.fixture.service.requests(u"GET"_s, u"/api/studio/projects/p1/style-previews"_s)
                .isEmpty());
}

// The load more button needs both hasMore and a cursor to continue from, so hasMore alone leaves
// it hidden. An item without a storage key is listed, but clicking it must not send an import.
void TstStudioAssetsStage::library_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("more");
    QTest::addColumn<QList<QByteArray>>("imports");
    QTest::newRow("more without cursor")
        << QByteArray(R"({"data": [{"name": "Dock", "url": "u", "storage_key": "k1"}],
                         "hasMore": true})")
        << false << QList<QByteArray>{R"({"assetRevisionId":"a1-rev","storageKey":"k1"})"};
    QTest::newRow("more with cursor")
        << QByteArray(R"({"data": [{"name": "Dock", "url": "u", "storage_key": "k1"}],
                         "hasMore": true, "nextCursor": "c2"})")
        << true << QList<QByteArray>{R"({"assetRevisionId":"a1-rev","storageKey":"k1"})"};
    QTest::newRow("item without key")
        << QByteArray(R"({"data": [{"name": "Dock", "url": "u"}], "hasMore": false})") << false
        << QList<QByteArray>();
}

void TstStudioAssetsStage::library()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, more);
    QFETCH(QList<QByteArray>, imports);
    AssetsFixture f;
    f.setAssets(Json::array({asset(u"a1"_s, "scene")}));
    f.candidates(u"a1"_s, Json::array());
    f.answer(u"GET"_s, u"/api/media/artifacts"_s, Json::parse(page.toStdString()));
    f.answer(u"POST"_s, u"/api/studio/projects/p1/assets/a1/candidates/import"_s);
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-import-library-a1"_s), Qt::LeftButton);
    QListView *list = awaitChild<QListView>(&f.window, u"studio-library-list"_s);
    QVERIFY(list);
    QPushButton *loadMore = f.window.findChild<QPushButton *>(u"studio-library-more"_s);
    // isVisible() is true only once the parents are shown as well, so the list is awaited before
    // the state of the load more button is read.
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(loadMore->isVisible(), more);
    const QModelIndex first = list->model()->index(0, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    QTRY_VERIFY(!panel->state().busy());
    QCOMPARE(f.bodies(u"POST"_s, u"/api/studio/projects/p1/assets/a1/candidates/import"_s),
             imports);
}

// Deletes the panel while the voice catalogue request is still on its way. The late answer must
// neither open the voice dialog nor save a profile.
void TstStudioAssetsStage::panelGoneBeforeCatalogue()
{
    AssetsFixture f;
    f.setAssets(Json::array({asset(u"a1"_s, "character")}));
    f.candidates(u"a1"_s, Json::array());
    f.fixture.service.route(
        "GET",
        "/api/studio/projects/p1/voice-catalog",
        FakeResponse::json(Json::parse(R"({"voices": [{"catalogVoiceId": "cv1"}]})"))
            .withDelay(300));
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-choose-voice-a1"_s), Qt::LeftButton);
    // Waits until the request has reached the fake, so that the deletion falls between the request
    // and its answer, which is held back for 300 ms.
    QTRY_COMPARE(
        f.fixture.service.requests(u"GET"_s, u"/api/studio/projects/p1/voice-catalog"_s).size(), 1);
    delete panel;
    // Twice the delay of the answer, so it has had time to arrive before the checks that nothing
    // followed. The panel pointer is dangling from here on, so only the window and the fake are
    // examined.
    QTest::qWait(600);
    QVERIFY(!f.window.findChild<QWidget *>(u"studio-voice-dialog"_s));
    QCOMPARE(
        f.fixture.service.requests(u"PUT"_s, u"/api/studio/projects/p1/voice-profiles"_s).size(),
        0);
}

// Choosing a voice also takes two requests: PUT creates a profile from the catalogue voice, then
// PATCH adopts it under the id that PUT returned, vp-9. Both use the same path and differ only in
// method.
void TstStudioAssetsStage::voiceChosen()
{
    AssetsFixture f;
    f.setAssets(Json::array({asset(u"a1"_s, "character")}));
    f.candidates(u"a1"_s, Json::array());
    f.answer(u"GET"_s,
             u"/api/studio/projects/p1/voice-catalog"_s,
             Json::parse(R"({"voices": [{"catalogVoiceId": "cv1", "displayName": "Warm"}]})"));
    f.answer(u"PUT"_s,
             u"/api/studio/projects/p1/voice-profiles"_s,
             Json::parse(R"({"profile": {"id": "vp-9"}})"));
    f.answer(u"PATCH"_s, u"/api/studio/projects/p1/voice-profiles"_s);
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-choose-voice-a1"_s), Qt::LeftButton);
    auto *field = awaitChild<ModalSelectField>(&f.window, u"studio-voice-dialog-field"_s);
    QVERIFY(field);
    QPushButton *adopt = f.window.findChild<QPushButton *>(u"studio-voice-dialog-adopt"_s);
    // Nothing is selected when the dialog opens, so adopting is possible only after an option has
    // been chosen.
    QVERIFY(!adopt->isEnabled());
    chooseOption(field, 0);
    QVERIFY(adopt->isEnabled());
    QTest::mouseClick(adopt, Qt::LeftButton);
    // Waiting for the PATCH covers the PUT as well, since vp-9 is known only from the PUT's
    // answer. That is why the PUT can be compared below without polling.
    QTRY_COMPARE(f.bodies(u"PATCH"_s, u"/api/studio/projects/p1/voice-profiles"_s),
                 QList<QByteArray>{R"({"action":"adopt","assetId":"a1","voiceProfileId":"vp-9"})"});
    QCOMPARE(f.bodies(u"PUT"_s, u"/api/studio/projects/p1/voice-profiles"_s),
             QList<QByteArray>{R"({"assetId":"a1","catalogVoiceId":"cv1"})"});
    QCOMPARE(f.fixture.service.requests(u"GET"_s, u"/api/studio/projects/p1/voice-catalog"_s)
                 .constFirst()
                 .queryValue(u"characterAssetId"),
             u"a1"_s);
}

// Supplies main() with the application object that widgets need. The test class with Q_OBJECT is
// declared in a .cpp file, so its moc code has to be included here, after the class.
QTEST_MAIN(TstStudioAssetsStage)
#include "tst_studio_assets_stage.moc"
