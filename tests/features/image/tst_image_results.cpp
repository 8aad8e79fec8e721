/*
 * Drives the image creation page through a PageHarness and checks the result tiles, their buttons
 * and the batch item cards it shows. Two helpers do the common part in a fixed order: wait for the
 * page to load, click generate, wait for the single job, give it an answer, poll, and wait until
 * the page stops generating. Each case builds its own harness, so jobs and results don't carry
 * over. Widgets are found by object name, and batch widgets by a name ending in the item's id, so
 * those names are part of what is tested.
 */
#include "image_page_harness.h"

#include "features/image/page/image_option_grid.h"
#include "features/image/page/image_result_tile.h"
#include "features/image/page/image_results_card.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// Generates from a prompt and settles the job with answer.
void generateWith(PageHarness &harness, const Json &answer)
{
    harness.waitLoaded();
    auto *prompt = harness.find<QPlainTextEdit>(u"image-creation-prompt"_s);
    prompt->setFocus();
    QTest::keyClicks(prompt, u"a red kite"_s);
    QTest::mouseClick(harness.find<QPushButton>(u"image-creation-generate"_s), Qt::LeftButton);
    // The job appears some time after the click, hence the wait. Exactly one is expected, which is
    // what lets first() below pick the right id.
    QTRY_COMPARE(harness.jobs.jobIds().size(), 1);
    // The answer must be in place before polling, since polling is what lets the page pick it up.
    harness.jobs.setAnswer(harness.jobs.jobIds().first(), answer);
    harness.poll(2);
    QTRY_VERIFY(!harness.page->state().generating());
}

UploadedReferenceImage reference(const QString &key)
{
    return UploadedReferenceImage{.storageKey = key, .mimeType = u"image/png"_s, .name = key};
}

// A one-look styling run on the page; the look's job is settled with answer.
void runStylingLook(PageHarness &harness, const Json &answer)
{
    harness.waitLoaded();
    ImageCreationPageState &state = harness.page->state();
    // The scenario and references are set before the settings are read. The settings are then
    // copied, changed and written back as a whole, so an earlier copy could undo what those two
    // calls changed.
    state.selectScenario(ImageScenario::virtualStyling);
    state.setReferences({reference(u"bags/tote.png"_s)});
    ImageScenarioSettings settings = state.settings();
    // One look makes one job, which the wait for a single job id below depends on.
    settings.stylingLookCount = 1;
    settings.stylingModelSource = u"reference"_s;
    settings.stylingModelReference = reference(u"people/ana.png"_s);
    settings.stylingModelAssessment = u"supported_adult"_s;
    settings.stylingScenes = {u"city_street"_s};
    state.setSettings(settings);
    QTest::mouseClick(harness.find<QPushButton>(u"image-creation-generate"_s), Qt::LeftButton);
    QTRY_COMPARE(harness.jobs.jobIds().size(), 1);
    harness.jobs.setAnswer(harness.jobs.jobIds().first(), answer);
    harness.poll(2);
    QTRY_VERIFY(!state.generating());
}

// Keeps the order of the buttons, so a comparison checks which ones exist and where. The tests
// that click buttons().first() count on the report button being first.
QStringList tooltipsOf(const ImageResultTile *tile)
{
    QStringList tips;
    for (const QToolButton *button : tile->buttons())
        tips.append(button->toolTip());
    return tips;
}

} // namespace

class TestImageResults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridColumns_data();
    void gridColumns();
    void inlineResultIsReportedByItsUrl();
    void storedResultOutsideTheIconMakerHasNoExport();
    void stylingLookLosesItsButtonsWithItsOnlyResult();
    void failedStylingLookOffersRetry();
};

// The two widths lie on either side of the break: 719 pixels still gives two columns, 720 gives
// three.
void TestImageResults::gridColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("719") << 719 << 2;
    QTest::newRow("720") << 720 << 3;
}

void TestImageResults::gridColumns()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    PageHarness harness;
    // Three results tell the layouts apart: with two columns the third tile wraps to a second row,
    // with three columns all share the first.
    Json data = Json::array();
    for (int n = 1; n <= 3; ++n)
        data.push_back({{"url", "https://cdn.test/r" + std::to_string(n) + ".png"},
                        {"storageKey", "gen/r" + std::to_string(n)}});
    generateWith(harness, {{"status", "succeeded"}, {"data", data}});
    QWidget *grid = nullptr;
    // The assignment sits inside the retried condition, so the search is repeated until the grid
    // exists.
    QTRY_VERIFY((grid = harness.page->findChild<QWidget *>(u"image-creation-result-grid"_s)));
    QTRY_COMPARE(grid->findChildren<ImageResultTile *>().size(), 3);
    // Sizes the grid itself and not the window, so that the exact width under test reaches it.
    grid->resize(width, grid->heightForWidth(width));
    // findChildren goes by the object tree and not by position, so the tiles are sorted by row and
    // then by x to make the first two neighbours. For their gap, right() is the last pixel inside
    // a tile: one at x 0 and 200 wide ends at 199, and a neighbour at 210 gives 210 - 199 - 1 =
    // 10.
    QList<ImageResultTile *> tiles = grid->findChildren<ImageResultTile *>();
    std::sort(tiles.begin(), tiles.end(), [](const QWidget *a, const QWidget *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    int onFirstRow = 0;
    for (const ImageResultTile *tile : tiles)
        onFirstRow += tile->y() == tiles.first()->y() ? 1 : 0;
    QCOMPARE(onFirstRow, columns);
    // 10 px between neighbours; tiles 0.82 as wide as high.
    QCOMPARE(tiles.at(1)->x() - tiles.at(0)->geometry().right() - 1, 10);
    // Sizes are whole pixels, so the ratio can miss 0.82 slightly; the tolerance takes up that
    // rounding.
    QVERIFY(qAbs(qreal(tiles.first()->width()) / tiles.first()->height() - 0.82) < 0.01);
}

void TestImageResults::inlineResultIsReportedByItsUrl()
{
    PageHarness harness;
    QList<ContentReportTarget> reported;
    // Replaces both report dialogs, so nothing waits for a user. The second callback records the
    // target it is given, and a result without a storage key is expected to arrive there.
    harness.page->state().setImageReportDialogs(
        [](QString) -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; },
        [&reported](ContentReportTarget target) -> QCoro::Task<bool> {
            reported.append(target);
            co_return false;
        });
    const std::string inlineUrl = "data:image/png;base64,iVBORw0KGgo=";
    generateWith(harness, {{"status", "succeeded"}, {"data", Json::array({{{"url", inlineUrl}}})}});
    ImageResultTile *tile = nullptr;
    QTRY_VERIFY((tile = harness.page->findChild<ImageResultTile *>()));
    // No storage key: no icon export, but it can be saved.
    QCOMPARE(tooltipsOf(tile),
             (QStringList{u"Report this image"_s, u"Preview"_s, u"Save image"_s}));
    QTest::mouseClick(tile->buttons().first(), Qt::LeftButton);
    QTRY_COMPARE(reported.size(), 1);
    // With no storage key to name the image, the report has to carry the data URL itself in its
    // content.
    QVERIFY(reported.first().storageKeys.isEmpty());
    QVERIFY(QString::fromStdString(reported.first().content.dump())
                .contains(QString::fromStdString(inlineUrl)));
}

void TestImageResults::storedResultOutsideTheIconMakerHasNoExport()
{
    // No scenario is chosen, so the page keeps its initial one. The storage key alone must not
    // bring up an icon export button.
    PageHarness harness;
    generateWith(
        harness,
        {{"status", "succeeded"},
         {"data", Json::array({{{"url", "https://cdn.test/r.png"}, {"storageKey", "gen/r"}}})}});
    ImageResultTile *tile = nullptr;
    QTRY_VERIFY((tile = harness.page->findChild<ImageResultTile *>()));
    QCOMPARE(tooltipsOf(tile),
             (QStringList{u"Report this image"_s, u"Preview"_s, u"Save image"_s}));
    auto *card = harness.find<QWidget>(u"image-creation-result"_s);
    // Takes the first label found in the card, so the title has to come before other labels.
    QCOMPARE(card->findChild<QLabel *>()->text(), u"Generated images"_s);
}

void TestImageResults::stylingLookLosesItsButtonsWithItsOnlyResult()
{
    PageHarness harness;
    // The first callback answers true, standing for a report that went through; that is what makes
    // the tile disappear after the click below.
    harness.page->state().setImageReportDialogs(
        [](QString) -> QCoro::Task<std::optional<bool>> { co_return true; },
        [](ContentReportTarget) -> QCoro::Task<bool> { co_return false; });
    runStylingLook(
        harness,
        {{"status", "succeeded"},
         {"data",
          Json::array({{{"url", "https://cdn.test/look.png"}, {"storageKey", "gen/look"}}})}});
    // One look gives one batch item, and its id completes the object names of the card's buttons
    // and status label.
    const QString id = harness.page->state().batchItems().constFirst().id;
    QTRY_VERIFY(harness.find<QPushButton>(u"image-creation-variant-"_s + id));
    QVERIFY(harness.find<QPushButton>(u"image-creation-refine-"_s + id));
    QVERIFY(!harness.find<QPushButton>(u"image-creation-retry-"_s + id));
    QCOMPARE(harness.find<QLabel>(u"image-creation-batch-status-"_s + id)->text(), u"Completed"_s);
    ImageResultTile *tile = nullptr;
    QTRY_VERIFY((tile = harness.page->findChild<ImageResultTile *>()));
    QTest::mouseClick(tile->buttons().first(), Qt::LeftButton);
    QTRY_VERIFY(harness.page->findChildren<ImageResultTile *>().isEmpty());
    // The card is updated after the click returns, so the check waits. Variant and refine both
    // work from a result, and the only one is gone.
    QTRY_VERIFY(!harness.find<QPushButton>(u"image-creation-variant-"_s + id));
    QVERIFY(!harness.find<QPushButton>(u"image-creation-refine-"_s + id));
    // The item card itself stays, with its state.
    QVERIFY(harness.find<QLabel>(u"image-creation-batch-status-"_s + id));
}

void TestImageResults::failedStylingLookOffersRetry()
{
    PageHarness harness;
    runStylingLook(harness, {{"status", "failed"}, {"error", "Model busy"}});
    // The item is still listed after its job failed, and its id leads to the retry button. A
    // failed look offers retry where a completed one offers variant.
    const QString id = harness.page->state().batchItems().constFirst().id;
    QPushButton *retry = nullptr;
    QTRY_VERIFY((retry = harness.find<QPushButton>(u"image-creation-retry-"_s + id)));
    QCOMPARE(retry->text(), u"Retry failed item"_s);
    QVERIFY(retry->isEnabled());
    QVERIFY(!harness.find<QPushButton>(u"image-creation-variant-"_s + id));
    QCOMPARE(harness.find<QLabel>(u"image-creation-batch-status-"_s + id)->text(), u"Failed"_s);
}

// Real widgets, key presses and mouse clicks need a QApplication, which this main function
// creates.
QTEST_MAIN(TestImageResults)
#include "tst_image_results.moc"
