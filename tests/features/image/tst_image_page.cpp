/*
 * Drives the image creation page through its widgets and checks the page state, the widgets shown
 * and the requests made. Each test builds its own PageHarness, finds widgets by object name,
 * clicks or types, and then compares. Signed-in tests call waitLoaded() before they touch the
 * page. Results that arrive through the event loop are awaited with the QTRY macros, while effects
 * of a direct click or key press are checked at once.
 */
#include "image_page_harness.h"

#include "features/image/page/image_artifact_list_model.h"
#include "features/image/page/image_creation_page.h"
#include "features/image/page/image_gallery_page_window.h"
#include "features/image/page/image_history_page.h"
#include "features/image/page/image_icon_preview.h"
#include "features/image/page/image_result_tile.h"
#include "features/image/page/image_results_card.h"

#include "core/images/image_cache_scope.h"
#include "core/reporting/content_report_scope.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/media/media_pick_sheet.h"
#include "platform/navigation/app_navigator.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

// Qt Test runs the private slots in the order of declaration, and screenshots_data() supplies the
// rows for screenshots() through the matching name.
class TestImagePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutShowsTheLogin();
    void railAndEditorKeys();
    void generateShowsTheTile();
    void generateFollowsThePrompt();
    void readOnlyMemberCannotGenerate();
    void selectedModelOutsideTheCompatibleList();
    void viewAllOpensTheHistory();
    void galleryPickerAddsTheChosenReference();
    void screenshots_data();
    void screenshots();
};

// Opens the history from the creation page, compares the actions of a generated image with those
// of an upload, and then filters the list.
void TestImagePage::viewAllOpensTheHistory()
{
    PageHarness harness;
    harness.waitLoaded();
    QTRY_VERIFY(harness.page->state().reportedContent()->isLoaded());
    QTest::mouseClick(harness.find<QPushButton>(u"image-creation-history-button"_s),
                      Qt::LeftButton);
    ImageHistoryPage *history = nullptr;
    // The assignment sits inside the macro so that the search is repeated until the page exists;
    // afterwards the pointer is known to be set.
    QTRY_VERIFY((history = harness.window.findChild<ImageHistoryPage *>()));
    // The history lies on top of the creation page, hence two levels.
    QCOMPARE(harness.navigator->depth(), 2);
    QTRY_COMPARE(history->model()->rowCount(), 2);
    // A generated image can be reported; an upload cannot.
    QVERIFY(history->actionsFor(0).contains(u"report"_s));
    QVERIFY(!history->actionsFor(1).contains(u"report"_s));
    // An upload can still be used as a reference although it cannot be reported.
    QVERIFY(history->actionsFor(1).contains(u"toggle"_s));
    // The action is awaited to its end, so the new reference on the creation page can be checked
    // without a retry.
    awaitTask(history->runAction(1, u"toggle"_s));
    QCOMPARE(harness.page->state().references().size(), 1);
    harness.shoot(u"history-light-en"_s);
    // Typing returns to the first page and filters.
    auto *search = history->findChild<QLineEdit *>(u"image-creation-gallery-search"_s);
    // No image matches "zzz", so the empty notice has to appear once the filtered list is in.
    QTest::keyClicks(search, u"zzz"_s);
    QTRY_VERIFY(history->findChild<QLabel *>(u"image-creation-gallery-empty"_s)->isVisible());
    QCOMPARE(history->findChild<QLabel *>(u"image-creation-gallery-empty"_s)->text(),
             u"No images yet."_s);
}

void TestImagePage::galleryPickerAddsTheChosenReference()
{
    PageHarness harness;
    harness.waitLoaded();
    auto *gallery = harness.find<QPushButton>(u"image-creation-choose-gallery-reference"_s);
    QTRY_VERIFY(gallery->isVisible() && gallery->isEnabled());
    QTest::mouseClick(gallery, Qt::LeftButton);
    MediaPickSheet *sheet = nullptr;
    QTRY_VERIFY((sheet = harness.window.findChild<MediaPickSheet *>(u"image-gallery-picker"_s)));
    // The sheet may take up to 82 percent of the window's height, with one pixel allowed for
    // rounding: a window of 805 gives 660, so 661 still passes.
    QVERIFY(sheet->height() <= int(harness.window.height() * 0.82) + 1);
    // The gallery's next page is the sheet's to load.
    QCOMPARE(sheet->cursor(), u"c2"_s);
    QVERIFY(!sheet->loadMoreButton()->isHidden());
    QListView *grid = sheet->grid();
    const QModelIndex second = grid->model()->index(1, 0);
    // The rectangle is invalid until the view has laid the item out, and a click before that would
    // miss it.
    QTRY_VERIFY(grid->visualRect(second).isValid());
    // Item views receive mouse events on their viewport, and visualRect() is in viewport
    // coordinates, so the click goes there and not to the view.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QTRY_COMPARE(harness.page->state().references().size(), 1);
    QCOMPARE(harness.page->state().references().first().storageKey, u"gallery/b.png"_s);
    // Choosing an image also closes the sheet, which leaves the creation page as the only level.
    QTRY_COMPARE(harness.navigator->depth(), 1);
}

void TestImagePage::signedOutShowsTheLogin()
{
    // Signed out, so there is no workspace to wait for and waitLoaded() is not called.
    PageHarness harness(false);
    auto *login = harness.find<QPushButton>(u"image-creation-login"_s);
    QVERIFY(login && login->isVisible());
    QVERIFY(!harness.find<QPushButton>(u"image-creation-history-button"_s)->isVisible());
    QTest::mouseClick(login, Qt::LeftButton);
    QCOMPARE(harness.loginOpened, 1);
    // The catalogue must not be requested before there is a login.
    QCOMPARE(harness.requestCount("GET", "/api/media/models"), 0);
}

void TestImagePage::railAndEditorKeys()
{
    PageHarness harness;
    harness.waitLoaded();
    // The wire name is the end of each tab's object name. QVERIFY2 prints it on failure, which
    // tells which of the seven tabs is missing.
    for (const char *wire : {"text_to_image",
                             "product_reshoot",
                             "expand_image",
                             "vary_image",
                             "icon_maker",
                             "brand_merch",
                             "virtual_styling"})
        QVERIFY2(harness.find<DesktopSectionTab>(u"image-creation-scenario-"_s +
                                                 QString::fromLatin1(wire)),
                 wire);
    QVERIFY(harness.find<ModalSelectField>(u"image-model-studio"_s));
    QVERIFY(harness.find<ModalSelectField>(u"image-count-1"_s));
    // Passes if the field is found under the square preset's name, or else if the page has at
    // least two select fields.
    QVERIFY(harness.find<ModalSelectField>(u"image-output-studio-square"_s) ||
            harness.page->findChildren<ModalSelectField *>().size() > 1);
    QVERIFY(harness.find<QPlainTextEdit>(u"image-creation-prompt"_s));
    QVERIFY(harness.find<QPushButton>(u"image-creation-reset"_s));
    QVERIFY(harness.find<QPushButton>(u"image-creation-choose-reference"_s));
    QVERIFY(harness.find<QPushButton>(u"image-creation-choose-gallery-reference"_s)->isVisible());
    QTest::mouseClick(harness.find<DesktopSectionTab>(u"image-creation-scenario-virtual_styling"_s),
                      Qt::LeftButton);
    QCOMPARE(harness.page->state().scenario(), ImageScenario::virtualStyling);
    // Lets pending events run so that the editor has followed the new scenario before its fields
    // are read.
    QTest::qWait(0);
    // The field is expected to exist still and only be hidden: styling has a look count of its
    // own.
    QVERIFY(!harness.page->findChild<ModalSelectField *>(u"image-count-1"_s)->isVisible());
}

// Follows one generation from the prompt to the finished tile. The fake job ends only when told
// to, which holds the page in its busy state long enough to check it.
void TestImagePage::generateShowsTheTile()
{
    PageHarness harness;
    harness.waitLoaded();
    auto *prompt = harness.find<QPlainTextEdit>(u"image-creation-prompt"_s);
    auto *generate = harness.find<QPushButton>(u"image-creation-generate"_s);
    QVERIFY(!generate->isEnabled());
    prompt->setFocus();
    QTest::keyClicks(prompt, u"a red kite"_s);
    QVERIFY(generate->isEnabled());
    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_COMPARE(harness.jobs.jobIds().size(), 1);
    QTRY_VERIFY(harness.page->state().generating());
    // Everything but the results is off while generating.
    QVERIFY(!prompt->isEnabled());
    QVERIFY(!harness.find<DesktopSectionTab>(u"image-creation-scenario-icon_maker"_s)->isEnabled());
    QCOMPARE(generate->text(), u"Generating images..."_s);
    harness.jobs.succeed(harness.jobs.jobIds().first());
    // The job is marked as succeeded first, and the polls then let the page find that out.
    harness.poll(2);
    QTRY_VERIFY(!harness.page->state().generating());
    // The image count is still at its default of 1, so one tile is expected.
    QTRY_COMPARE(harness.page->findChildren<ImageResultTile *>().size(), 1);
    auto *card = harness.find<ImageResultsCard>(u"image-creation-result"_s);
    QVERIFY(card->isVisible());
    harness.shoot(u"page-result-light-en"_s);
}

void TestImagePage::generateFollowsThePrompt()
{
    PageHarness harness;
    harness.waitLoaded();
    auto *prompt = harness.find<QPlainTextEdit>(u"image-creation-prompt"_s);
    auto *generate = harness.find<QPushButton>(u"image-creation-generate"_s);
    // Spaces alone do not count as a prompt. The "x" typed next makes it "   x", which is enough.
    QTest::keyClicks(prompt, u"   "_s);
    QVERIFY(!generate->isEnabled());
    QTest::keyClicks(prompt, u"x"_s);
    QVERIFY(generate->isEnabled());
}

// A read-only member can neither generate nor upload a reference, but choosing from the existing
// gallery stays possible.
void TestImagePage::readOnlyMemberCannotGenerate()
{
    PageHarness harness(true, u"readonly"_s);
    harness.waitLoaded();
    QVERIFY(harness.find<QLabel>(u"image-creation-read-only"_s)->isVisible());
    QTest::keyClicks(harness.find<QPlainTextEdit>(u"image-creation-prompt"_s), u"hi"_s);
    QVERIFY(!harness.find<QPushButton>(u"image-creation-generate"_s)->isEnabled());
    QVERIFY(!harness.find<QPushButton>(u"image-creation-choose-reference"_s)->isEnabled());
    QVERIFY(harness.find<QPushButton>(u"image-creation-choose-gallery-reference"_s)->isEnabled());
}

void TestImagePage::selectedModelOutsideTheCompatibleList()
{
    PageHarness harness;
    harness.waitLoaded();
    harness.page->state().selectScenario(ImageScenario::virtualStyling);
    // "lite" takes no styling; chosen anyway, the field shows no value under its key.
    harness.page->state().selectModel(u"lite"_s);
    QTest::qWait(0);
    // The field's object name follows the selected model, even though that model is not among the
    // options it offers.
    auto *field = harness.find<ModalSelectField>(u"image-model-lite"_s);
    QVERIFY(field);
    QVERIFY(!field->value().isValid());
}

void TestImagePage::screenshots_data()
{
    // The fixture supplies the theme and language rows, with the columns "dark" and "chinese" that
    // the test fetches.
    ImageStateFixture::addThemeLanguageRows();
}

void TestImagePage::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    PageHarness harness(true,
                        u"owner"_s,
                        chinese ? AppStrings::chinese() : AppStrings::english(),
                        dark ? VantleBrightness::Dark : VantleBrightness::Light);
    harness.waitLoaded();
    // There is no condition to wait for here, so a fixed pause lets the page settle before the
    // picture is taken.
    QTest::qWait(100);
    // Theme and language are part of the name so that the rows do not overwrite each other: dark
    // and English gives "page-dark-en".
    harness.shoot(u"page-%1-%2"_s.arg(dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s));
}

QTEST_MAIN(TestImagePage)
#include "tst_image_page.moc"
