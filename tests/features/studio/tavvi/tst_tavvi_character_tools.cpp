/*
 * Drives the character tools widget inside a fake workspace and checks what it shows, what it lets
 * a user do and what it reports back. Each test builds a Harness, adjusts its document, jobs,
 * session or flags, and calls make() before it touches a control. Input goes in through real
 * buttons and fields or through the tools' state object, and comes back through callbacks that
 * append to the harness's lists, which the tests compare as text. With apply set, a patch is also
 * merged into the document and new inputs are pushed, so the test sees the whole loop. Harness
 * data changed after make() reaches the widget through refresh().
 */
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_candidate_picture.h"
#include "features/studio/tavvi/tavvi_character_tools.h"
#include "features/studio/tavvi/tavvi_collapsible_section.h"
#include "features/studio/tavvi/tavvi_costume_candidate.h"
#include "features/studio/tavvi/tavvi_keyed_field.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include "support/button_drive.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// shoot() creates this directory on demand and names each file after the picture, so a later run
// overwrites the earlier pictures.
const QString kShots = u"/tmp/shots/tavvi-character-tools"_s;

// Encodes a one-colour 9:16 picture as a real PNG in memory. It has to be decodable: the thumbnail
// test expects the image phase for these bytes and the broken phase for bytes that are no picture.
QByteArray png(const QColor &color)
{
    QImage image(QSize(90, 160), QImage::Format_ARGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The five fields of a costume as a job records them.
Json snapshotOf(const Json &costume)
{
    Json snapshot = Json::object();
    for (const char *key : {"id", "name", "scene", "description", "prompt"}) {
        // A value that is not a string is recorded as an empty string, so each snapshot has all
        // five keys with string values.
        const Json &value = tavviAt(costume, key);
        snapshot[key] = value.is_string() ? value : Json("");
    }
    return snapshot;
}

// Builds a model entry for the session; the image model is made with it too. The name is what a
// submission carries as "model", and requiresVoice decides whether the voice id field is shown and
// has to be filled.
TavviModel speech(const char *name, const char *display, bool requiresVoice)
{
    TavviModel model;
    model.name = QString::fromLatin1(name);
    model.displayName = QString::fromLatin1(display);
    model.requiresVoice = requiresVoice;
    return model;
}

// Mei of a small project with two costumes, "cloak" the active one, and the jobs of a fake
// workspace. Every callback records what it was given; with apply the patches land in the
// document and the tools are rebuilt, as the workspace does.
struct Harness
{
    // Sets up the common starting point: one shot, so auditions are possible, one character with
    // two costumes and a voice, and one image and two audio models. The tools do not exist yet, so
    // a test can still change any of this before make().
    explicit Harness(const AppStrings &texts = AppStrings::english(),
                     VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        // The style and ratio here are repeated as inputContext in the jobs built below. A job
        // counts as current only while they agree; one test changes a job's style to "anime" and
        // its candidate is dropped.
        document = j(R"({"style":"ink","ratio":"9:16","shots":[{"id":1,"name":"Dock"}],)"
                     R"("characters":[{"id":"mei","name":"Mei","description":"A traveller"}]})");
        // Details go in through the same helper that applies patches. A later call that names one
        // key leaves the others alone: the adoption test sets just approvedLookJobId and still
        // finds "cloak".
        tavviSetAssetDetails(
            document,
            asset(),
            j(R"({"costumes":[{"id":"cloak","name":"Cloak","scene":"Dock","description":"Grey cloak","prompt":""},)"
              R"({"id":"dress","name":"Dress","scene":"Market","description":"Red silk","prompt":"silk"}],)"
              R"("activeCostume":"cloak","voice":{"model":"voice-pro","voiceId":"v-1","text":"Hello"}})"));
        // The name "img" is the one the imageModel field holds, so it turns up in the expected
        // image submissions.
        session.models.insert(u"image"_s, {speech("img", "Image", false)});
        // The order matters: a voice that names no model falls back to the first entry, here
        // "voice-pro", which needs a voice id.
        session.models.insert(
            u"audio"_s,
            {speech("voice-pro", "Voice Pro", true), speech("narrator", "Narrator", false)});
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        host = new QWidget;
        // The host paints the theme's surface colour itself, because shoot() grabs it without its
        // ancestors and the dark pictures need the dark background.
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, theme->theme().scheme.surface);
        host->setPalette(palette);
        scroll->setWidget(host);
        navigator->push(AppRoute::page(scroll));
        window.resize(460, 1500);
    }

    // A live reference into the document, not a copy. Tests edit the character by writing through
    // it, and whatever is built from it afterwards sees the edit.
    Json &asset() { return document["characters"][0]; }
    // Reads the costume from the document at the moment of the call and returns a copy, so an
    // earlier result does not follow later edits. An unknown id gives an empty object.
    Json costume(const char *id)
    {
        const Json details = tavviAssetDetails(document, asset());
        for (const Json &entry : details["costumes"]) {
            if (entry["id"] == id)
                return entry;
        }
        return Json::object();
    }

    // A job of Mei made for the costume as it stands now; a look names the reference first.
    Json costumeJob(const char *id,
                    const char *costumeId,
                    const char *stage,
                    const char *status = "succeeded")
    {
        // The snapshot, the character and the context are frozen here, at the time of the call.
        // That is how candidates grow old in these tests: build the job first, then edit the
        // costume, and the two no longer match. To get a current candidate, build the job after
        // the last edit.
        Json entry = {
            {"id", id},
            {"kind", "image"},
            {"status", status},
            {"characterId", "mei"},
            {"webCostume",
             {{"id", costumeId}, {"stage", stage}, {"snapshot", snapshotOf(costume(costumeId))}}},
            {"inputCharacter", asset()},
            {"inputContext", {{"style", "ink"}, {"ratio", "9:16"}}},
            {"referenceJobIds", Json::array()}};
        // "mei-ref" is the id of referenceJob(), which inputs() passes as the character's
        // reference. A look that names another id there is shown as a previous version.
        if (std::string(stage) == "look")
            entry["referenceJobIds"].push_back("mei-ref");
        return entry;
    }
    // The character's own reference picture, which has no webCostume. inputs() builds it anew on
    // each call, so its inputCharacter follows the character's current state and an edit in a test
    // does not outdate it.
    Json referenceJob()
    {
        return {{"id", "mei-ref"},
                {"kind", "image"},
                {"status", "succeeded"},
                {"characterId", "mei"},
                {"inputCharacter", asset()},
                {"inputContext", {{"style", "ink"}, {"ratio", "9:16"}}}};
    }

    // An audio job whose webVoice names the character it was made for. Another id, such as "luo",
    // gives an audition that Mei's tools must leave out. It is static because it needs nothing
    // from the document.
    static Json
    audition(const char *id, const char *voice = "mei", const char *status = "succeeded")
    {
        return {{"id", id},
                {"kind", "audio"},
                {"status", status},
                {"model", "voice-pro"},
                {"webVoice", voice}};
    }

    // Gathers the harness's present state into one set of inputs, for make() and for each
    // refresh(). The callbacks capture this harness, so it has to be alive whenever the tools call
    // them.
    TavviCharacterToolsInputs inputs()
    {
        TavviCharacterToolsInputs made;
        made.document = document;
        // An empty shot list makes this false, which blocks generating an audition but not the
        // listing of existing ones.
        made.hasShots = !tavviRows(tavviAt(document, "shots")).empty();
        made.asset = asset();
        for (const Json &entry : jobs)
            made.jobs.append(TavviJob::fromJson(entry));
        made.session = session;
        made.locked = locked;
        made.imageModel = imageModel;
        if (withReference)
            made.reference = TavviJob::fromJson(referenceJob());
        // The patch is recorded before it is applied, so a test can count patches in either mode.
        // With apply, refresh() calls setInputs() while the tools are still inside their own
        // callback; the typing test depends on the editors coming through that unchanged.
        made.onDetails = [this](const Json &patch) {
            patches.append(text(patch));
            if (apply) {
                tavviSetAssetDetails(document, asset(), patch);
                refresh();
            }
        };
        // Kind and payload are joined by a space into one entry, such as image
        // {"model":"img",...}, so one comparison covers both, including the order of the keys.
        made.onSubmit = [this](const QString &kind, const Json &extra) {
            submissions.append(kind.toUtf8() + ' ' + text(extra));
        };
        // Adoption is only noted. The document's approvedLookJobId stays as it was, so a test that
        // needs an adopted look sets that key itself.
        made.onAdoptLook = [this](const QString &id) {
            adoptions.append(id);
        };
        made.onPreview = [this](const TavviJob &job) {
            previews.append(job.id);
        };
        // The id is noted before the answer is known, so failed requests count as well. A job
        // without an entry in thumbnails gets empty bytes here, and the task then ends with an
        // exception.
        made.onThumbnail = [this](const TavviJob &job) {
            asked.append(job.id);
            const QByteArray bytes = thumbnails.value(job.id);
            // The bytes go in as a parameter, not as a capture: the lambda object is a temporary
            // that is gone after this statement, while a coroutine keeps its own copy of its
            // parameters. Since the body is a coroutine, the throw ends up in the task instead of
            // in the caller of onThumbnail.
            return SharedTask<QByteArray>([](QByteArray answer) -> QCoro::Task<QByteArray> {
                if (answer.isEmpty())
                    throw std::runtime_error("no thumbnail");
                co_return answer;
            }(bytes));
        };
        return made;
    }

    // Creates the tools from the current state and shows the window; without the show, isVisible()
    // would be false for every widget in it. Call it once per harness, as it also installs the
    // host's layout, and a widget takes just one.
    TavviCharacterTools *make()
    {
        tools = new TavviCharacterTools(inputs(), host);
        auto *column = new QVBoxLayout(host);
        column->addWidget(tools);
        column->addStretch(1);
        window.show();
        return tools;
    }
    // Pushes the harness's present state into the existing tools, so make() has to come first.
    void refresh() { tools->setInputs(inputs()); }
    // Brings both sections to the wanted state, clicking a toggle only where the state differs.
    // Sections are remembered per character beyond the life of one harness, so a test cannot
    // assume how it finds them, and a blind click could close one.
    void open(bool costumes = true, bool voice = true)
    {
        if (costumes != tools->costumeSection()->isOpen())
            tools->costumeSection()->toggle()->click();
        if (voice != tools->voiceSection()->isOpen())
            tools->voiceSection()->toggle()->click();
    }
    // Goes straight to the state object, so the picker's own popup takes no part in these tests.
    void select(const QString &id) { tools->state()->selectCostume(id); }
    // Searches the whole window, not just the host, so it also finds a confirm dialog. The result
    // is null when nothing has that name, which the tests use to check that something is absent.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }
    QPushButton *pushButton(const char *name) const
    {
        return find<QPushButton>(QString::fromLatin1(name));
    }
    TavviCostumeCandidate *card(const QString &id) const
    {
        return find<TavviCostumeCandidate>(u"tavvi-costume-candidate-"_s + id);
    }
    // The box has the same object name on every card, so the search starts at one card. The card
    // must exist, since its pointer is used unchecked.
    QCheckBox *use(const QString &id) const
    {
        return card(id)->findChild<QCheckBox *>(u"tavvi-candidate-use"_s);
    }
    // Unwraps the named field to the widget that takes the keys: a QLineEdit for one-line fields,
    // a QPlainTextEdit for the taller ones.
    QWidget *editor(const char *name) const
    {
        return find<TavviKeyedField>(QString::fromLatin1(name))->input()->editor();
    }
    // The whole block, or the window while a dialog is open.
    void shoot(const QString &name, bool whole = true)
    {
        QDir().mkpath(kShots);
        // Runs the event loop for a moment so that pending layout and paint work is done before
        // the grab.
        QTest::qWait(30);
        const QPixmap shot = whole ? host->grab() : window.grab();
        // QVERIFY returns from the function it stands in, so a failed save is recorded as a test
        // failure but the calling test goes on after shoot().
        QVERIFY(shot.save(QDir(kShots).filePath(name + u".png"_s)));
    }

    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    QWidget *host = nullptr;
    // Turns null by itself if the widget is deleted, which a plain pointer would not.
    QPointer<TavviCharacterTools> tools;
    Json document;
    QList<Json> jobs;
    TavviSession session;
    bool locked = false;
    // An empty optional stands for a workspace without an image model; both costume generate
    // buttons are then disabled.
    std::optional<QString> imageModel = u"img"_s;
    bool withReference = true;
    bool apply = false;
    QList<QByteArray> patches;
    QList<QByteArray> submissions;
    // This list and the next two hold job ids in the order of the calls and keep repeats, so
    // asking twice for one job shows up as an extra entry.
    QStringList adoptions;
    QStringList previews;
    QStringList asked;
    // Answers to thumbnail requests by job id. Three cases can be played: a real PNG, bytes that
    // do not decode, and no entry at all, which fails the request.
    QHash<QString, QByteArray> thumbnails;
};

} // namespace

// Qt Test runs the slots in the order they are declared, and runs a slot with a matching _data
// function once per row. The first one expects Mei's sections to be closed, while later ones leave
// them open and that is remembered, so it has to stay in front of them.
class TestTavviCharacterTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsStartClosedAndAreRememberedPerAsset();
    void addCostume_data();
    void addCostume();
    void generateNeedsAFittingDescription_data();
    void generateNeedsAFittingDescription();
    void editAfterTickingUntickesAndMakesEveryCandidatePrevious();
    void sevenReferencesAtMost();
    void jobListChangeDropsATickedReference();
    void adoptOnlyACurrentLookNotYetAdopted();
    void failedReferenceShowsItsMappedError();
    void deleteCostume_data();
    void deleteCostume();
    void deleteDroppedWhenTheSelectionChanged();
    void voiceIdFieldByModel_data();
    void voiceIdFieldByModel();
    void setVoiceCarriesTheOtherKeys();
    void noAuditionWithoutShots();
    void noSpeechModelLeavesTheNoticeAndAuditions();
    void lockedDisablesAllButTheSelectAndPreviews();
    void typingThroughRefreshesKeepsTheEditor();
    void fieldGrowsToTwoMoreLines_data();
    void fieldGrowsToTwoMoreLines();
    void oneThumbnailRequestPerJob();
    void drivenThroughAccessibility();
    void shots_data();
    void shots();
};

void TestTavviCharacterTools::sectionsStartClosedAndAreRememberedPerAsset()
{
    {
        Harness harness;
        harness.make();
        QVERIFY(!harness.tools->costumeSection()->isOpen());
        QVERIFY(!harness.tools->voiceSection()->isOpen());
        QVERIFY(!harness.tools->costumeSection()->body()->isVisible());
        // A doubled ampersand is how a Qt button text shows a single one; a lone "&" would mark a
        // shortcut key. text() returns the doubled form.
        QCOMPARE(harness.tools->costumeSection()->toggle()->text(),
                 u"Costumes && character looks"_s);
        QVERIFY(ButtonDrive::drive(harness.tools->costumeSection()->toggle(), u"toggle action"_s));
        QVERIFY(harness.tools->costumeSection()->body()->isVisible());
        QVERIFY(!harness.tools->voiceSection()->isOpen());
    }
    // The first harness and its widgets are gone by now, so an open section here can only come
    // from state kept outside them.
    Harness again;
    again.make();
    QVERIFY(again.tools->costumeSection()->isOpen());
    QVERIFY(!again.tools->voiceSection()->isOpen());
    // Another character starts closed.
    again.document["characters"][0]["id"] = "luo";
    // Built directly rather than through make(), so again.tools still points to the first widget.
    // That one was not refreshed and still stands for Mei, while the new one stands for "luo".
    auto *other = new TavviCharacterTools(again.inputs(), again.host);
    QVERIFY(!other->costumeSection()->isOpen());
    again.tools->costumeSection()->toggle()->click();
    QVERIFY(!again.tools->costumeSection()->isOpen());
}

void TestTavviCharacterTools::addCostume_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("enabled");
    // The limit is 20 costumes: with 19 there is room for one more, with 20 there is none. The
    // locked row has only 2, so there it is the lock alone that disables the button.
    QTest::newRow("19 costumes") << 19 << false << false << true;
    QTest::newRow("19 costumes in Chinese") << 19 << false << true << true;
    QTest::newRow("20 costumes") << 20 << false << false << false;
    QTest::newRow("locked") << 2 << true << false << false;
}

void TestTavviCharacterTools::addCostume()
{
    QFETCH(int, count);
    QFETCH(bool, locked);
    QFETCH(bool, chinese);
    QFETCH(bool, enabled);
    // Makes new ids predictable: the first one handed out is fixedId(1), which the expected patch
    // relies on. It has to exist before the button is pressed.
    FixedSources sources;
    Harness harness(chinese ? AppStrings::chinese() : AppStrings::english());
    Json costumes = Json::array();
    for (int i = 0; i < count; ++i)
        costumes.push_back({{"id", "c" + std::to_string(i)},
                            {"name", "C" + std::to_string(i)},
                            {"scene", ""},
                            {"description", "d"},
                            {"prompt", ""}});
    // Replaces the two default costumes with the generated list, since the value of a key is
    // swapped as a whole.
    tavviSetAssetDetails(harness.document, harness.asset(), {{"costumes", costumes}});
    harness.locked = locked;
    harness.apply = true;
    harness.make();
    harness.open();
    QPushButton *add = harness.pushButton("tavvi-add-costume");
    QCOMPARE(add->isEnabled(), enabled);
    // The click is made in every row: click() on a disabled button does nothing, so the disabled
    // rows then check that no patch was reported.
    add->click();
    if (!enabled) {
        QVERIFY(harness.patches.isEmpty());
        return;
    }
    // The patch carries the complete costume list with the new entry at the end, not the entry
    // alone. Its name comes from the interface language at the time of adding and is stored in the
    // document.
    Json expected = costumes;
    expected.push_back({{"id", fixedId(1).toStdString()},
                        {"name", chinese ? "新服饰" : "New costume"},
                        {"scene", ""},
                        {"description", ""},
                        {"prompt", ""}});
    QCOMPARE(harness.patches, QList<QByteArray>{text(Json{{"costumes", expected}})});
    QCOMPARE(harness.tools->state()->selectedCostume(), QString::fromLatin1(fixedId(1)));
    QVERIFY(harness.find(u"tavvi-costume-body"_s)->isVisible());
    QCOMPARE(harness.find<TavviKeyedField>(u"tavvi-costume-name"_s)->input()->text(),
             chinese ? u"新服饰"_s : u"New costume"_s);
    // The twentieth is the last.
    QVERIFY(!add->isEnabled());
}

void TestTavviCharacterTools::generateNeedsAFittingDescription_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("costumeName");
    QTest::addColumn<bool>("imageModel");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("2000 units") << 2000 << u"Cloak"_s << true << true;
    QTest::newRow("2001 units") << 2001 << u"Cloak"_s << true << false;
    // One ordinary and one ideographic space: a name made only of such characters counts as
    // missing.
    QTest::newRow("a blank costume name") << 10 << u" \u3000"_s << true << false;
    QTest::newRow("no image model") << 10 << u"Cloak"_s << false << false;
}

void TestTavviCharacterTools::generateNeedsAFittingDescription()
{
    QFETCH(int, units);
    QFETCH(QString, costumeName);
    QFETCH(bool, imageModel);
    QFETCH(bool, enabled);
    Harness harness;
    Json costumes = tavviAssetDetails(harness.document, harness.asset())["costumes"];
    costumes[0]["name"] = costumeName;
    tavviSetAssetDetails(harness.document, harness.asset(), {{"costumes", costumes}});
    // The composed description, counted in UTF-16 units: a character outside the BMP is two.
    QString description = QString(units - 2, u'x') + QString::fromUcs4(U"\U0001F3EE");
    // For 2000 units this is 1998 times "x" plus one lantern character of two units. The 2001 row
    // has 1999 plus 2, which is over the limit in units but exactly 2000 characters, so counting
    // characters would wrongly let it through.
    harness.asset()["description"] = description;
    // Built after the name and description were changed, so that the candidate is current and can
    // be ticked below.
    harness.jobs = {harness.costumeJob("ref-1", "cloak", "reference")};
    if (!imageModel)
        harness.imageModel.reset();
    harness.make();
    harness.open();
    harness.select(u"cloak"_s);
    // A look needs at least one ticked reference. With this one ticked, the look button depends on
    // the same conditions as the reference button, and one expected value serves both.
    harness.use(u"ref-1"_s)->click();
    QCOMPARE(harness.pushButton("tavvi-generate-costume-reference")->isEnabled(), enabled);
    QCOMPARE(harness.pushButton("tavvi-generate-costume-look")->isEnabled(), enabled);
    harness.pushButton("tavvi-generate-costume-reference")->click();
    harness.pushButton("tavvi-generate-costume-look")->click();
    if (!enabled) {
        QVERIFY(harness.submissions.isEmpty());
        return;
    }
    // The ticked reference goes along only with the look; a new reference is submitted with an
    // empty list even though "ref-1" is ticked.
    QCOMPARE(
        harness.submissions,
        (QList<QByteArray>{
            R"(image {"model":"img","characterId":"mei","webCostume":{"id":"cloak","stage":"reference","referenceJobIds":[]}})",
            R"(image {"model":"img","characterId":"mei","webCostume":{"id":"cloak","stage":"look","referenceJobIds":["ref-1"]}})"}));
}

void TestTavviCharacterTools::editAfterTickingUntickesAndMakesEveryCandidatePrevious()
{
    Harness harness;
    // Without apply the edit would be recorded but not reach the document, and the candidates
    // would still match the costume.
    harness.apply = true;
    harness.jobs = {harness.costumeJob("ref-1", "dress", "reference"),
                    harness.costumeJob("ref-2", "dress", "reference"),
                    harness.costumeJob("look-1", "dress", "look")};
    harness.make();
    harness.open();
    harness.select(u"dress"_s);
    harness.use(u"ref-1"_s)->click();
    harness.use(u"ref-2"_s)->click();
    QCOMPARE(harness.tools->state()->chosenReferences(), (QStringList{u"ref-1"_s, u"ref-2"_s}));
    QVERIFY(harness.pushButton("tavvi-generate-costume-look")->isEnabled());
    for (const char *id : {"ref-1", "ref-2", "look-1"})
        QVERIFY(!harness.card(QString::fromLatin1(id))
                     ->findChild<QLabel *>(u"tavvi-candidate-previous"_s)
                     ->isVisible());

    // One key gives one patch. The jobs above carry the prompt "silk" in their snapshots, so this
    // single character makes all three differ from the costume, and the ticks are dropped in the
    // same step.
    QTest::keyClicks(harness.editor("tavvi-costume-prompt"), u"!"_s);
    QCOMPARE(harness.patches.size(), 1);
    QVERIFY(harness.tools->state()->selectedReferences().isEmpty());
    for (const char *id : {"ref-1", "ref-2", "look-1"}) {
        TavviCostumeCandidate *card = harness.card(QString::fromLatin1(id));
        QVERIFY(card->findChild<QLabel *>(u"tavvi-candidate-previous"_s)->isVisible());
        QCOMPARE(card->findChild<QLabel *>(u"tavvi-candidate-previous"_s)->text(),
                 u"Previous version; preview only"_s);
    }
    QVERIFY(!harness.use(u"ref-1"_s)->isChecked());
    QVERIFY(!harness.use(u"ref-1"_s)->isEnabled());
    QVERIFY(!harness.pushButton("tavvi-generate-costume-look")->isEnabled());
    QVERIFY(!harness.card(u"look-1"_s)
                 ->findChild<QPushButton *>(u"tavvi-candidate-adopt"_s)
                 ->isEnabled());
    // A new reference of the edited costume is current again.
    harness.jobs.prepend(harness.costumeJob("ref-3", "dress", "reference"));
    harness.refresh();
    QVERIFY(harness.use(u"ref-3"_s)->isEnabled());
}

void TestTavviCharacterTools::sevenReferencesAtMost()
{
    Harness harness;
    // Eight current references, one more than may be ticked.
    for (int i = 1; i <= 8; ++i)
        harness.jobs.append(
            harness.costumeJob(("ref-" + std::to_string(i)).c_str(), "cloak", "reference"));
    harness.make();
    harness.open();
    harness.select(u"cloak"_s);
    for (int i = 1; i <= 7; ++i)
        harness.use(u"ref-"_s + QString::number(i))->click();
    QCOMPARE(harness.tools->state()->selectedReferences().size(), 7);
    // At seven, unticked boxes are disabled, but ticked ones stay enabled, or the user could not
    // swap one for another.
    QVERIFY(!harness.use(u"ref-8"_s)->isEnabled());
    QVERIFY(harness.use(u"ref-7"_s)->isEnabled());
    // A screen reader cannot toggle a disabled box, nor can the state take an eighth.
    harness.tools->state()->toggleReference(u"ref-8"_s, true);
    QCOMPARE(harness.tools->state()->selectedReferences().size(), 7);
    // Unticking one goes from seven to six and frees a place, so "ref-8" can be taken and the
    // submission again has seven ids, now without "ref-3".
    harness.use(u"ref-3"_s)->click();
    QVERIFY(harness.use(u"ref-8"_s)->isEnabled());
    harness.use(u"ref-8"_s)->click();
    harness.pushButton("tavvi-generate-costume-look")->click();
    QCOMPARE(
        harness.submissions.constLast(),
        QByteArray(
            R"(image {"model":"img","characterId":"mei","webCostume":{"id":"cloak","stage":"look",)"
            R"("referenceJobIds":["ref-1","ref-2","ref-4","ref-5","ref-6","ref-7","ref-8"]}})"));
}

void TestTavviCharacterTools::jobListChangeDropsATickedReference()
{
    Harness harness;
    harness.jobs = {harness.costumeJob("ref-1", "cloak", "reference"),
                    harness.costumeJob("ref-2", "cloak", "reference"),
                    harness.costumeJob("ref-3", "cloak", "reference")};
    harness.make();
    harness.open();
    harness.select(u"cloak"_s);
    for (const QString &id : {u"ref-3"_s, u"ref-1"_s, u"ref-2"_s})
        harness.use(id)->click();
    // ref-2 was made for another style; ref-3 is no longer listed.
    harness.jobs[1]["inputContext"]["style"] = "anime";
    harness.jobs.removeLast();
    harness.refresh();
    // Both dropped references are gone from the selection itself at the refresh, not just hidden,
    // so neither can slip into the next submission.
    QCOMPARE(harness.tools->state()->selectedReferences(), QSet<QString>{u"ref-1"_s});
    harness.pushButton("tavvi-generate-costume-look")->click();
    QCOMPARE(
        harness.submissions,
        QList<QByteArray>{
            R"(image {"model":"img","characterId":"mei","webCostume":{"id":"cloak","stage":"look","referenceJobIds":["ref-1"]}})"});
    // Back in the list later, it stays unticked.
    harness.jobs.append(harness.costumeJob("ref-3", "cloak", "reference"));
    harness.refresh();
    QVERIFY(!harness.use(u"ref-3"_s)->isChecked());
}

void TestTavviCharacterTools::adoptOnlyACurrentLookNotYetAdopted()
{
    Harness harness;
    tavviSetAssetDetails(harness.document, harness.asset(), {{"approvedLookJobId", "look-1"}});
    // Four looks for four outcomes: already adopted, adoptable, made from an older reference, and
    // failed.
    harness.jobs = {harness.costumeJob("look-1", "cloak", "look"),
                    harness.costumeJob("look-2", "cloak", "look"),
                    harness.costumeJob("look-stale", "cloak", "look"),
                    harness.costumeJob("look-failed", "cloak", "look", "failed")};
    // Made from an earlier character reference.
    harness.jobs[2]["referenceJobIds"] = {"mei-ref-earlier"};
    harness.make();
    harness.open();
    harness.select(u"cloak"_s);
    const auto adopt = [&harness](const char *id) {
        return harness.card(QString::fromLatin1(id))
            ->findChild<QPushButton *>(u"tavvi-candidate-adopt"_s);
    };
    QCOMPARE(adopt("look-1")->text(), u"Adopted"_s);
    QVERIFY(!adopt("look-1")->isEnabled());
    // Whether the accessible press reports success on a disabled button is left open; what counts
    // is that no adoption follows.
    QVERIFY(!ButtonDrive::drive(adopt("look-1"), u"press action"_s) || harness.adoptions.isEmpty());
    QCOMPARE(adopt("look-2")->text(), u"Approve && adopt"_s);
    QVERIFY(adopt("look-2")->isEnabled());
    QVERIFY(!adopt("look-stale")->isEnabled());
    QVERIFY(harness.card(u"look-stale"_s)
                ->findChild<QLabel *>(u"tavvi-candidate-previous"_s)
                ->isVisible());
    QVERIFY(!adopt("look-failed")->isVisible());
    // The adopted look is no previous version.
    QVERIFY(!harness.card(u"look-1"_s)
                 ->findChild<QLabel *>(u"tavvi-candidate-previous"_s)
                 ->isVisible());
    adopt("look-stale")->click();
    // The state object is called directly to check that it refuses by itself and does not lean on
    // the disabled buttons. Of the four attempts here only the click on "look-2" may be recorded.
    harness.tools->state()->adoptLook(u"look-stale"_s);
    harness.tools->state()->adoptLook(u"look-1"_s);
    adopt("look-2")->click();
    QCOMPARE(harness.adoptions, QStringList{u"look-2"_s});
    // The adoption of look-2 is now the character's reference: look-2 stays current.
    Json adopted = harness.referenceJob();
    // look-2 names "mei-ref" as its source, which no longer equals this reference's id. Only
    // adoptedFrom ties the two together, and that is enough to keep the look current.
    adopted["id"] = "mei-adopted";
    adopted["adoptedFrom"] = "look-2";
    // The check is called directly because inputs() passes "mei-ref" as the reference and could
    // not show this case through the widget.
    QVERIFY(tavviCurrentCostume(TavviJob::fromJson(harness.jobs[1]),
                                harness.document,
                                harness.asset(),
                                harness.costume("cloak"),
                                TavviJob::fromJson(adopted)));
}

void TestTavviCharacterTools::failedReferenceShowsItsMappedError()
{
    Harness harness;
    Json failed = harness.costumeJob("ref-failed", "cloak", "reference", "failed");
    // An error code as a job carries it; the card must show a sentence for it instead of the code.
    failed["error"] = "generation_capabilities_unavailable";
    harness.jobs = {failed};
    harness.make();
    harness.open();
    harness.select(u"cloak"_s);
    TavviCostumeCandidate *card = harness.card(u"ref-failed"_s);
    QCOMPARE(card->findChild<QLabel *>(u"tavvi-candidate-status"_s)->text(), u"Failed"_s);
    auto *error = card->findChild<QLabel *>(u"tavvi-candidate-error"_s);
    QVERIFY(error->isVisible());
    QCOMPARE(
        error->text(),
        TavviStrings(AppStrings::english()).tavviError(u"generation_capabilities_unavailable"_s));
    // The line above would also pass if the lookup just returned its argument, so the text is
    // compared with the raw code as well.
    QVERIFY(error->text() != u"generation_capabilities_unavailable"_s);
    QVERIFY(!card->picture()->isVisible());
    QVERIFY(!card->findChild<QPushButton *>(u"tavvi-candidate-preview"_s)->isVisible());
    QVERIFY(!harness.use(u"ref-failed"_s)->isEnabled());
    // A failed job has no picture, so its thumbnail must not be requested.
    QVERIFY(harness.asked.isEmpty());
}

void TestTavviCharacterTools::deleteCostume_data()
{
    QTest::addColumn<QString>("costume");
    QTest::addColumn<QByteArray>("patch");
    // Deleting the active costume also clears activeCostume in the same patch, so it never names a
    // costume that is gone. In the other row the key is left out, because "cloak" stays active.
    QTest::newRow("the active costume")
        << u"cloak"_s
        << QByteArray(
               R"({"costumes":[{"id":"dress","name":"Dress","scene":"Market","description":"Red silk","prompt":"silk"}],"activeCostume":""})");
    QTest::newRow("another costume")
        << u"dress"_s
        << QByteArray(
               R"({"costumes":[{"id":"cloak","name":"Cloak","scene":"Dock","description":"Grey cloak","prompt":""}]})");
}

void TestTavviCharacterTools::deleteCostume()
{
    QFETCH(QString, costume);
    QFETCH(QByteArray, patch);
    Harness harness;
    harness.apply = true;
    harness.make();
    harness.open();
    harness.select(costume);
    harness.pushButton("tavvi-delete-costume")->click();
    // The dialog appears asynchronously, so the test polls for it. Until it is accepted no patch
    // may be reported.
    QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
    auto *dialog = harness.find(u"tavvi-confirm-dialog"_s);
    QVERIFY(dialog->findChild<QLabel *>());
    QCOMPARE(dialog->findChild<QPushButton *>(u"tavvi-confirm-accept"_s)->text(), u"Delete"_s);
    QCOMPARE(dialog->findChild<QPushButton *>(u"tavvi-confirm-cancel"_s)->text(), u"Cancel"_s);
    QVERIFY(harness.patches.isEmpty());
    dialog->findChild<QPushButton *>(u"tavvi-confirm-accept"_s)->click();
    // The deletion resumes after the dialog has closed, hence another poll. With apply the shorter
    // list comes back to the tools, which then select nothing and offer one costume.
    QTRY_COMPARE(harness.patches, QList<QByteArray>{patch});
    QVERIFY(!harness.tools->state()->selectedCostume());
    QVERIFY(!harness.find(u"tavvi-costume-body"_s)->isVisible());
    QCOMPARE(
        harness.tools->findChild<ModalSelectField *>(u"tavvi-costume-picker"_s)->options().size(),
        1);
}

void TestTavviCharacterTools::deleteDroppedWhenTheSelectionChanged()
{
    Harness harness;
    harness.make();
    harness.open();
    harness.select(u"cloak"_s);
    harness.pushButton("tavvi-delete-costume")->click();
    QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
    // The dialog was opened for "cloak". Accepting it now must delete neither that costume nor
    // "dress", which is selected in the meantime.
    harness.select(u"dress"_s);
    harness.find(u"tavvi-confirm-dialog"_s)
        ->findChild<QPushButton *>(u"tavvi-confirm-accept"_s)
        ->click();
    QTRY_VERIFY(!harness.find(u"tavvi-confirm-dialog"_s));
    // That nothing happens cannot be polled for, so a late patch gets a short time to show up
    // before the list is checked.
    QTest::qWait(20);
    QVERIFY(harness.patches.isEmpty());
    QCOMPARE(harness.tools->state()->selectedCostume(), u"dress"_s);
    // Cancelled, or locked while asking: nothing either.
    harness.pushButton("tavvi-delete-costume")->click();
    QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
    // The lock arrives while the dialog is already open, so the state has to be checked again on
    // accepting, not just when the button is pressed.
    harness.locked = true;
    harness.refresh();
    harness.find(u"tavvi-confirm-dialog"_s)
        ->findChild<QPushButton *>(u"tavvi-confirm-accept"_s)
        ->click();
    QTRY_VERIFY(!harness.find(u"tavvi-confirm-dialog"_s));
    QTest::qWait(20);
    QVERIFY(harness.patches.isEmpty());
}

void TestTavviCharacterTools::voiceIdFieldByModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("voiceId");
    QTest::addColumn<bool>("field");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QByteArray>("submission");
    // The rows cover a voice id that is trimmed (" v-2 " is sent as "v-2"), one that is blank and
    // so counts as none, a model that needs none and sends an empty audioVoice, and a voice
    // without a model, for which the first in the list is used.
    QTest::newRow("a model with voices")
        << u"voice-pro"_s << u" v-2 "_s << true << true
        << QByteArray(
               R"(audio {"model":"voice-pro","audioText":"Hello there","audioVoice":"v-2","webVoice":"mei"})");
    QTest::newRow("a model with voices, no voice id")
        << u"voice-pro"_s << u"  "_s << true << false << QByteArray();
    QTest::newRow("a model without voices")
        << u"narrator"_s << u""_s << false << true
        << QByteArray(
               R"(audio {"model":"narrator","audioText":"Hello there","audioVoice":"","webVoice":"mei"})");
    QTest::newRow("no model named: the first")
        << u""_s << u"v-3"_s << true << true
        << QByteArray(
               R"(audio {"model":"voice-pro","audioText":"Hello there","audioVoice":"v-3","webVoice":"mei"})");
}

void TestTavviCharacterTools::voiceIdFieldByModel()
{
    QFETCH(QString, model);
    QFETCH(QString, voiceId);
    QFETCH(bool, field);
    QFETCH(bool, enabled);
    QFETCH(QByteArray, submission);
    Harness harness;
    // The spaces and line break around the text must not reach the submission, which expects
    // "Hello there".
    Json voice = {{"voiceId", voiceId}, {"text", "  Hello there\n"}};
    // For the row without a model the key is left out altogether instead of being set to an empty
    // string.
    if (!model.isEmpty())
        voice["model"] = model;
    tavviSetAssetDetails(harness.document, harness.asset(), {{"voice", voice}});
    harness.make();
    harness.open();
    QCOMPARE(harness.find(u"tavvi-voice-id"_s)->isVisible(), field);
    auto *select = harness.find<ModalSelectField>(u"tavvi-voice-model"_s);
    QCOMPARE(select->value().toString(), model.isEmpty() ? u"voice-pro"_s : model);
    QCOMPARE(select->options().size(), 2);
    QPushButton *generate = harness.pushButton("tavvi-generate-character-voice");
    QCOMPARE(generate->isEnabled(), enabled);
    generate->click();
    QCOMPARE(harness.submissions,
             submission.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{submission});
}

void TestTavviCharacterTools::setVoiceCarriesTheOtherKeys()
{
    Harness harness;
    tavviSetAssetDetails(
        harness.document,
        harness.asset(),
        j(R"({"voice":{"model":"voice-pro","voiceId":"v-1","text":"Hi","pace":"slow"}})"));
    harness.apply = true;
    harness.make();
    harness.open();
    QTest::keyClicks(harness.editor("tavvi-voice-id"), u"x"_s);
    // With apply the first patch is already in the document, so this one has to carry "v-1x"
    // along. The voice id is kept although the new model hides its field.
    harness.tools->state()->setVoice(u"model"_s, u"narrator"_s);
    QCOMPARE(harness.patches,
             (QList<QByteArray>{
                 R"({"voice":{"model":"voice-pro","voiceId":"v-1x","text":"Hi","pace":"slow"}})",
                 R"({"voice":{"model":"narrator","voiceId":"v-1x","text":"Hi","pace":"slow"}})"}));
    QVERIFY(!harness.find(u"tavvi-voice-id"_s)->isVisible());
}

void TestTavviCharacterTools::noAuditionWithoutShots()
{
    Harness harness;
    // The default voice has a model, an id and a text, so the missing shots are the only thing
    // that can disable the button.
    harness.document["shots"] = Json::array();
    harness.jobs = {Harness::audition("audio-1"), Harness::audition("audio-luo", "luo")};
    harness.make();
    harness.open();
    auto *noteLabel = harness.find<QLabel>(u"tavvi-voice-storyboard-note"_s);
    QVERIFY(noteLabel->isVisible());
    QCOMPARE(noteLabel->text(), u"Complete this episode’s storyboard first."_s);
    QVERIFY(!harness.pushButton("tavvi-generate-character-voice")->isEnabled());
    // Only this character's auditions are listed.
    QVERIFY(harness.find(u"tavvi-voice-audition-audio-1"_s));
    QVERIFY(!harness.find(u"tavvi-voice-audition-audio-luo"_s));
    harness.document["shots"] = j(R"([{"id":1}])");
    harness.refresh();
    QVERIFY(!noteLabel->isVisible());
    QVERIFY(harness.pushButton("tavvi-generate-character-voice")->isEnabled());
}

void TestTavviCharacterTools::noSpeechModelLeavesTheNoticeAndAuditions()
{
    Harness harness;
    // insert() replaces the earlier list, so the session still has an "audio" entry, but an empty
    // one.
    harness.session.models.insert(u"audio"_s, {});
    harness.jobs = {Harness::audition("audio-1", "mei", "running")};
    harness.make();
    harness.open();
    QVERIFY(harness.find(u"tavvi-voice-unavailable"_s)->isVisible());
    // These widgets are still found by name and merely hidden. QVERIFY2 prints the name, so a
    // failure inside the loop tells which one it was.
    for (const char *name : {"tavvi-voice-model",
                             "tavvi-voice-id",
                             "tavvi-voice-text",
                             "tavvi-generate-character-voice",
                             "tavvi-voice-billing-note"})
        QVERIFY2(!harness.find(QString::fromLatin1(name))->isVisible(), name);
    QWidget *row = harness.find(u"tavvi-voice-audition-audio-1"_s);
    QVERIFY(row->isVisible());
    // A running job is listed with its status, but there is nothing to play yet, so its preview
    // button is hidden.
    QCOMPARE(row->findChild<QLabel *>(u"tavvi-voice-audition-status"_s)->text(), u"Generating"_s);
    QVERIFY(!row->findChild<QToolButton *>(u"tavvi-voice-audition-preview"_s)->isVisible());
}

void TestTavviCharacterTools::lockedDisablesAllButTheSelectAndPreviews()
{
    Harness harness;
    harness.locked = true;
    harness.jobs = {harness.costumeJob("ref-1", "cloak", "reference"),
                    harness.costumeJob("look-1", "cloak", "look"),
                    Harness::audition("audio-1")};
    harness.make();
    harness.open();
    auto *picker = harness.find<ModalSelectField>(u"tavvi-costume-picker"_s);
    QVERIFY(picker->isEnabled());
    // Selecting a costume changes no document data, so it works under the lock; the fields below
    // it become visible but stay disabled.
    harness.select(u"cloak"_s);
    for (const char *name : {"tavvi-add-costume",
                             "tavvi-generate-costume-reference",
                             "tavvi-generate-costume-look",
                             "tavvi-delete-costume",
                             "tavvi-generate-character-voice"})
        QVERIFY2(!harness.find(QString::fromLatin1(name))->isEnabled(), name);
    for (const char *name : {"tavvi-costume-name",
                             "tavvi-costume-scene",
                             "tavvi-costume-description",
                             "tavvi-costume-prompt",
                             "tavvi-voice-id",
                             "tavvi-voice-text"})
        QVERIFY2(!harness.find(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(!harness.find(u"tavvi-voice-model"_s)->isEnabled());
    QVERIFY(!harness.use(u"ref-1"_s)->isEnabled());
    QVERIFY(!harness.card(u"look-1"_s)
                 ->findChild<QPushButton *>(u"tavvi-candidate-adopt"_s)
                 ->isEnabled());
    // Previews stay.
    for (const char *id : {"ref-1", "look-1"}) {
        auto *preview = harness.card(QString::fromLatin1(id))
                            ->findChild<QPushButton *>(u"tavvi-candidate-preview"_s);
        QVERIFY(preview->isEnabled());
        preview->click();
    }
    auto *play = harness.find<QToolButton>(u"tavvi-voice-audition-preview"_s);
    QVERIFY(play->isEnabled());
    // The tooltip is checked for its text, the same word the interface uses for a preview.
    QCOMPARE(play->toolTip(), u"Preview"_s);
    play->click();
    QCOMPARE(harness.previews, (QStringList{u"ref-1"_s, u"look-1"_s, u"audio-1"_s}));
    // Nothing slips through the state either.
    harness.tools->state()->edit(u"name"_s, u"Other"_s);
    harness.tools->state()->setVoice(u"text"_s, u"Other"_s);
    harness.tools->state()->addCostume(u"Other"_s);
    // Each state call above would have produced a patch if unlocked, so an empty list shows that
    // the state itself keeps the lock.
    QVERIFY(harness.patches.isEmpty());
}

void TestTavviCharacterTools::typingThroughRefreshesKeepsTheEditor()
{
    Harness harness;
    harness.apply = true;
    harness.make();
    harness.open();
    harness.select(u"dress"_s);
    // A widget has keyboard focus only in an active window; otherwise the hasFocus() checks below
    // would fail.
    QApplication::setActiveWindow(&harness.window);
    QVERIFY(QTest::qWaitForWindowActive(&harness.window));
    auto *editor = qobject_cast<QPlainTextEdit *>(harness.editor("tavvi-costume-description"));
    QVERIFY(editor);
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    // Kept to compare later: the same document object after ten refreshes means the editor was
    // neither rebuilt nor given a new document, and its undo history is intact.
    QTextDocument *document = editor->document();
    QTest::keyClicks(editor, u" with gold"_s);
    // Ten characters make ten patches, each followed by a refresh. "Red silk" has 8 characters, so
    // the cursor ends at 8 + 10 = 18.
    QCOMPARE(harness.patches.size(), 10);
    QCOMPARE(editor->toPlainText(), u"Red silk with gold"_s);
    QCOMPARE(text(harness.costume("dress")["description"]), QByteArray(R"("Red silk with gold")"));
    QCOMPARE(editor->document(), document);
    QCOMPARE(editor->textCursor().position(), 18);
    QVERIFY(editor->hasFocus());
    QVERIFY(document->isUndoAvailable());
    // Undo reaches back into what was typed, not to an empty field.
    editor->undo();
    QVERIFY(editor->toPlainText().startsWith(u"Red silk"_s));
    QVERIFY(editor->toPlainText().size() < 18);
    // A composition survives the refresh that another field's edit makes.
    editor->moveCursor(QTextCursor::End);
    // Starts an input method composition: "jin" is shown at the cursor but is not yet part of the
    // text. Writing the field's text again during a refresh would throw it away.
    QInputMethodEvent composing(u"jin"_s, {});
    QApplication::sendEvent(editor, &composing);
    harness.tools->state()->setVoice(u"text"_s, u"Hi"_s);
    QCOMPARE(editor->textCursor().block().layout()->preeditAreaText(), u"jin"_s);
    QInputMethodEvent commit;
    commit.setCommitString(u"金"_s);
    QApplication::sendEvent(editor, &commit);
    QVERIFY(editor->toPlainText().endsWith(u"金"_s));
    // Only the committed character may arrive in a patch, as it is now real text.
    QVERIFY(harness.patches.constLast().contains("金"));
    // The one-line name keeps its cursor too.
    auto *name = qobject_cast<QLineEdit *>(harness.editor("tavvi-costume-name"));
    name->setFocus();
    name->setCursorPosition(2);
    // "ab" goes in after "Dr", giving "Drabess" with the cursor at 4. If the refresh after "a" set
    // the text again, the cursor would jump to the end and the result would be "Draessb".
    QTest::keyClicks(name, u"ab"_s);
    QCOMPARE(name->text(), u"Drabess"_s);
    QCOMPARE(name->cursorPosition(), 4);
    QVERIFY(name->hasFocus());
    // The select shows the new name at once.
    QCOMPARE(harness.find<ModalSelectField>(u"tavvi-costume-picker"_s)->options().value(1).label,
             u"Drabess"_s);
}

void TestTavviCharacterTools::fieldGrowsToTwoMoreLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("limit");
    // lines is the height a field starts with and limit the length shown in its counter.
    QTest::newRow("costume name") << u"tavvi-costume-name"_s << 1 << 100;
    QTest::newRow("costume setting") << u"tavvi-costume-scene"_s << 2 << 300;
    QTest::newRow("costume description") << u"tavvi-costume-description"_s << 3 << 1000;
    QTest::newRow("costume prompt") << u"tavvi-costume-prompt"_s << 3 << 1500;
    QTest::newRow("voice id") << u"tavvi-voice-id"_s << 1 << 128;
    QTest::newRow("audition text") << u"tavvi-voice-text"_s << 3 << 3000;
}

void TestTavviCharacterTools::fieldGrowsToTwoMoreLines()
{
    QFETCH(QString, name);
    QFETCH(int, lines);
    QFETCH(int, limit);
    Harness harness;
    harness.make();
    harness.open();
    harness.select(u"cloak"_s);
    CountedTextField *field = harness.find<TavviKeyedField>(name)->input();
    QCOMPARE(field->counting(), CountedTextField::Counting::utf16Units);
    auto *counter = field->findChild<QLabel *>(u"counted-text-field-counter"_s);
    // The counter ends in the limit, for example "/100" for the costume name.
    QVERIFY(counter->text().endsWith(u'/' + QString::number(limit)));
    // One-line fields use a QLineEdit and do not grow, so the height check below does not apply to
    // them.
    if (lines == 1) {
        QVERIFY(qobject_cast<QLineEdit *>(field->editor()));
        return;
    }
    auto *editor = qobject_cast<QPlainTextEdit *>(field->editor());
    QVERIFY(editor);
    const int line = QFontMetrics(editor->font()).lineSpacing();
    // What the minimum height has beyond its text lines, such as margins and borders. Taken from
    // the widget itself, it cancels out: with 3 lines of 16 pixels the minimum is 48 plus frame
    // and the maximum must be 80 plus frame, exactly two lines more.
    const int frame = editor->minimumHeight() - lines * line;
    QCOMPARE(editor->maximumHeight(), (lines + 2) * line + frame);
}

void TestTavviCharacterTools::oneThumbnailRequestPerJob()
{
    Harness harness;
    harness.jobs = {harness.costumeJob("ref-ok", "cloak", "reference"),
                    harness.costumeJob("ref-missing", "cloak", "reference"),
                    harness.costumeJob("ref-broken", "cloak", "reference"),
                    harness.costumeJob("ref-queued", "cloak", "reference", "queued")};
    // "ref-missing" has no entry, so its request fails and the picture stays a placeholder;
    // "ref-broken" gets bytes that do not decode and ends as broken. "ref-queued" is not finished
    // and must not be asked for.
    harness.thumbnails = {{u"ref-ok"_s, png(Qt::darkCyan)}, {u"ref-broken"_s, "not a picture"}};
    harness.make();
    // Closes the costume section explicitly, as an earlier test may have left it open and the
    // requests would then start at once.
    harness.open(false, false);
    harness.select(u"cloak"_s);
    // Nothing is asked while the section is closed.
    QVERIFY(harness.asked.isEmpty());
    harness.open();
    // Refreshes and a switch to another costume and back are the moments at which a card could ask
    // again. The list checked below must still hold each id once.
    for (int i = 0; i < 3; ++i)
        harness.refresh();
    harness.select(u"dress"_s);
    harness.select(u"cloak"_s);
    QTRY_COMPARE(harness.card(u"ref-ok"_s)->picture()->phase(),
                 TavviCandidatePicture::Phase::image);
    QCOMPARE(harness.asked, (QStringList{u"ref-ok"_s, u"ref-missing"_s, u"ref-broken"_s}));
    QCOMPARE(harness.card(u"ref-missing"_s)->picture()->phase(),
             TavviCandidatePicture::Phase::placeholder);
    QCOMPARE(harness.card(u"ref-broken"_s)->picture()->phase(),
             TavviCandidatePicture::Phase::broken);
    QCOMPARE(harness.card(u"ref-ok"_s)->picture()->height(), TavviCandidatePicture::kHeight);
    QVERIFY(!harness.card(u"ref-queued"_s)->picture()->isVisible());
    // The queued job finishes: it is asked once, the failed one is not asked again.
    harness.jobs[3]["status"] = "succeeded";
    harness.refresh();
    harness.refresh();
    QCOMPARE(harness.asked,
             (QStringList{u"ref-ok"_s, u"ref-missing"_s, u"ref-broken"_s, u"ref-queued"_s}));
    // Closed and opened again, by a screen reader's toggle: the same pictures, nothing asked.
    QToolButton *costumes = harness.tools->costumeSection()->toggle();
    QVERIFY(ButtonDrive::drive(costumes, u"toggle action"_s));
    QTRY_VERIFY(!harness.tools->costumeSection()->isOpen());
    QVERIFY(ButtonDrive::drive(costumes, u"toggle action"_s));
    QTRY_VERIFY(harness.tools->costumeSection()->isOpen());
    QTRY_COMPARE(harness.card(u"ref-ok"_s)->picture()->phase(),
                 TavviCandidatePicture::Phase::image);
    QCOMPARE(harness.card(u"ref-broken"_s)->picture()->phase(),
             TavviCandidatePicture::Phase::broken);
    // Still the four requests from before; the pictures were kept while the section was closed.
    QCOMPARE(harness.asked.size(), 4);
}

void TestTavviCharacterTools::drivenThroughAccessibility()
{
    FixedSources sources;
    Harness harness;
    harness.apply = true;
    harness.make();
    QVERIFY(ButtonDrive::drive(harness.tools->costumeSection()->toggle(), u"toggle action"_s));
    if (!harness.tools->voiceSection()->isOpen())
        harness.tools->voiceSection()->toggle()->click();
    QVERIFY(ButtonDrive::drive(harness.pushButton("tavvi-add-costume"), u"press action"_s));
    const QString added = QString::fromLatin1(fixedId(1));
    QTRY_COMPARE(harness.tools->state()->selectedCostume(), added);
    // The new costume starts with an empty description. The reference job below is built after
    // this typing, so its snapshot holds "Blue" and the candidate is current.
    QTest::keyClicks(harness.editor("tavvi-costume-description"), u"Blue"_s);
    // The reference of the new costume comes back from the workspace.
    harness.jobs = {harness.costumeJob("ref-new", added.toLatin1().constData(), "reference")};
    harness.refresh();
    QVERIFY(ButtonDrive::drive(harness.use(u"ref-new"_s), u"toggle action"_s));
    QVERIFY(harness.use(u"ref-new"_s)->isChecked());
    QVERIFY(
        ButtonDrive::drive(harness.pushButton("tavvi-generate-costume-look"), u"press action"_s));
    QTRY_COMPARE(harness.submissions.size(), 1);
    QVERIFY(harness.submissions.constFirst().contains(R"("referenceJobIds":["ref-new"])"));
    harness.jobs.prepend(harness.costumeJob("look-new", added.toLatin1().constData(), "look"));
    harness.refresh();
    QVERIFY(ButtonDrive::drive(
        harness.card(u"look-new"_s)->findChild<QPushButton *>(u"tavvi-candidate-adopt"_s),
        u"press action"_s));
    QTRY_COMPARE(harness.adoptions, QStringList{u"look-new"_s});
    QVERIFY(ButtonDrive::drive(harness.pushButton("tavvi-delete-costume"), u"press action"_s));
    QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
    QVERIFY(ButtonDrive::drive(harness.find<QPushButton>(u"tavvi-confirm-accept"_s),
                               u"press action"_s));
    QTRY_VERIFY(!harness.tools->state()->selectedCostume());
    // Two costumes at the start, one added and that one deleted again, leaves two.
    QCOMPARE(tavviAssetDetails(harness.document, harness.asset())["costumes"].size(), size_t(2));
}

void TestTavviCharacterTools::shots_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    for (const char *name :
         {"collapsed", "candidates", "adopted", "locked", "no-speech-model", "delete-dialog"}) {
        for (const bool chinese : {false, true}) {
            for (const bool dark : {false, true}) {
                // Gives tags such as "locked-zh-dark". Six scenes in two languages and two
                // brightnesses make 24 rows, and the tag is also the name of the picture file.
                const QString row = u"%1-%2-%3"_s.arg(QString::fromLatin1(name),
                                                      chinese ? u"zh"_s : u"en"_s,
                                                      dark ? u"dark"_s : u"light"_s);
                QTest::newRow(qPrintable(row)) << QString::fromLatin1(name) << chinese << dark;
            }
        }
    }
}

void TestTavviCharacterTools::shots()
{
    QFETCH(QString, name);
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    Harness harness(chinese ? AppStrings::chinese() : AppStrings::english(),
                    dark ? VantleBrightness::Dark : VantleBrightness::Light);
    Json failed = harness.costumeJob("ref-failed", "cloak", "reference", "failed");
    failed["error"] = "generation_capabilities_unavailable";
    Json stale = harness.costumeJob("ref-stale", "cloak", "reference");
    // The costume says "Grey cloak", so this candidate is shown as a previous version.
    stale["webCostume"]["snapshot"]["description"] = "Brown cloak";
    Json oldLook = harness.costumeJob("look-old", "cloak", "look");
    oldLook["referenceJobIds"] = {"mei-ref-earlier"};
    harness.jobs = {harness.costumeJob("ref-1", "cloak", "reference"),
                    stale,
                    failed,
                    harness.costumeJob("look-1", "cloak", "look"),
                    oldLook,
                    Harness::audition("audio-1")};
    // look-old gets bytes that do not decode, so one picture shows the broken state. The failed
    // reference has no entry, as it is not asked for.
    harness.thumbnails = {{u"ref-1"_s, png(Qt::darkCyan)},
                          {u"ref-stale"_s, png(Qt::darkGray)},
                          {u"look-1"_s, png(Qt::darkMagenta)},
                          {u"look-old"_s, "broken"}};
    if (name == u"adopted")
        tavviSetAssetDetails(harness.document, harness.asset(), {{"approvedLookJobId", "look-1"}});
    harness.locked = name == u"locked";
    if (name == u"no-speech-model")
        harness.session.models.insert(u"audio"_s, {});
    harness.make();
    if (name != u"collapsed") {
        harness.open();
        harness.select(u"cloak"_s);
        // setChecked() also changes a disabled box, where click() would do nothing; the "locked"
        // row comes through here as well.
        harness.use(u"ref-1"_s)->setChecked(true);
        // Waits for the thumbnail to be decoded, or the grab could catch the card still without
        // its picture.
        QTRY_COMPARE(harness.card(u"look-1"_s)->picture()->phase(),
                     TavviCandidatePicture::Phase::image);
    } else {
        harness.open(false, false);
    }
    if (name == u"delete-dialog") {
        harness.pushButton("tavvi-delete-costume")->click();
        QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
    }
    // The dialog lies outside the host, so for that scene the window is grabbed instead.
    harness.shoot(QString::fromLatin1(QTest::currentDataTag()), name != u"delete-dialog");
    if (name == u"delete-dialog") {
        // Closes the dialog before the harness goes away, and checks in passing that cancelling
        // reports no patch.
        harness.find<QPushButton>(u"tavvi-confirm-cancel"_s)->click();
        QTRY_VERIFY(!harness.find(u"tavvi-confirm-dialog"_s));
        QVERIFY(harness.patches.isEmpty());
    }
}

// Provides main() with the QApplication that widgets need before the first of them is created.
QTEST_MAIN(TestTavviCharacterTools)
#include "tst_tavvi_character_tools.moc"
