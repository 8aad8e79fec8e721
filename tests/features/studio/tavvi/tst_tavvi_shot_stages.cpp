/*
 * Checks the shot, video and export stages of the workspace through its state object and the cards
 * built on it. Jobs are put straight into the state with a snapshot of the shots they were made
 * from; a result counts as current while that snapshot matches the draft, so editing a shot makes
 * it stale. From the current videos follow the shots chosen for export, and from those the
 * junctions and the body sent to the server. Tests set read-only mode and server replies before
 * starting the fixture, then change the draft or the jobs and read the outcome.
 */
#include "tavvi_test_support.h"
#include "tavvi_workspace_fixture.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_junctions.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_junction_card.h"
#include "features/studio/tavvi/tavvi_shot_card.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_take_picker.h"

#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/desktop/modal_select_field.h"

#include "support/await_task.h"
#include "support/button_drive.h"

#include <QAbstractButton>
#include <QCoroSignal>
#include <QDir>
#include <QLabel>
#include <QToolButton>

#include <cstdlib>
#include <ctime>

// Lets durationOptions_data() hold planned durations of different JSON types in one column.
Q_DECLARE_METATYPE(Json)

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// Used to answer the submit request and to look up what was sent.
const char kSubmitPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern/jobs";

QStringList optionLabels(const ModalSelectField &field)
{
    QStringList labels;
    for (const ModalSelectOption &option : field.options())
        labels.append(option.label);
    return labels;
}

} // namespace

class TestTavviShotStages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newShotTakesTheSmallestFreeId();
    void twelveShotsDisableAdd();
    void deleteMovesTheFocus_data();
    void deleteMovesTheFocus();
    void videoStageHasNoOrderingOrDelete();
    void promptEditNeedsRegeneration();
    void clearedShotWithoutImageIsNoVideoBatch();
    void loadingHiddenListShowsOnlyTheNotice();
    void castChipsReadTheShotAtEachClick();
    void reportedShotCardLooks();

    void takePicker_data();
    void takePicker();
    void staleChoiceLeavesNoCurrentResult();
    void staleChoiceOffersTheOneNewTake();
    void reusedIdInheritsNoSelection();

    void exportBody_data();
    void exportBody();
    void speechNeedsEveryShot();
    void staleExportStaysListed();
    void uncheckedShotsStayUnchecked();
    void versionLabel_data();
    void versionLabel();
    void readOnlyChoiceLeavesTheDocument();
    void deliveryWithDirtyReadOnlyDraftDoesNothing();

    void skippedShotJoinsItsNeighbours();
    void durationOptions_data();
    void durationOptions();
    void scriptCutFallsThrough();
    void statesMatchLooselyAsText();
    void durationOverrideKeepsTheSuggestedMode();
    void cutKeepsItsDurationOverride();

private:
    // Goes through m_f at each call, because init() makes a new fixture for each test and one test
    // calls makeState() itself.
    TavviWorkspacePageState &state() { return *m_f->state; }
    // Looks the shot up by id, not by position, and returns a copy; null when the draft has no
    // such shot.
    Json shot(qint64 id) const;
    // A succeeded job of kind made for shot id as the draft holds it now.
    Json made(const char *jobId, const char *kind, qint64 id, Json extra = {}) const;
    // Replaces the whole job list, so a test passes the older jobs again together with the new
    // ones.
    void setJobs(const QList<Json> &jobs);
    // A succeeded export made from the shots as the draft holds them now.
    Json exportJob(const char *id, const char *created, Json extra = {}) const;

    std::unique_ptr<TavviWorkspaceFixture> m_f;
};

void TestTavviShotStages::init()
{
    m_f = std::make_unique<TavviWorkspaceFixture>();
    // Reports are set up here but the workspace is not started, so a test can still set readOnly
    // or add replies.
    m_f->withReports();
}

void TestTavviShotStages::cleanup()
{
    m_f.reset();
}

Json TestTavviShotStages::shot(qint64 id) const
{
    for (const Json &entry : m_f->state->shots()) {
        if (entry.at("id") == id)
            return entry;
    }
    return Json();
}

Json TestTavviShotStages::made(const char *jobId, const char *kind, qint64 id, Json extra) const
{
    // The snapshot of the shot is what later decides whether the job is current. Call this after
    // the edits the job should include.
    Json fields = {{"shotId", id}, {"inputShot", shot(id)}};
    // Extra fields win over the ones above when the keys are equal. The default argument is null
    // and is skipped.
    if (extra.is_object()) {
        for (auto field = extra.begin(); field != extra.end(); ++field)
            fields[field.key()] = field.value();
    }
    return m_f->job(jobId, kind, "succeeded", fields);
}

void TestTavviShotStages::setJobs(const QList<Json> &jobs)
{
    QList<TavviJob> list;
    for (const Json &entry : jobs)
        list.append(TavviJob::fromJson(entry));
    state().editJobs() = list;
    // Brings the chosen export and the shots checked for export in line with the new jobs. Without
    // it the tests would read the selection of the previous list.
    state().syncSelection();
}

Json TestTavviShotStages::exportJob(const char *id, const char *created, Json extra) const
{
    // The export depends on the whole list of shots, so an edit to one of them makes it stale.
    Json fields = {{"created", created}, {"inputShots", m_f->state->shots()}};
    if (extra.is_object()) {
        for (auto field = extra.begin(); field != extra.end(); ++field)
            fields[field.key()] = field.value();
    }
    return m_f->job(id, "export", "succeeded", fields);
}

void TestTavviShotStages::newShotTakesTheSmallestFreeId()
{
    m_f->started();
    // Ids 1, 2 and 4 remain, so the new shot gets 3. It still goes to the end, at index 3, and
    // takes the focus.
    state().deleteShot(3);
    state().addShot();
    const Json added = state().shots().back();
    QCOMPARE(toJsonBytes(added),
             QByteArray(R"({"id":3,"name":"New shot","prompt":"","framing":"","duration":5})"));
    QCOMPARE(state().navigation().shotId, std::optional<qint64>(3));
    QCOMPARE(state().navigation().cardIndices.value(u"shots"_s), 3);
}

void TestTavviShotStages::twelveShotsDisableAdd()
{
    m_f->started();
    while (state().shots().size() < 12) {
        QVERIFY(state().addShotEnabled());
        state().addShot();
    }
    QVERIFY(!state().addShotEnabled());
    // A call made in spite of the disabled button must do nothing: the limit is kept by addShot()
    // itself.
    state().addShot();
    QCOMPARE(state().shots().size(), std::size_t(12));
}

void TestTavviShotStages::deleteMovesTheFocus_data()
{
    QTest::addColumn<bool>("onlyOne");
    QTest::addColumn<std::optional<qint64>>("focused");
    // Removing shot 4 at index 3 moves the focus to shot 3 at index 2. With no shot left, there is
    // no focused id and the index is 0.
    QTest::newRow("the last of four") << false << std::optional<qint64>(3);
    QTest::newRow("the only one") << true << std::optional<qint64>();
}

void TestTavviShotStages::deleteMovesTheFocus()
{
    QFETCH(bool, onlyOne);
    QFETCH(std::optional<qint64>, focused);
    m_f->started();
    if (onlyOne) {
        // Leaves shot 4 alone in the list.
        for (const qint64 id : {1, 2, 3})
            state().deleteShot(id);
    }
    state().deleteShot(4);
    QCOMPARE(state().navigation().shotId, focused);
    QCOMPARE(state().navigation().cardIndices.value(u"shots"_s), onlyOne ? 0 : 2);
}

void TestTavviShotStages::videoStageHasNoOrderingOrDelete()
{
    m_f->started();
    // Declared before the cards, so each card is destroyed first and leaves its parent. The other
    // way round, the parent would delete an object that lives on the stack.
    QWidget context;
    for (const bool video : {false, true}) {
        TavviShotCard card(state(), 0, video, &context);
        for (const QString &key :
             {u"tavvi-shot-up-1"_s, u"tavvi-shot-down-1"_s, u"tavvi-shot-delete-1"_s}) {
            QCOMPARE(card.findChild<QToolButton *>(key) != nullptr, !video);
        }
        if (!video) {
            // The card is for index 0: it cannot move up, but it has shots below it.
            QVERIFY(!card.findChild<QToolButton *>(u"tavvi-shot-up-1"_s)->isEnabled());
            QVERIFY(card.findChild<QToolButton *>(u"tavvi-shot-down-1"_s)->isEnabled());
        }
    }
}

void TestTavviShotStages::promptEditNeedsRegeneration()
{
    m_f->started();
    setJobs({made("image-1", "image", 1)});
    const TavviStrings texts(AppStrings::english());
    QCOMPARE(state().shotStatusLabel(shot(1), u"image"_s), texts.tavviStatus(u"succeeded"_s));
    // A shot with a current image is not offered for generation again.
    QVERIFY(!state().batchShots(u"image"_s).contains(1));
    // The image was made from the earlier prompt, so its snapshot no longer matches. The label
    // changes, the shot returns to the batch and the take is no longer listed.
    state().writeShot(1, u"prompt"_s, "Fog rolls over the dock");
    QCOMPARE(state().shotStatusLabel(shot(1), u"image"_s), u"Needs regeneration"_s);
    QCOMPARE(state().batchShots(u"image"_s), (QList<qint64>{1, 2, 3, 4}));
    QVERIFY(state().shotTakes(shot(1), u"image"_s).isEmpty());
}

void TestTavviShotStages::clearedShotWithoutImageIsNoVideoBatch()
{
    m_f->started();
    state().replaceDraft(tavviClearShot(state().draft(), 2, {}));
    // New text makes shot 2 ready for an image again, but a video needs an image first, so it
    // stays out of the video batch.
    state().writeShot(2, u"name"_s, "Rewritten");
    state().writeShot(2, u"prompt"_s, "Luo waves");
    QCOMPARE(state().batchShots(u"video"_s), (QList<qint64>{1, 4}));
    QCOMPARE(state().batchShots(u"image"_s), (QList<qint64>{1, 2, 3, 4}));
}

void TestTavviShotStages::loadingHiddenListShowsOnlyTheNotice()
{
    // A hidden list that never arrives.
    m_f->reports = std::make_unique<ReportedContentController>(
        *m_f->account.controller,
        m_f->tavvi.service.baseUrl(),
        *m_f->account.preferences,
        []() -> QCoro::Task<QStringList> {
            // Nothing renames holder, so the coroutine stays suspended and the list keeps loading
            // for the whole test.
            QObject holder;
            co_await qCoro(&holder, &QObject::objectNameChanged);
            co_return {};
        });
    // The state is made again after the controller has been replaced, so that it works with the
    // new one.
    m_f->makeState();
    m_f->state->start();
    // The workspace finishes loading by itself. The wait does not cover the hidden list, which
    // would hold it up until the timeout.
    QTRY_VERIFY(!state().loading());
    QVERIFY(state().reportsLoading());
    // Two images would normally bring up the take picker, so its absence below is due to the
    // notice.
    setJobs({made("image-1", "image", 1), made("image-2", "image", 1)});
    QWidget context;
    TavviShotCard card(state(), 0, false, &context);
    // Until the list is known the shot might be a hidden one, so its name, image, status and takes
    // are held back.
    QVERIFY(card.findChild<QLabel *>(u"tavvi-shot-hidden-1"_s));
    QVERIFY(!card.findChild<QWidget *>(u"tavvi-shot-poster-1"_s));
    QVERIFY(!card.findChild<QWidget *>(u"tavvi-shot-image-status-1"_s));
    QVERIFY(!card.findChild<QWidget *>(u"tavvi-take-image-1"_s));
    QVERIFY(!card.findChild<QWidget *>(u"tavvi-shot-name-1"_s));
}

// One card, never rebuilt, clicked several times: each chip works on the cast as it is now.
void TestTavviShotStages::castChipsReadTheShotAtEachClick()
{
    m_f->started();
    QWidget context;
    // Index 3 is shot 4, hence the 4 in the chip names.
    TavviShotCard card(state(), 3, false, &context);
    const auto chip = [&card](const QString &asset) {
        return card.findChild<QAbstractButton *>(u"tavvi-shot-cast-4-"_s + asset);
    };
    // Reads the cast from the draft, not from what the card shows.
    const auto cast = [this] {
        return toJsonBytes(shot(4).at("characterIds"));
    };
    const QString signature = state().cardSignature();
    QVERIFY(chip(u"mei"_s) && chip(u"luo"_s));
    chip(u"mei"_s)->click();
    // A screen reader toggles a chip as a click does.
    QVERIFY(ButtonDrive::drive(chip(u"luo"_s), u"toggle action"_s));
    // The cast follows the order of the clicks. A chip that kept the cast from when the card was
    // built would have written luo alone.
    QCOMPARE(cast(), QByteArray(R"(["mei","luo"])"));
    // The signature covers the cast, so a change made through a chip alters it.
    QVERIFY(state().cardSignature() != signature);
    chip(u"mei"_s)->click();
    QCOMPARE(cast(), QByteArray(R"(["luo"])"));
    auto *none = card.findChild<QAbstractButton *>(u"tavvi-shot-cast-none-4"_s);
    QVERIFY(ButtonDrive::drive(none, u"toggle action"_s));
    QCOMPARE(cast(), QByteArray("[]"));
    // A further click on the chip for no cast does not toggle it off: an empty cast keeps it
    // checked.
    none->click();
    QCOMPARE(cast(), QByteArray("[]"));
    QVERIFY(none->isChecked());
}

void TestTavviShotStages::reportedShotCardLooks()
{
    m_f->started();
    setJobs({made("image-1", "image", 1)});
    // Hides the shot through the controller directly, so no dialog is involved and the shot's text
    // is still in the draft.
    awaitTask(m_f->reports->hide(state().shotTarget(shot(1)).visibilityKeys()));
    // Saving an image does not create missing directories, and the check on save() would fail.
    QDir().mkpath(u"/tmp/shots/tavvi-shots"_s);
    // Two languages and two brightness values give four pictures.
    for (const bool chinese : {false, true}) {
        for (const VantleBrightness brightness :
             {VantleBrightness::Light, VantleBrightness::Dark}) {
            // The strings scope goes under the theme before the card is made with it as parent, so
            // the card is built inside both.
            ThemeScope theme(VantleAppTheme::standard(brightness));
            auto *strings =
                new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
            theme.setChild(strings);
            auto *card = new TavviShotCard(state(), 0, false, strings);
            strings->setChild(card);
            theme.resize(560, 240);
            theme.show();
            auto *notice = card->findChild<QLabel *>(u"tavvi-shot-hidden-1"_s);
            QVERIFY(notice);
            QCOMPARE(notice->text(),
                     chinese ? u"此回答已被屏蔽，感谢您的反馈，我们将进行审核。"_s
                             : u"This response has been hidden. Thank you for your report; it "
                               u"will be reviewed."_s);
            QVERIFY(!card->findChild<QWidget *>(u"tavvi-shot-name-1"_s));
            // The name is put together from language and brightness: the Chinese dark card becomes
            // reported-zh-dark.png.
            QVERIFY(theme.grab().save(
                u"/tmp/shots/tavvi-shots/reported"_s + (chinese ? u"-zh"_s : u"-en"_s) +
                (brightness == VantleBrightness::Dark ? u"-dark.png"_s : u"-light.png"_s)));
        }
    }
}

void TestTavviShotStages::takePicker_data()
{
    QTest::addColumn<int>("takes");
    QTest::addColumn<QStringList>("labels");
    // A single take leaves nothing to pick, so this row checks just that no picker is shown.
    QTest::newRow("one") << 1 << QStringList();
    // Numbers count down from the total, so the first take in the list is 3. A take without a
    // creation date shows its id instead.
    QTest::newRow("three") << 3
                           << QStringList{
                                  u"3 · 2026-01-03"_s, u"2 · image-2"_s, u"1 · 2026-01-01"_s};
}

void TestTavviShotStages::takePicker()
{
    QFETCH(int, takes);
    QFETCH(QStringList, labels);
    m_f->started();
    QList<Json> jobs;
    const QList<Json> all = {made("image-3", "image", 1, {{"created", "2026-01-03"}}),
                             made("image-2", "image", 1),
                             made("image-1", "image", 1, {{"created", "2026-01-01"}})};
    jobs = all.mid(0, takes);
    setJobs(jobs);
    // Holds while no stale choice is stored; staleChoiceOffersTheOneNewTake() covers the picker
    // with a single take.
    QCOMPARE(state().takePickerShown(shot(1), u"image"_s), takes > 1);
    if (takes < 2)
        return;
    QWidget context;
    TavviTakePicker picker(state(), shot(1), u"image"_s, &context);
    QCOMPARE(picker.objectName(), u"tavvi-take-image-1"_s);
    QCOMPARE(optionLabels(picker), labels);
    // Without a choice, the first take in the list is the current one.
    QCOMPARE(picker.value().toString(), u"image-3"_s);
}

void TestTavviShotStages::staleChoiceLeavesNoCurrentResult()
{
    m_f->started();
    // Kept as Json so that its snapshot can be changed below.
    Json older = made("image-1", "image", 1);
    setJobs({made("image-2", "image", 1), older});
    state().chooseTake(TavviJob::fromJson(older));
    QCOMPARE(state().shotJob(shot(1), u"image"_s)->id, u"image-1"_s);
    // The chosen take was made from another prompt: it goes stale, the other stays valid.
    older["inputShot"]["prompt"] = "An earlier prompt";
    // The state holds jobs parsed from the JSON, so the change arrives there by setting the list
    // again.
    setJobs({made("image-2", "image", 1), older});
    // A stale choice does not fall back to image-2. That take is still listed, but the user has to
    // pick it.
    QVERIFY(!state().shotJob(shot(1), u"image"_s));
    QCOMPARE(state().shotTakes(shot(1), u"image"_s).size(), 1);
}

void TestTavviShotStages::staleChoiceOffersTheOneNewTake()
{
    m_f->started();
    const Json first = made("image-1", "image", 1);
    setJobs({first});
    state().chooseTake(TavviJob::fromJson(first));
    // This edit comes before made() below, so image-2 carries the new prompt while first keeps the
    // old one and goes stale.
    state().writeShot(1, u"prompt"_s, "The ferry in the rain");
    setJobs({made("image-2", "image", 1), first});
    QVERIFY(!state().shotJob(shot(1), u"image"_s));
    // One take is enough to show the picker here, because the stored choice points to none of the
    // current takes.
    QVERIFY(state().takePickerShown(shot(1), u"image"_s));
    QWidget context;
    TavviTakePicker picker(state(), shot(1), u"image"_s, &context);
    // The stale image-1 is neither selected nor listed.
    QVERIFY(!picker.value().isValid());
    QCOMPARE(optionLabels(picker), QStringList{u"1 · image-2"_s});
    state().chooseTake(state().shotTakes(shot(1), u"image"_s).constFirst());
    QCOMPARE(state().shotJob(shot(1), u"image"_s)->id, u"image-2"_s);
    // With the choice valid again and one take left, there is nothing more to pick.
    QVERIFY(!state().takePickerShown(shot(1), u"image"_s));
}

void TestTavviShotStages::reusedIdInheritsNoSelection()
{
    m_f->started();
    const Json image = made("image-4", "image", 4);
    const Json video = made("video-4", "video", 4);
    setJobs({image, video});
    state().chooseTake(TavviJob::fromJson(image));
    state().chooseTake(TavviJob::fromJson(video));
    // Makes sure there is a selection to lose. Its key is the kind and the shot id, so it would
    // fit a new shot with the same id.
    QVERIFY(tavviMediaSelections(state().draft()).contains("image:4"));
    // Frees id 4, which addShot() then hands out again as the smallest free one. Selections left
    // in the draft would attach old media to the new shot.
    state().deleteShot(4);
    state().addShot();
    QVERIFY(state().shots().back().at("id") == 4);
    const Json selections = tavviMediaSelections(state().draft());
    QVERIFY(!selections.contains("image:4"));
    QVERIFY(!selections.contains("video:4"));
}

void TestTavviShotStages::exportBody_data()
{
    QTest::addColumn<QList<qint64>>("unchecked");
    QTest::addColumn<bool>("speech");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    // The shared start of the three bodies. $V stands for the episode version, which is known once
    // the fixture exists and is filled in by exportBody().
    const QByteArray head =
        R"({"kind":"export","episodeNumber":1,"model":"","resolution":"720p",)"
        R"("episodeVersionId":"$V","mediaSelections":{"image:2":"dev-job-image-2"},)";
    // Shot 2 alone has no neighbour, so junctions is empty, and the text uses the singular.
    QTest::newRow("one shot")
        << QList<qint64>{1, 3, 4} << false
        << head + R"("autoSubtitles":true,"shotIds":[2],"junctions":[]})"
        << u"Export 1 selected video in shot order, keeping original audio. Dialogue is "
           u"transcribed and burned in automatically. ASR is billed by actual usage; processing "
           u"continues after closing this page."_s;
    // With shot 3 left out, 2 and 4 become neighbours and share one junction.
    QTest::newRow("two shots")
        << QList<qint64>{1, 3} << false
        << head + R"("autoSubtitles":true,"shotIds":[2,4],"junctions":[{"fromShotId":2,)"
                  R"("toShotId":4,"transition":"hard_cut","durationSec":0.4}]})"
        << u"Export 2 selected videos in shot order, keeping original audio. Dialogue is "
           u"transcribed and burned in automatically. ASR is billed by actual usage; processing "
           u"continues after closing this page."_s;
    // Four shots give three junctions. The speech track adds audioJobId and audioMix to the body,
    // and the text says that it replaces the original audio.
    QTest::newRow("every shot with speech")
        << QList<qint64>{} << true
        << head + R"("audioJobId":"speech-1","audioMix":false,"autoSubtitles":true,)"
                  R"("shotIds":[1,2,3,4],"junctions":[)"
                  R"({"fromShotId":1,"toShotId":2,"transition":"hard_cut","durationSec":0.4},)"
                  R"({"fromShotId":2,"toShotId":3,"transition":"hard_cut","durationSec":0.4},)"
                  R"({"fromShotId":3,"toShotId":4,"transition":"hard_cut","durationSec":0.4}]})"
        << u"Export 4 selected videos in shot order, replacing original audio with speech. "
           u"Dialogue is transcribed and burned in automatically. ASR is billed by actual usage; "
           u"processing continues after closing this page."_s;
}

void TestTavviShotStages::exportBody()
{
    QFETCH(QList<qint64>, unchecked);
    QFETCH(bool, speech);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    // Replies for the submit and for saves are in place before the workspace starts.
    m_f->tavvi.service.route(
        "POST",
        kSubmitPath,
        FakeResponse::json({{"job", m_f->job("job-new", "export", "queued")}}));
    m_f->answerSaves();
    m_f->started();
    QList<Json> jobs;
    // Chosen in reverse: the body still follows shot order.
    for (const qint64 id : {4, 3, 2, 1})
        jobs.append(made(qPrintable(u"video-"_s + QString::number(id)), "video", id));
    // Speech is made from the shots and the script together, so both are taken from the draft as
    // it stands to make the track current.
    if (speech) {
        jobs.append(m_f->job(
            "speech-1",
            "audio",
            "succeeded",
            {{"inputShots", state().shots()}, {"inputScript", state().draft().at("script")}}));
    }
    // The jobs go in before shots are unchecked, since a shot that gains a video is checked by the
    // synchronisation.
    setJobs(jobs);
    for (const qint64 id : unchecked)
        state().setExportShot(id, false);
    if (speech)
        state().media().audioTrackId = u"speech-1"_s;
    awaitTask(state().submit(u"export"_s));
    QCOMPARE(m_f->ui.errors, QStringList());
    // The confirmation text is recorded by the fake dialogs, so both the wording and the request
    // come from the same submit.
    QCOMPARE(m_f->ui.bodies, QStringList{text});
    const QList<RecordedRequest> sent = m_f->tavvi.service.requests("POST", kSubmitPath);
    QCOMPARE(sent.size(), 1);
    Json request = j(sent.constFirst().body);
    // Removed because the expected bodies carry no key. The rest is compared byte for byte, which
    // fixes the order of the fields too.
    request.erase("key");
    QCOMPARE(toJsonBytes(request), QByteArray(body).replace("$V", m_f->version.toUtf8()));
}

void TestTavviShotStages::speechNeedsEveryShot()
{
    m_f->started();
    // Two of the four shots have a video, so not all of them can be selected, while the speech
    // covers the whole episode.
    setJobs({made("video-1", "video", 1),
             made("video-2", "video", 2),
             m_f->job("speech-1",
                      "audio",
                      "succeeded",
                      {{"inputShots", state().shots()},
                       {"inputScript", state().draft().at("script")}})});
    state().media().audioTrackId = u"speech-1"_s;
    awaitTask(state().submit(u"export"_s));
    QCOMPARE(m_f->ui.infos,
             QStringList{u"Select every episode shot when using independent speech."_s});
    // The refusal comes before the confirmation and the request: neither is reached.
    QVERIFY(m_f->ui.questions.isEmpty());
    QVERIFY(m_f->tavvi.service.requests("POST", kSubmitPath).isEmpty());
}

void TestTavviShotStages::staleExportStaysListed()
{
    m_f->started();
    setJobs({exportJob("export-1", "2026-01-02T03:04:05Z")});
    QCOMPARE(state().media().exportId, std::optional<QString>(u"export-1"_s));
    QVERIFY(state().currentExport());
    // The export was made with the old name, so it stops being the current one, yet it remains
    // selected, listed and open to preview.
    state().writeShot(2, u"name"_s, "A new name");
    QVERIFY(!state().currentExport());
    QCOMPARE(state().exports().size(), 1);
    QStringList previewed;
    // The coroutine gets its own copy of the job. The list is captured by reference and lives
    // until the awaited preview is over.
    state().setPreviewer([&previewed](TavviJob job) -> QCoro::Task<> {
        previewed.append(job.id);
        co_return;
    });
    awaitTask(state().preview(*state().selectedExport()));
    QCOMPARE(previewed, QStringList{u"export-1"_s});
}

void TestTavviShotStages::uncheckedShotsStayUnchecked()
{
    m_f->started();
    setJobs({made("video-1", "video", 1), made("video-2", "video", 2)});
    // Shots with a current video are checked by default.
    QCOMPARE(state().media().exportShots, (QList<qint64>{1, 2}));
    state().setExportShot(2, false);
    // A further synchronisation with the same jobs must not check shot 2 again.
    state().syncSelection();
    QCOMPARE(state().media().exportShots, (QList<qint64>{1}));
    setJobs(
        {made("video-3", "video", 3), made("video-1", "video", 1), made("video-2", "video", 2)});
    // Shot 3 is new and gets checked, shot 2 keeps the user's choice. The result follows shot
    // order, although the video of shot 3 came first in the list.
    QCOMPARE(state().media().exportShots, (QList<qint64>{1, 3}));
}

void TestTavviShotStages::versionLabel_data()
{
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("label");
    // The moment is given in UTC and shown in local time without milliseconds: 03:04:05.678
    // becomes 11:04:05 at eight hours ahead.
    QTest::newRow("a moment") << u"2026-01-02T03:04:05.678Z"_s
                              << u"2026-01-02 11:04:05 · Original"_s;
    // Text that is no date is shown as it came.
    QTest::newRow("no moment") << u"yesterday"_s << u"yesterday · Original"_s;
}

void TestTavviShotStages::versionLabel()
{
    QFETCH(QString, created);
    QFETCH(QString, label);
    // A null result means the variable was unset, which is restored differently from an empty
    // value.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    // Makes the C library read the changed variable; it is called again after the old value is
    // back.
    tzset();
    m_f->started();
    const TavviJob job = TavviJob::fromJson(exportJob("export-1", qPrintable(created)));
    const QString shown = state().exportLabel(job);
    // The zone is restored before the comparison, because a failing QCOMPARE returns at once and
    // would leave the wrong zone to the tests that follow.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    QCOMPARE(shown, label);
}

void TestTavviShotStages::readOnlyChoiceLeavesTheDocument()
{
    m_f->readOnly = true;
    m_f->started();
    setJobs({exportJob("export-2", "b"), exportJob("export-1", "a")});
    // Taken after setJobs(), so the comparison covers the choice alone.
    const QByteArray before = toJsonBytes(state().draft());
    awaitTask(state().changeExport(u"export-1"_s));
    // The choice takes effect for this session's view, while the draft keeps its bytes.
    QCOMPARE(state().media().exportId, std::optional<QString>(u"export-1"_s));
    QCOMPARE(toJsonBytes(state().draft()), before);
}

void TestTavviShotStages::deliveryWithDirtyReadOnlyDraftDoesNothing()
{
    m_f->readOnly = true;
    m_f->started();
    bool opened = false;
    state().setDeliveryOpener([&opened]() -> QCoro::Task<> {
        opened = true;
        co_return;
    });
    // Changes the draft behind the state's setters. Read-only mode gives no way to save it, so the
    // document is dirty and stays so.
    state().editDraft()["title"] = "Changed";
    QVERIFY(state().documentDirty());
    awaitTask(state().openDelivery());
    // Delivery stops without a word: the opener is not called and no question is asked.
    QVERIFY(!opened);
    QVERIFY(m_f->ui.questions.isEmpty());
}

void TestTavviShotStages::skippedShotJoinsItsNeighbours()
{
    m_f->started();
    setJobs(
        {made("video-1", "video", 1), made("video-2", "video", 2), made("video-3", "video", 3)});
    // Junctions join neighbours among the checked shots, so 1 and 3 meet once 2 is out.
    state().setExportShot(2, false);
    const Json junctions = state().exportJunctions();
    QCOMPARE(junctions.size(), std::size_t(1));
    QVERIFY(junctions.at(0).at("fromShotId") == 1);
    QVERIFY(junctions.at(0).at("toShotId") == 3);
    // The pair is judged by its own two shots, with nothing planned for it in the draft, just as
    // if they stood next to each other.
    QCOMPARE(toJsonBytes(state().junctionSuggestion(1, 3)),
             toJsonBytes(suggestTavviJunction(shot(1), shot(3), Json())));
}

void TestTavviShotStages::durationOptions_data()
{
    QTest::addColumn<Json>("planned");
    QTest::addColumn<QString>("first");
    // A usable planned duration that is not among the ten regular choices is put in front of them,
    // which makes eleven.
    QTest::newRow("a quarter") << Json(0.25) << u"0.25 seconds"_s;
    // Zero, 1.5 and a number written as text are not usable. The field then has the ten regular
    // choices, starting at 0.1, and is set to 0.4.
    QTest::newRow("zero") << Json(0) << u"0.1 seconds"_s;
    QTest::newRow("too long") << Json(1.5) << u"0.1 seconds"_s;
    QTest::newRow("a text") << Json("0.3") << u"0.1 seconds"_s;
}

void TestTavviShotStages::durationOptions()
{
    QFETCH(Json, planned);
    QFETCH(QString, first);
    m_f->started();
    // The draft plans a crossfade between shots 1 and 2; the row supplies its duration.
    state().editDraft()["junctions"] = Json::array({{{"fromShotId", 1},
                                                     {"toShotId", 2},
                                                     {"transition", "crossfade"},
                                                     {"durationSec", planned}}});
    // Shot 1's own words would suggest a cut.
    state().writeShot(1, u"prompt"_s, "Mist over the dock");
    state().writeShot(1, u"endState"_s, "");
    // Both shots need a video, or they would not be checked for export and there would be no
    // junction to read.
    setJobs({made("video-1", "video", 1), made("video-2", "video", 2)});
    const Json junction = state().exportJunctions().at(0);
    // The planned transition prevails over what the shots' own words suggest.
    QVERIFY(junction.at("transition") == "crossfade");
    QWidget context;
    TavviJunctionCard card(state(), junction, &context);
    auto *duration = card.findChild<ModalSelectField *>(u"tavvi-junction-duration-1-2"_s);
    QVERIFY(duration);
    QCOMPARE(optionLabels(*duration).constFirst(), first);
    QCOMPARE(optionLabels(*duration).size(), first.startsWith(u"0.25") ? 11 : 10);
    if (!first.startsWith(u"0.25"))
        QCOMPARE(duration->value().toDouble(), 0.4);
}

void TestTavviShotStages::scriptCutFallsThrough()
{
    m_f->started();
    state().writeShot(1, u"endState"_s, "");
    state().editDraft()["junctions"] =
        Json::array({{{"fromShotId", 3}, {"toShotId", 4}, {"transition", "hard_cut"}}});
    // With no end state, a match of states cannot supply the reason.
    state().writeShot(3, u"endState"_s, "");
    // A planned hard_cut does not count as a recommendation, unlike the fade_black in
    // durationOverrideKeepsTheSuggestedMode(). The suggestion goes on to look at the shots
    // themselves.
    QCOMPARE(JsonRead::string(state().junctionSuggestion(3, 4), "reason"), u"continuous"_s);
}

void TestTavviShotStages::statesMatchLooselyAsText()
{
    m_f->started();
    state().writeShot(3, u"endState"_s, "Door open");
    // Differs from the end state of shot 3 in case and in the number of spaces, and still matches.
    state().writeShot(4, u"startState"_s, "door  OPEN");
    setJobs({made("video-3", "video", 3), made("video-4", "video", 4)});
    QCOMPARE(JsonRead::string(state().junctionSuggestion(3, 4), "reason"), u"matched_state"_s);
    QWidget context;
    // Shots 3 and 4 are the two with videos, so their junction is at index 0.
    TavviJunctionCard card(state(), state().exportJunctions().at(0), &context);
    QCOMPARE(card.findChild<QLabel *>(u"tavvi-junction-reason-3-4"_s)->text(),
             u"Matching end/start states"_s);
}

void TestTavviShotStages::durationOverrideKeepsTheSuggestedMode()
{
    m_f->started();
    state().editDraft()["junctions"] = Json::array(
        {{{"fromShotId", 3}, {"toShotId", 4}, {"transition", "fade_black"}, {"durationSec", 0.5}}});
    state().writeShot(3, u"endState"_s, "");
    setJobs({made("video-3", "video", 3), made("video-4", "video", 4)});
    // Overrides the duration alone: 0.8 replaces the planned 0.5, while fade_black still comes
    // from the draft.
    state().setJunctionDuration(3, 4, 0.8);
    const Json junction = state().exportJunctions().at(0);
    QCOMPARE(
        toJsonBytes(junction),
        QByteArray(R"({"fromShotId":3,"toShotId":4,"transition":"fade_black","durationSec":0.8})"));
    QWidget context;
    TavviJunctionCard card(state(), junction, &context);
    // The mode field stays on auto and the reason still names the script, because the user has not
    // chosen a transition.
    QCOMPARE(card.findChild<ModalSelectField *>(u"tavvi-junction-3-4"_s)->value().toString(),
             u"auto"_s);
    QCOMPARE(card.findChild<QLabel *>(u"tavvi-junction-reason-3-4"_s)->text(),
             u"Script recommendation"_s);
    // Going back to auto drops the whole entry for the pair, the duration override included.
    state().setJunctionMode(3, 4, u"auto"_s);
    QVERIFY(state().media().transitions.isEmpty());
}

void TestTavviShotStages::cutKeepsItsDurationOverride()
{
    m_f->started();
    setJobs({made("video-1", "video", 1), made("video-2", "video", 2)});
    state().setJunctionDuration(1, 2, 0.7);
    // Set after the duration: choosing a mode must keep the 0.7 already stored for the pair.
    state().setJunctionMode(1, 2, u"hard_cut"_s);
    const Json junction = state().exportJunctions().at(0);
    QCOMPARE(
        toJsonBytes(junction),
        QByteArray(R"({"fromShotId":1,"toShotId":2,"transition":"hard_cut","durationSec":0.7})"));
    QWidget context;
    TavviJunctionCard card(state(), junction, &context);
    // A cut offers no duration to edit on the card, even though the stored value is still sent in
    // the junction.
    QVERIFY(!card.findChild<ModalSelectField *>(u"tavvi-junction-duration-1-2"_s));
    QCOMPARE(card.findChild<QLabel *>(u"tavvi-junction-reason-1-2"_s)->text(),
             u"Manual override"_s);
}

// The cards are widgets, so this test needs a full application.
QTEST_MAIN(TestTavviShotStages)
#include "tst_tavvi_shot_stages.moc"
