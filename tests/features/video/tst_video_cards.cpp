/*
 * Puts the keyframe, production details and result widgets of the video page through their states
 * and compares the text, buttons, icons, sizes and painted colours they end up with. Apart from
 * the checks of overlayPassed and reportText, every test builds its own harness, so no state
 * passes from one to the next. The usual path is to parent a widget to the harness host, show it,
 * then change the shared state or run a generation and look at the widget again. Widgets built
 * before a run must therefore follow the state by themselves. Results of asynchronous work are
 * awaited with QTRY macros, awaitTask or the fixture's drive.
 */
#include "video_card_harness.h"

#include "features/reporting/content_report_button.h"
#include "features/video/page/video_collapsible_entry.h"
#include "features/video/page/video_keyframe_card.h"
#include "features/video/page/video_production_details.h"
#include "features/video/page/video_result_card.h"
#include "features/video/playback/video_report_targets.h"

#include "platform/cached_network_image.h"
#include "platform/external_link.h"

#include "support/button_drive.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// findChildren also returns hidden labels, so isVisibleTo filters them. It asks whether the label
// would show if root were shown, which means a hidden root or a hidden ancestor of root does not
// empty the list. The texts keep the order of findChildren, which detailsAfterARun relies on when
// it reads rows by index.
QStringList visibleLabelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// Unlike the label helper this keeps empty texts, so a visible button without text shows up as an
// empty string and breaks an exact list comparison. Section headers are QToolButtons and are not
// collected.
QStringList visibleButtonTexts(const QWidget *root)
{
    QStringList texts;
    for (const QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(root))
            texts.append(button->text());
    }
    return texts;
}

} // namespace

// The keyframe card, the production details and the result card against the fake service:
// what each shows and enables, what reporting hides, and the actions they run.
class TestVideoCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests and takes the rows for a slot from the one with the
    // same name plus _data. Rename such a pair together, or QFETCH finds no data.
    void emptyKeyframeCard_data();
    void emptyKeyframeCard();
    void framesAfterARun();
    void openingFrameOnlyFillsTheRow();
    void changedInputsWarnStale();
    void reportedKeyframesHideTheCard();
    void failedFrameShowsTheFallbackBox();
    void keyframeFailureShowsItsMessage();
    void actionRunsManualGeneration();
    void keyframeActionWays_data();
    void keyframeActionWays();
    void detailsToggleWays_data();
    void detailsToggleWays();

    void overlaySummary_data();
    void overlaySummary();
    void reportTextIndentsByTwo();
    void detailsAfterARun();
    void detailsWithoutARunShowNothing();

    void resultKeys_data();
    void resultKeys();
    void compactResultCard();
    void desktopResultCard();
    void downloadOpensOnlyTheDownloadUrl();
    void reportedResultIsHidden();

    void screenshots();
};

// The first row is the only one that expects an enabled button. The others each change a single
// condition from it, so a failing row names the condition that stopped disabling the action.
void TestVideoCards::emptyKeyframeCard_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("busy");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("ready") << u"owner"_s << QString() << true << true;
    QTest::newRow("no image") << u"owner"_s << QString() << false << false;
    QTest::newRow("analyzing") << u"owner"_s << u"analyzing"_s << true << false;
    QTest::newRow("generating") << u"owner"_s << u"generating"_s << true << false;
    QTest::newRow("keyframes running") << u"owner"_s << u"keyframes"_s << true << false;
    QTest::newRow("read-only") << u"readonly"_s << QString() << true << false;
}

void TestVideoCards::emptyKeyframeCard()
{
    QFETCH(QString, role);
    QFETCH(QString, busy);
    QFETCH(bool, withImage);
    QFETCH(bool, enabled);
    VideoCardHarness h(role);
    // The harness starts with a product image, which is why only the "no image" row has to touch
    // it.
    if (!withImage)
        h.state->setProductImage(std::nullopt, std::nullopt);
    // The busy column becomes separate flags plus a keyframe status. The "generating" row passes
    // false, false, true and "idle", while "keyframes running" passes three times false and
    // "generating". An empty value leaves everything idle. This happens before the card is built,
    // so the test covers what the card reads at construction.
    h.state->setBusyForTesting(false,
                               busy == u"analyzing",
                               busy == u"generating",
                               busy == u"keyframes" ? u"generating"_s : u"idle"_s);
    auto *card = new VideoKeyframeCard(*h.state, h.host);
    h.column->addWidget(card);
    h.show();

    auto *action = card->findChild<QPushButton *>(u"video-creation-keyframe-action"_s);
    QVERIFY(action);
    QCOMPARE(action->text(), u"Generate keyframes"_s);
    QCOMPARE(action->isEnabled(), enabled);
    // The report button exists from the start but stays hidden while there are no frames to
    // report.
    QVERIFY(!card->findChild<ContentReportButton *>()->isVisibleTo(card));
    const QStringList labels = visibleLabelTexts(card);
    QVERIFY(labels.contains(u"Product keyframes"_s));
    QVERIFY(labels.contains(busy == u"keyframes" ? u"Creating and validating keyframes..."_s
                                                 : u"Generation first creates a commercial "
                                                   "opening frame and, when supported, validates "
                                                   "an end frame."_s));
    QVERIFY(!labels.contains(u"First frame"_s));
    // The action carries an icon only while keyframes are being made, so the icon is null in every
    // row except "keyframes running".
    QCOMPARE(action->icon().isNull(), busy != u"keyframes");
}

void TestVideoCards::framesAfterARun()
{
    VideoCardHarness h;
    auto *card = new VideoKeyframeCard(*h.state, h.host);
    h.column->addWidget(card);
    h.show();
    // The card was built without frames, so everything checked below has to arrive through state
    // changes during the run.
    QVERIFY(h.runToResult());
    QCOMPARE(h.state->keyframeStatus(), u"ready"_s);

    const QStringList labels = visibleLabelTexts(card);
    QVERIFY(labels.contains(u"First frame"_s));
    QVERIFY(labels.contains(u"End frame"_s));
    QVERIFY(!labels.contains(u"The creative direction or parameters changed. Update the "
                             "keyframes."_s));
    QVERIFY(card->findChild<ContentReportButton *>()->isVisibleTo(card));
    QCOMPARE(card->findChild<QPushButton *>(u"video-creation-keyframe-action"_s)->text(),
             u"Update keyframes"_s);
    // The children come back in creation order, so index 0 is expected to be the opening frame and
    // index 1 the end frame.
    const QList<CachedNetworkImage *> images = card->findChildren<CachedNetworkImage *>();
    QCOMPARE(images.size(), 2);
    for (CachedNetworkImage *image : images)
        QTRY_COMPARE(image->state(), CachedNetworkImage::State::loaded);
    QCOMPARE(images.at(0)->url(), h.state->firstKeyframe()->url);
    QCOMPARE(images.at(1)->url(), h.state->endKeyframe()->url);
    // The frame box is 16:9 with the height rounded down by integer division: a width of 325 gives
    // 2925 / 16, so 182.
    QCOMPARE(images.at(0)->width() * 9 / 16, images.at(0)->height());
}

void TestVideoCards::openingFrameOnlyFillsTheRow()
{
    VideoCardHarness h;
    // The model has to be chosen before the run, because the run with this one yields an opening
    // frame and no end frame.
    for (const VideoModelInfo &model : h.state->videoModels()) {
        if (model.id == u"single")
            h.state->selectVideoModel(model);
    }
    auto *card = new VideoKeyframeCard(*h.state, h.host);
    h.column->addWidget(card);
    h.show();
    QVERIFY(h.runToResult());
    QVERIFY(h.state->firstKeyframe());
    QVERIFY(!h.state->endKeyframe());

    const QStringList labels = visibleLabelTexts(card);
    QVERIFY(labels.contains(u"First frame"_s));
    QVERIFY(!labels.contains(u"End frame"_s));
    // Image widgets may exist while hidden, so only the visible ones are counted here.
    QList<CachedNetworkImage *> shown;
    for (CachedNetworkImage *image : card->findChildren<CachedNetworkImage *>()) {
        if (image->isVisibleTo(card))
            shown.append(image);
    }
    QCOMPARE(shown.size(), 1);
    // A lone frame takes the full width inside the card, less the padding on the left and right.
    // With two frames the row is shared.
    QCOMPARE(shown.first()->width(), card->width() - 2 * VideoKeyframeCard::kPadding);
}

void TestVideoCards::changedInputsWarnStale()
{
    VideoCardHarness h;
    auto *card = new VideoKeyframeCard(*h.state, h.host);
    h.column->addWidget(card);
    h.show();
    QVERIFY(h.runToResult());
    auto *stale = card->findChild<QLabel *>(u"video-creation-keyframe-stale"_s);
    QVERIFY(!stale->isVisibleTo(card));

    // This is a local copy, so the edit has no effect until setParameters hands it back. The ratio
    // must differ from the one the run used, or the keyframes would not become stale.
    Json parameters = h.state->parameters();
    parameters["aspect_ratio"] = "16:9";
    h.state->setParameters(parameters);
    QVERIFY(h.state->keyframesStale());
    QVERIFY(stale->isVisibleTo(card));
    QCOMPARE(stale->text(),
             u"The creative direction or parameters changed. Update the keyframes."_s);
    QCOMPARE(stale->font().weight(), QFont::DemiBold);
}

void TestVideoCards::reportedKeyframesHideTheCard()
{
    VideoCardHarness h;
    h.useReportedContent();
    auto *card = new VideoKeyframeCard(*h.state, h.host);
    h.column->addWidget(card);
    h.show();
    QVERIFY(h.runToResult());
    // The pointer is kept across hiding and reset, so the card must hide and reuse this button and
    // not rebuild it.
    auto *action = card->findChild<QPushButton *>(u"video-creation-keyframe-action"_s);
    QVERIFY(!card->isHiddenAsReported());
    QVERIFY(action->isVisible());

    // The keys are derived from the frames now in the state, so this can only come after the run.
    h.hide(keyframesReportTarget(VideoKeyframeCard::frames(*h.state)).visibilityKeys());
    QTRY_VERIFY(card->isHiddenAsReported());
    QVERIFY(!action->isVisible());
    // An empty size hint keeps the hidden card from claiming space in the column.
    QCOMPARE(card->sizeHint(), QSize(0, 0));

    // Without frames there is nothing to hide: a reset brings the card back.
    h.state->setProductImage(std::nullopt, std::nullopt);
    awaitTask(h.state->resetWorkspace());
    QTRY_VERIFY(!card->isHiddenAsReported());
    QCOMPARE(action->text(), u"Generate keyframes"_s);
}

void TestVideoCards::failedFrameShowsTheFallbackBox()
{
    VideoCardHarness h;
    // Only the image downloads lose their route. The generation itself still succeeds, so the card
    // has frames whose pictures cannot be loaded.
    h.fixture.session.service.removeRoute("GET", "/frames/*");
    auto *card = new VideoKeyframeCard(*h.state, h.host);
    h.column->addWidget(card);
    h.show();
    QVERIFY(h.runToResult());
    CachedNetworkImage *image = card->findChildren<CachedNetworkImage *>().first();
    QTRY_COMPARE(image->state(), CachedNetworkImage::State::failed);
    // Lets the event loop run for a moment, so pending updates are handled before the grab.
    QTest::qWait(20);
    const QImage shot = image->grab().toImage();
    // Samples a point near the left edge at half height, where the fallback fill should show. Both
    // sides go through rgb(), so alpha plays no part in the comparison.
    QCOMPARE(QColor(shot.pixel(12, shot.height() / 2)).rgb(),
             QColor::fromRgba(VideoKeyframeCard::kFrameFallbackColor).rgb());
}

void TestVideoCards::keyframeFailureShowsItsMessage()
{
    VideoCardHarness h;
    // The working route is taken out first, so the error route added next is the only answer for
    // this path.
    h.fixture.session.service.removeRoute("POST", "/api/media/generations");
    h.fixture.session.service.route("POST",
                                    "/api/media/generations",
                                    FakeResponse::error(500, u"down"_s, u"Frames are down"_s));
    auto *card = new VideoKeyframeCard(*h.state, h.host);
    h.column->addWidget(card);
    h.show();
    // Starts the generation on the state directly, so the test covers how the card shows the error
    // and not the button click.
    awaitTask(h.state->generateProductKeyframesManually());
    QTRY_VERIFY(h.state->keyframeError().has_value());
    auto *error = card->findChild<QLabel *>(u"video-creation-keyframe-error"_s);
    QVERIFY(error->isVisibleTo(card));
    // Compared with the state's own message, not with the text of the fake response, so the test
    // does not fix how a service error is worded for the user.
    QCOMPARE(error->text(), *h.state->keyframeError());
    QCOMPARE(error->property("tone").toString(), u"error"_s);
}

void TestVideoCards::actionRunsManualGeneration()
{
    VideoCardHarness h;
    auto *card = new VideoKeyframeCard(*h.state, h.host);
    h.column->addWidget(card);
    h.show();
    // Drops what was requested during setup, so the POST looked for below has to come from the
    // click.
    h.fixture.session.service.clearRequests();
    auto *action = card->findChild<QPushButton *>(u"video-creation-keyframe-action"_s);
    QTest::mouseClick(action, Qt::LeftButton);
    QTRY_COMPARE(h.state->keyframeStatus(), u"generating"_s);
    QVERIFY(!action->isEnabled());
    QVERIFY(!action->icon().isNull());
    // Advances the fake run until the status leaves "generating". Success is checked separately on
    // the next line, because a failed run would end this wait too.
    QVERIFY(h.fixture.drive([&h] { return h.state->keyframeStatus() != u"generating"; }));
    QCOMPARE(h.state->keyframeStatus(), u"ready"_s);
    QVERIFY(h.fixture.runRequests().contains(u"POST /api/media/generations"_s));
    // The manual action stops at the keyframes: it must not go on to produce a video.
    QVERIFY(h.state->results().isEmpty());
    QCOMPARE(action->text(), u"Update keyframes"_s);
}

// The rows come from ButtonDrive, so a new way of pressing a button added there is tested here
// without a change. The keyframe action uses pressWays, while the details header uses ways.
void TestVideoCards::keyframeActionWays_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

void TestVideoCards::keyframeActionWays()
{
    QFETCH(QString, way);
    VideoCardHarness h;
    auto *card = new VideoKeyframeCard(*h.state, h.host);
    h.column->addWidget(card);
    h.show();
    QVERIFY(ButtonDrive::drive(card->findChild<QPushButton *>(u"video-creation-keyframe-action"_s),
                               way));
    QTRY_COMPARE(h.state->keyframeStatus(), u"generating"_s);
    // Lets the started run finish before the harness is destroyed at the end of the test.
    QVERIFY(h.fixture.drive([&h] { return h.state->keyframeStatus() != u"generating"; }));
}

void TestVideoCards::detailsToggleWays_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

// Drives the header twice in the same way, so a way that can open the section but not close it
// again fails.
void TestVideoCards::detailsToggleWays()
{
    QFETCH(QString, way);
    VideoCardHarness h;
    auto *details = new VideoProductionDetails(*h.state, h.host);
    h.column->addWidget(details);
    h.show();
    QToolButton *toggle = details->section()->header();
    QVERIFY(!details->section()->content()->isVisibleTo(details));
    QVERIFY(ButtonDrive::drive(toggle, way));
    QVERIFY(details->section()->isExpanded());
    QVERIFY(details->section()->content()->isVisibleTo(details));
    QVERIFY(ButtonDrive::drive(toggle, way));
    QVERIFY(!details->section()->content()->isVisibleTo(details));
}

// Only the exact lower-case string "passed" counts. A missing status, a different case or a value
// that is not a string gives false and must not throw.
void TestVideoCards::overlaySummary_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<bool>("passed");
    QTest::newRow("passed") << QByteArray(R"({"status": "passed", "issues": []})") << true;
    QTest::newRow("failed") << QByteArray(R"({"status": "failed"})") << false;
    QTest::newRow("missing") << QByteArray(R"({"issues": ["top"]})") << false;
    QTest::newRow("other case") << QByteArray(R"({"status": "Passed"})") << false;
    QTest::newRow("not a text") << QByteArray(R"({"status": true})") << false;
}

void TestVideoCards::overlaySummary()
{
    QFETCH(QByteArray, report);
    QFETCH(bool, passed);
    QCOMPARE(VideoProductionDetails::overlayPassed(Json::parse(report.toStdString())), passed);
}

// The whole text is compared, including key order. Sorted keys would put "ok" first, so the report
// must keep the order in which it was parsed. An empty object stays on one line as {}.
void TestVideoCards::reportTextIndentsByTwo()
{
    const Json report = Json::parse(R"({"status": "mixed", "tracks": [{"gain": 0.5}], "ok": {}})");
    QCOMPARE(VideoProductionDetails::reportText(report),
             u"{\n  \"status\": \"mixed\",\n  \"tracks\": [\n    {\n      \"gain\": 0.5\n    }\n"
             "  ],\n  \"ok\": {}\n}"_s);
}

void TestVideoCards::detailsAfterARun()
{
    VideoCardHarness h;
    auto *details = new VideoProductionDetails(*h.state, h.host);
    h.column->addWidget(details);
    h.show();
    QVERIFY(h.runToResult());
    QVERIFY(VideoProductionDetails::hasContent(*h.state));
    VideoCollapsibleEntry *section = details->section();
    QCOMPARE(section->header()->text(), u"Production details"_s);
    QVERIFY(!section->isExpanded());
    QVERIFY(!section->content()->isVisibleTo(details));
    QTest::mouseClick(section->header(), Qt::LeftButton);
    QVERIFY(section->content()->isVisibleTo(details));

    auto *overlay =
        details->findChild<VideoCollapsibleEntry *>(u"video-creation-overlay-safety-report"_s);
    QVERIFY(overlay->isVisibleTo(details));
    const bool passed = VideoProductionDetails::overlayPassed(*h.state->overlaySafetyReport());
    // The header holds two lines, the title and the verdict. The verdict is worked out from the
    // run's own report, so this holds for either outcome.
    QCOMPARE(overlay->header()->text(),
             u"Overlay safety report\n"_s + (passed ? u"Passed"_s : u"Failed"_s));

    auto *audio = details->findChild<VideoCollapsibleEntry *>(u"video-creation-audio-report"_s);
    QVERIFY(audio->isVisibleTo(details));
    QCOMPARE(audio->header()->text(), u"Audio report"_s);
    QVERIFY(!audio->content()->isVisibleTo(details));
    audio->setExpanded(true);
    auto *panel = qobject_cast<QLabel *>(audio->content());
    QCOMPARE(panel->text(), u"{\n  \"status\": \"mixed\"\n}"_s);
    QVERIFY(panel->textInteractionFlags() & Qt::TextSelectableByMouse);

    auto *timeline =
        details->findChild<VideoCollapsibleEntry *>(u"video-creation-subtitle-timeline"_s);
    QVERIFY(timeline->isVisibleTo(details));
    QCOMPARE(timeline->header()->text(), u"Subtitle and advertising timeline"_s);
    const QList<Json> cues = h.state->advertisingPlan()->subtitles;
    QVERIFY(!cues.isEmpty());
    timeline->setExpanded(true);
    const QStringList rows = visibleLabelTexts(timeline->content());
    // A cue takes two labels, its text and then its time range, so three cues would give six rows
    // and rows 0 and 1 belong to the first cue.
    QCOMPARE(rows.size(), 2 * cues.size());
    QCOMPARE(rows.at(0), QString::fromStdString(cues.first()["text"].get<std::string>()));
    QCOMPARE(rows.at(1), cueRangeLabel(cues.first()));

    auto *prompt = details->findChild<VideoCollapsibleEntry *>(u"video-creation-prompt-preview"_s);
    QVERIFY(prompt->isVisibleTo(details));
    QCOMPARE(prompt->header()->text(), u"Full prompt"_s);
    QCOMPARE(qobject_cast<QLabel *>(prompt->content())->text(), *h.state->generationPrompt());

    // A refresh with the same data keeps what is expanded.
    h.state->setEffectGenerateAudio(true);
    QVERIFY(audio->isExpanded());
    QCOMPARE(qobject_cast<QLabel *>(audio->content()), panel);
}

void TestVideoCards::detailsWithoutARunShowNothing()
{
    VideoCardHarness h;
    auto *details = new VideoProductionDetails(*h.state, h.host);
    h.column->addWidget(details);
    h.show();
    QVERIFY(!VideoProductionDetails::hasContent(*h.state));
    // The outer section must be open here. While it is collapsed its entries are invisible to
    // details anyway, and the loop below would pass without testing anything.
    details->section()->setExpanded(true);
    for (VideoCollapsibleEntry *entry :
         details->section()->content()->findChildren<VideoCollapsibleEntry *>())
        QVERIFY2(!entry->isVisibleTo(details), qPrintable(entry->objectName()));
}

// The first result has the bare name and later ones add their zero-based index, so the eleventh
// result, index 10, ends in "-10".
void TestVideoCards::resultKeys_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::newRow("first") << 0 << u"video-creation-result"_s;
    QTest::newRow("second") << 1 << u"video-creation-result-1"_s;
    QTest::newRow("eleventh") << 10 << u"video-creation-result-10"_s;
}

void TestVideoCards::resultKeys()
{
    QFETCH(int, index);
    QFETCH(QString, key);
    VideoCardHarness h;
    // The card lives on the stack without a parent. It is declared after the harness, so it is
    // destroyed before the state it refers to.
    VideoResultCard card(
        *h.state, VideoGenerationResult{.url = u"https://cdn.test/a.mp4"_s}, index, {});
    QCOMPARE(card.objectName(), key);
    QCOMPARE(VideoResultCard::keyFor(index), key);
}

void TestVideoCards::compactResultCard()
{
    VideoCardHarness h;
    QVERIFY(h.runToResult());
    QList<VideoGenerationResult> opened;
    int players = 0;
    // The callbacks record their calls: opened collects the previewed results and players counts
    // how often a player is made. Both are captured by reference and are declared before the card
    // that may call them.
    VideoResultCard::Options options{
        .desktop = false,
        .openPreview = [&opened](const VideoGenerationResult &result) { opened.append(result); },
        .showSettings = {},
        .makePlayer =
            [&players](const VideoGenerationResult &, QWidget *parent) {
                ++players;
                return new QWidget(parent);
            }};
    const VideoGenerationResult result = h.state->results().first();
    auto *card = new VideoResultCard(*h.state, result, 0, options, h.host);
    h.column->addWidget(card);
    h.show();

    // A player factory was supplied, yet the compact card must not call it. It leaves playback to
    // the openPreview callback.
    QCOMPARE(players, 0);
    QVERIFY(!card->player());
    QVERIFY(visibleLabelTexts(card).contains(u"Video ready"_s));
    QCOMPARE(visibleButtonTexts(card).first(), u"Preview"_s);
    QVERIFY(
        !card->findChild<QPushButton *>(u"video-creation-result-regenerate"_s)->isVisibleTo(card));
    QVERIFY(!card->findChild<QPushButton *>(u"video-creation-result-show-settings"_s)
                 ->isVisibleTo(card));
    // The download button follows the optional URL, so the check holds whether or not the fake
    // service supplied one.
    QCOMPARE(card->findChild<QPushButton *>(u"video-creation-result-download"_s)->isVisibleTo(card),
             result.downloadUrl.has_value());
    QVERIFY(card->findChild<VideoProductionDetails *>()->isVisibleTo(card));
    QVERIFY(card->findChild<ContentReportButton *>()->isVisibleTo(card));

    QTest::mouseClick(card->findChild<QPushButton *>(u"video-creation-result-preview"_s),
                      Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), result);

    // The compact card is highlighted.
    const QImage shot = card->grab().toImage();
    const QColor highlight = ThemeScope::of(card).scheme.primaryContainer;
    QCOMPARE(QColor(shot.pixel(card->width() / 2, 4)).rgb(), highlight.rgb());
}

void TestVideoCards::desktopResultCard()
{
    VideoCardHarness h;
    QVERIFY(h.runToResult());
    int players = 0;
    // The factory stores the URL as the object name of the player, so the test can tell for which
    // result a player was made.
    VideoResultCard::Options options{
        .desktop = true,
        .openPreview = {},
        .showSettings = {},
        .makePlayer = [&players](const VideoGenerationResult &result, QWidget *parent) {
            ++players;
            auto *player = new QWidget(parent);
            player->setObjectName(result.url);
            return player;
        }};
    auto *card = new VideoResultCard(*h.state,
                                     VideoGenerationResult{.url = u"https://cdn.test/a.mp4"_s,
                                                           .downloadUrl = u"https://cdn.test/a"_s},
                                     0,
                                     options,
                                     h.host);
    h.column->addWidget(card);
    h.show();
    QCOMPARE(players, 1);
    // A QPointer turns null when its widget is destroyed, which is how the replacement of the
    // player is observed below.
    QPointer<QWidget> first = card->player();
    QCOMPARE(first->objectName(), u"https://cdn.test/a.mp4"_s);
    QCOMPARE(visibleButtonTexts(card), (QStringList{u"Preview"_s, u"Regenerate"_s, u"Download"_s}));

    // The same URL keeps its player; another starts a new one.
    card->setResult(VideoGenerationResult{.url = u"https://cdn.test/a.mp4"_s});
    QCOMPARE(players, 1);
    QCOMPARE(card->player(), first.data());
    QVERIFY(
        !card->findChild<QPushButton *>(u"video-creation-result-download"_s)->isVisibleTo(card));
    card->setResult(VideoGenerationResult{.url = u"https://cdn.test/b.mp4"_s});
    QCOMPARE(players, 2);
    // No event loop runs between setResult and this check, so the old player must be destroyed at
    // once. A deleteLater would still be pending here.
    QVERIFY(!first);
    QCOMPARE(card->player()->objectName(), u"https://cdn.test/b.mp4"_s);

    auto *regenerate = card->findChild<QPushButton *>(u"video-creation-result-regenerate"_s);
    QCOMPARE(regenerate->isEnabled(),
             h.state->canGenerate() && !h.state->activeGeneration().has_value());
    // The comparison above would also pass with both sides false, so this makes sure the button is
    // really enabled before the busy cases.
    QVERIFY(regenerate->isEnabled());
    h.state->setBusyForTesting(false, false, true, u"idle"_s);
    QVERIFY(!regenerate->isEnabled());
    // Ends the simulated generation, since a disabled button would ignore the click that follows.
    h.state->setBusyForTesting(false, false, false, u"ready"_s);
    h.fixture.session.service.clearRequests();
    QTest::mouseClick(regenerate, Qt::LeftButton);
    QTRY_VERIFY(h.state->generating());
    QVERIFY(!regenerate->isEnabled());
}

void TestVideoCards::downloadOpensOnlyTheDownloadUrl()
{
    VideoCardHarness h;
    QList<QUrl> opened;
    // Replaces the opener for the whole process, so the click only records its URL. The lambda
    // refers to the local list and must not outlive this function.
    setExternalLinkOpenerForTesting([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    auto *card = new VideoResultCard(
        *h.state,
        VideoGenerationResult{.url = u"https://cdn.test/a.mp4"_s,
                              .downloadUrl = u"https://cdn.test/a.mp4?download=1&name=a"_s},
        0,
        {},
        h.host);
    h.column->addWidget(card);
    h.show();
    QTest::mouseClick(card->findChild<QPushButton *>(u"video-creation-result-download"_s),
                      Qt::LeftButton);
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // an opener that refers to a destroyed list.
    setExternalLinkOpenerForTesting({});
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().host(), u"cdn.test"_s);
    // The plain video URL has no query, so this shows that the download URL was the one opened and
    // that its query survived.
    QVERIFY(opened.first().query().startsWith(u"download=1"_s));
}

void TestVideoCards::reportedResultIsHidden()
{
    VideoCardHarness h;
    h.useReportedContent();
    const VideoGenerationResult result{.url = u"https://cdn.test/a.mp4"_s,
                                       .storageKey = u"video/a.mp4"_s};
    auto *card = new VideoResultCard(*h.state, result, 0, {}, h.host);
    // A second card with a different URL shows that hiding goes by the keys of one result and does
    // not affect its neighbours.
    auto *other = new VideoResultCard(
        *h.state, VideoGenerationResult{.url = u"https://cdn.test/b.mp4"_s}, 1, {}, h.host);
    h.column->addWidget(card);
    h.column->addWidget(other);
    h.show();
    QVERIFY(!card->isHiddenAsReported());
    h.hide(videoReportTarget(result).visibilityKeys());
    // The card reacts to the hidden keys asynchronously, so the check is retried until it holds or
    // times out.
    QTRY_VERIFY(card->isHiddenAsReported());
    QVERIFY(!card->findChild<QPushButton *>(u"video-creation-result-preview"_s)->isVisible());
    QVERIFY(!other->isHiddenAsReported());
}

void TestVideoCards::screenshots()
{
    VideoCardHarness h;
    auto *keyframes = new VideoKeyframeCard(*h.state, h.host);
    auto *compact = new VideoResultCard(*h.state,
                                        VideoGenerationResult{.url = u"https://cdn.test/a.mp4"_s},
                                        0,
                                        {.desktop = false},
                                        h.host);
    auto *desktop = new VideoResultCard(
        *h.state,
        VideoGenerationResult{.url = u"https://cdn.test/b.mp4"_s,
                              .downloadUrl = u"https://cdn.test/b.mp4?download=1"_s},
        1,
        {.desktop = true,
         .makePlayer =
             [](const VideoGenerationResult &, QWidget *parent) {
                 auto *frame = new QLabel(u"player"_s, parent);
                 frame->setAlignment(Qt::AlignCenter);
                 frame->setMinimumHeight(120);
                 return frame;
             }},
        h.host);
    h.column->addWidget(keyframes);
    h.column->addWidget(compact);
    h.column->addWidget(desktop);
    // The stretch takes up spare height, so the cards are not pulled taller than their content in
    // the shots.
    h.column->addStretch(1);
    h.show(720, 2800);
    // The result cards have fixed URLs, but their production details read the state, so the run is
    // needed to fill them.
    QVERIFY(h.runToResult());
    // Makes the keyframes stale, so the shot of the keyframe card includes the warning.
    Json parameters = h.state->parameters();
    parameters["aspect_ratio"] = "16:9";
    h.state->setParameters(parameters);
    // Searches from the host to reach the details inside both result cards. Entries are opened
    // except the prompt preview, which is kept closed.
    for (auto *details : h.host->findChildren<VideoProductionDetails *>()) {
        details->section()->setExpanded(true);
        for (auto *entry : details->section()->content()->findChildren<VideoCollapsibleEntry *>())
            entry->setExpanded(entry->objectName() != u"video-creation-prompt-preview");
    }
    // Waits for the frames, so the shots do not catch images that are still loading.
    for (CachedNetworkImage *image : keyframes->findChildren<CachedNetworkImage *>())
        QTRY_COMPARE(image->state(), CachedNetworkImage::State::loaded);
    QVERIFY(h.saveShots({{u"keyframe_card"_s, keyframes},
                         {u"result_card_compact"_s, compact},
                         {u"result_card_desktop"_s, desktop}}));
}

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVideoCards)
#include "tst_video_cards.moc"
