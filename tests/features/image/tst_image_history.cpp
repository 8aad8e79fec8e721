/*
 * Drives the image history page of the studio through its real widgets against a fake service, and
 * checks the tile geometry behind it as plain static functions. Most tests build a gallery as
 * JSON, let a harness open the history with it, then act by mouse, keyboard, accessibility or page
 * state and compare the view, the pagination bar and the state. Because requests and layout finish
 * on the event loop, a result that arrives late is polled with the QTRY macros before anything
 * depending on it is read. The geometry tests need no page, and the last tests save pictures.
 */
#include "image_page_harness.h"

#include "features/image/page/image_gallery_page_window.h"
#include "features/image/page/image_gallery_tile_delegate.h"
#include "features/image/page/image_gallery_view.h"
#include "features/image/page/image_history_page.h"

#include "platform/controls/choice_chip.h"
#include "platform/controls/history_pagination_bar.h"
#include "platform/controls/pull_to_refresh.h"

#include "support/button_drive.h"
#include "support/dev_service/image.h"
#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

using Layout = ImageGalleryTileDelegate::Layout;

// The index runs through key, name and URL, so entry 4 is g/4.png, photo-4.png and so on, and a
// test can tell which image sits in a row.
Json entry(int i,
           const QString &source = u"generated"_s,
           bool canDelete = true,
           const QString &modelLabel = {})
{
    Json item{{"storage_key", u"g/%1.png"_s.arg(i).toStdString()},
              {"name", u"photo-%1.png"_s.arg(i).toStdString()},
              {"mime_type", "image/png"},
              {"url", u"https://cdn.test/%1.png"_s.arg(i).toStdString()},
              {"source_type", source},
              {"can_delete", canDelete}};
    // Without a label the key is left out altogether, not sent as an empty string, which is the
    // case where the caption falls back to the name.
    if (!modelLabel.isEmpty())
        item["model_label"] = modelLabel.toStdString();
    return item;
}

// Entries are numbered from 0, so a gallery of 7 ends with g/6.png. A cursor in next sets hasMore
// and nextCursor together; without one they are false and null, so the reply never contradicts
// itself.
Json galleryOf(int count, std::optional<QString> next = std::nullopt)
{
    Json items = Json::array();
    for (int i = 0; i < count; ++i)
        items.push_back(entry(i));
    return Json{{"data", items},
                {"hasMore", next.has_value()},
                {"nextCursor", next ? Json(next->toStdString()) : Json(nullptr)}};
}

// The studio page with its history opened through "View all".
struct HistoryHarness : PageHarness
{
    // The gallery needs at least one entry, because the wait below reads the storage key of
    // data[0]. On return the history is open, the test's gallery is in the state and the content
    // reports have finished loading.
    explicit HistoryHarness(const Json &gallery,
                            const QString &role = u"owner"_s,
                            const AppStrings &texts = AppStrings::english(),
                            VantleBrightness brightness = VantleBrightness::Light)
        : PageHarness(true, role, texts, brightness)
    {
        // The page's first load has to finish before the route is replaced, so that the test's
        // gallery arrives with the refresh that opening the history starts.
        waitLoaded();
        // Opening the history reloads the gallery's first page.
        session.service.route("GET", "/api/media/artifacts", FakeResponse::json(gallery));
        QTRY_VERIFY(page->state().reportedContent()->isLoaded());
        QTest::mouseClick(find<QPushButton>(u"image-creation-history-button"_s), Qt::LeftButton);
        // The assignment sits inside the polled condition, so the lookup is repeated until the
        // page exists and the pointer that was found is kept.
        QTRY_VERIFY((history = window.findChild<ImageHistoryPage *>()));
        QTRY_VERIFY(!page->state().reportedContent()->isLoading());
        settleRequests();
        // The refresh that opening started has landed once the test's gallery is in.
        QTRY_COMPARE(page->state().artifacts().size(), qsizetype(gallery["data"].size()));
        // The size alone could match the gallery loaded before, so the first key is compared as
        // well.
        QTRY_COMPARE(page->state().artifacts().constFirst().storageKey,
                     QString::fromStdString(gallery["data"][0]["storage_key"].get<std::string>()));
        QTRY_VERIFY(!page->state().reportedContent()->isLoading());
        // Lets events that are already queued, such as pending layout work, run before the test
        // body starts.
        QTest::qWait(0);
    }

    ImageGalleryView *view() const { return history->list(); }
    // This and the next two accessors search the widget tree anew on every call and give null when
    // nothing matches, so they hold no pointer that could go stale.
    HistoryPaginationBar *bar() const { return history->findChild<HistoryPaginationBar *>(); }
    QLabel *empty() const
    {
        return history->findChild<QLabel *>(u"image-creation-gallery-empty"_s);
    }
    ChoiceChip *chip(const QString &name) const { return history->findChild<ChoiceChip *>(name); }
    // The button is an index into the rectangles of that row, counted from 0, and must exist. The
    // buttons are painted by the delegate, not widgets, so the click goes to the viewport at the
    // centre of the rectangle. Tests that change the layout wait for the new button count first.
    void clickButton(int row, int button)
    {
        const QRect rect = view()->buttonRects(row).at(button);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Set by the constructor and owned by the window's widget tree, not by the harness.
    ImageHistoryPage *history = nullptr;
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the test of the same name, which then runs once for each row.
class TestImageHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutGeometry_data();
    void layoutGeometry();
    void inlineFit_data();
    void inlineFit();
    void narrowListTileShowsMoreActions();
    void moreActionsSheetRunsTheActionAfterClosing();
    void sheetActionSkipsATileNoLongerShown();
    void inlineButtonsRunTheirActions();
    void readOnlyMemberHasNoDeleteOrTemplate();
    void captionIsTheModelLabelElseTheName();
    void sevenEntriesPageThroughTheBar();
    void typingAndSourceReturnToPageOneLayoutKeepsIt();
    void searchMatchingNothingShowsNoBar();
    void reloadingHiddenListShowsNoImages();
    void pullToRefreshReloadsTheGallery();
    void choicesSideBySideFrom620_data();
    void choicesSideBySideFrom620();
    void accessibleActionsDoWhatClicksDo();
    void seededGalleryOfTheDevelopmentService();
    void screenshots_data();
    void screenshots();
};

// The pairs at 719 and 720 pin the width at which columns are added: from 2 to 3 when comfortable
// and from 3 to 5 when compact. The ratio is tile width over height; a list row has a fixed
// height, so its 0.0 is not read.
void TestImageHistory::layoutGeometry_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("comfortable 719") << Layout::comfortable << 719 << 2 << 0.76;
    QTest::newRow("comfortable 720") << Layout::comfortable << 720 << 3 << 0.76;
    QTest::newRow("compact 719") << Layout::compact << 719 << 3 << 0.82;
    QTest::newRow("compact 720") << Layout::compact << 720 << 5 << 0.82;
    QTest::newRow("list 900") << Layout::list << 900 << 1 << 0.0;
}

void TestImageHistory::layoutGeometry()
{
    QFETCH(Layout, layout);
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(qreal, ratio);
    QCOMPARE(ImageGalleryTileDelegate::columns(layout, width), columns);
    // Cells lie edge to edge, and tileRect cuts the gap out of them; the loop rebuilds one row
    // that way from x = 0.
    const QSize cell = ImageGalleryTileDelegate::cellSize(layout, width);
    // Every tile of a row fits, with 8 px between neighbours and none after the last.
    QRect last;
    for (int column = 0; column < columns; ++column) {
        const QRect tile = ImageGalleryTileDelegate::tileRect(
            layout, QRect(QPoint(column * cell.width(), 0), cell), width);
        // QRect::right() is left + width - 1, hence the extra 1. If one tile ends at pixel 99 and
        // the next starts at 108, the gap is 108 - 99 - 1 = 8.
        if (column > 0)
            QCOMPARE(tile.left() - last.right() - 1, ImageGalleryTileDelegate::kGap);
        last = tile;
    }
    QVERIFY(last.right() < width);
    // Dividing the width into whole pixels may leave a rest, but it has to stay smaller than the
    // number of columns, otherwise each tile could have been a pixel wider.
    QVERIFY(width - 1 - last.right() < columns);
    if (layout == Layout::list) {
        QCOMPARE(last.height(), 112);
        // Three rows have two gaps between them: 336 + 16 = 352, with no gap after the last row.
        QCOMPARE(ImageGalleryTileDelegate::contentHeight(layout, width, 3), 3 * 112 + 2 * 8);
    } else {
        // Width and height are whole pixels, so the ratio can only be met within a tolerance.
        QVERIFY(qAbs(qreal(last.width()) / last.height() - ratio) < 0.01);
        // One tile more than a row holds forces a second row, which gives two tile heights and one
        // gap.
        QCOMPARE(ImageGalleryTileDelegate::contentHeight(layout, width, columns + 1),
                 2 * last.height() + 8);
    }
}

void TestImageHistory::inlineFit_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("actions");
    QTest::addColumn<bool>("inlined");
    // 300 - 196 leaves 104 px: two buttons, not three.
    QTest::newRow("list 300, three") << Layout::list << 300 << 3 << false;
    QTest::newRow("list 300, two") << Layout::list << 300 << 2 << true;
    // 340 - 196 leaves 144 px, exactly three buttons of 48.
    QTest::newRow("list 340, three") << Layout::list << 340 << 3 << true;
    QTest::newRow("grid 239, five") << Layout::comfortable << 239 << 5 << false;
    // Five buttons of 48 px need 240, so this tile just fits them and the one of 239 above does
    // not.
    QTest::newRow("grid 240, five") << Layout::comfortable << 240 << 5 << true;
    // Room is no argument here: even a single action at 600 px goes behind the more button.
    QTest::newRow("compact, always more") << Layout::compact << 600 << 1 << false;
}

void TestImageHistory::inlineFit()
{
    QFETCH(Layout, layout);
    QFETCH(int, tileWidth);
    QFETCH(int, actions);
    QFETCH(bool, inlined);
    QCOMPARE(ImageGalleryTileDelegate::fitsInline(layout, tileWidth, actions), inlined);
    const ImageGalleryTileDelegate::Parts parts =
        ImageGalleryTileDelegate::partsOf(layout, QRect(0, 0, tileWidth, 112), actions);
    // It is all or nothing: either every action gets its own button or none does and the more
    // button stands in for them.
    QCOMPARE(parts.buttons.size(), inlined ? actions : 0);
    QCOMPARE(parts.more.isEmpty(), inlined);
    for (const QRect &button : parts.buttons) {
        QCOMPARE(button.size(), QSize(48, 48));
        // In the list the buttons must stay clear of the image; in the grid layouts they may lie
        // over it.
        QVERIFY(!button.intersects(parts.image) || layout != Layout::list);
    }
}

void TestImageHistory::narrowListTileShowsMoreActions()
{
    HistoryHarness h(galleryOf(2));
    h.page->state().setGalleryLayout(u"list"_s);
    // Three actions on a generated image: toggle, report, delete.
    QCOMPARE(h.view()->tileAt(0).actions, (QStringList{u"toggle"_s, u"report"_s, u"delete"_s}));
    h.view()->setFixedWidth(300);
    // The view decides from its viewport width. At 300 three actions do not fit and collapse into
    // one button, while at 600 there are 404 px left for the 144 they need.
    QTRY_COMPARE(h.view()->viewport()->width(), 300);
    QCOMPARE(h.view()->buttonKeys(0), QStringList{u"image-creation-artifact-actions-g/0.png"_s});
    QCOMPARE(h.view()->buttonNames(0), QStringList{u"More actions"_s});
    h.view()->setFixedWidth(600);
    QTRY_COMPARE(h.view()->buttonRects(0).size(), 3);
    QCOMPARE(h.view()->buttonNames(0),
             (QStringList{u"Use as reference"_s, u"Report this image"_s, u"Delete image"_s}));
}

void TestImageHistory::moreActionsSheetRunsTheActionAfterClosing()
{
    HistoryHarness h(galleryOf(2));
    QTest::mouseClick(h.chip(u"image-creation-gallery-layout-compact"_s), Qt::LeftButton);
    QCOMPARE(h.page->state().galleryLayout(), u"compact"_s);
    QCOMPARE(h.view()->buttonKeys(1), QStringList{u"image-creation-artifact-actions-g/1.png"_s});
    h.clickButton(1, 0);
    QWidget *sheet = nullptr;
    // The sheet has the same object name as the key of the button that opens it, so it can be
    // found by the storage key of its image.
    QTRY_VERIFY(
        (sheet = h.window.findChild<QWidget *>(u"image-creation-artifact-actions-g/1.png"_s)));
    QStringList entries;
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        entries.append(button->text());
    // The sheet puts Preview ahead of the tile's own three actions. The close button is not among
    // these entries and is looked up separately by its name.
    QCOMPARE(entries,
             (QStringList{
                 u"Preview"_s, u"Use as reference"_s, u"Report this image"_s, u"Delete image"_s}));
    QCOMPARE(sheet->findChild<QAbstractButton *>(u"image-creation-actions-close"_s)->toolTip(),
             u"Close"_s);
    QTest::mouseClick(sheet->findChild<QPushButton *>(u"image-creation-action-toggle"_s),
                      Qt::LeftButton);
    // Choosing an entry closes the sheet as well as running the action, and both finish later on
    // the event loop, so each is polled.
    QTRY_COMPARE(h.page->state().references().size(), 1);
    QCOMPARE(h.page->state().references().first().storageKey, u"g/1.png"_s);
    QTRY_VERIFY(!h.window.findChild<QWidget *>(u"image-creation-artifact-actions-g/1.png"_s));
    QVERIFY(h.view()->tileAt(1).selected);
}

// The sheet is opened for row 0, then another image moves into that row. This catches an action
// that remembers the row instead of the image.
void TestImageHistory::sheetActionSkipsATileNoLongerShown()
{
    HistoryHarness h(galleryOf(2));
    h.page->state().setGalleryLayout(u"compact"_s);
    QTRY_COMPARE(h.view()->buttonRects(0).size(), 1);
    h.clickButton(0, 0);
    QWidget *sheet = nullptr;
    QTRY_VERIFY(
        (sheet = h.window.findChild<QWidget *>(u"image-creation-artifact-actions-g/0.png"_s)));
    // While the sheet is open the gallery reloads without that image.
    Json without = galleryOf(3);
    // Dropping g/0.png from three entries leaves g/1.png and g/2.png, so row 0 is still filled,
    // but by a different image.
    without["data"].erase(0);
    h.session.service.route("GET", "/api/media/artifacts", FakeResponse::json(without));
    awaitTask(h.page->state().refreshGallery());
    QCOMPARE(h.history->model()->artifact(0).storageKey, u"g/1.png"_s);
    QTest::mouseClick(sheet->findChild<QPushButton *>(u"image-creation-action-toggle"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(!h.window.findChild<QWidget *>(u"image-creation-artifact-actions-g/0.png"_s));
    // That nothing happens cannot be polled for, so a late action gets 50 ms to show itself before
    // the references are checked.
    QTest::qWait(50);
    // Neither the image that went nor the one now in its place became a reference.
    QVERIFY(h.page->state().references().isEmpty());
}

void TestImageHistory::inlineButtonsRunTheirActions()
{
    Json gallery = galleryOf(2);
    // Only the second image gets a template, so row 0 keeps its three plain buttons while row 1
    // gains the template button.
    gallery["data"][1]["template_status"] = "ready";
    gallery["data"][1]["generation_template"] = {
        {"prompt", "a kite"}, {"model", "studio"}, {"scenario", "text_to_image"}};
    HistoryHarness h(gallery);
    QTRY_COMPARE(h.view()->buttonRects(0).size(), 3);
    const QStringList keys = h.view()->buttonKeys(1);
    QVERIFY2(keys.contains(u"image-creation-template-g/1.png"_s), qPrintable(keys.join(u',')));
    // The reference toggle, by its painted button.
    h.clickButton(0, 0);
    QTRY_COMPARE(h.page->state().references().size(), 1);
    // The same button now offers the reverse action, so the second click on it takes the reference
    // away again.
    QCOMPARE(h.view()->buttonNames(0).first(), u"Remove reference"_s);
    h.clickButton(0, 0);
    QTRY_VERIFY(h.page->state().references().isEmpty());
    // A click on the image opens the preview over the history.
    QTest::mouseClick(
        h.view()->viewport(), Qt::LeftButton, {}, h.view()->partsAt(0).image.center());
    QTRY_COMPARE(h.navigator->depth(), 3);
}

void TestImageHistory::readOnlyMemberHasNoDeleteOrTemplate()
{
    // The entry itself says can_delete is true, so it is the role that takes the delete action
    // away.
    Json gallery = galleryOf(1);
    gallery["data"][0]["template_status"] = "ready";
    gallery["data"][0]["generation_template"] = {{"prompt", "a kite"}, {"model", "studio"}};
    HistoryHarness h(gallery, u"readonly"_s);
    QTRY_COMPARE(h.view()->model()->rowCount(), 1);
    QCOMPARE(h.view()->tileAt(0).actions, (QStringList{u"toggle"_s, u"report"_s}));
}

void TestImageHistory::captionIsTheModelLabelElseTheName()
{
    Json gallery = galleryOf(2);
    gallery["data"][0]["model_label"] = "Studio XL";
    HistoryHarness h(gallery);
    QTRY_COMPARE(h.view()->model()->rowCount(), 2);
    QCOMPARE(h.view()->rowName(0), u"Studio XL"_s);
    QCOMPARE(h.view()->rowName(1), u"photo-1.png"_s);
}

// A page holds six images, so seven entries make one full page and a second page with a single
// image.
void TestImageHistory::sevenEntriesPageThroughTheBar()
{
    HistoryHarness h(galleryOf(7));
    QTRY_COMPARE(h.view()->model()->rowCount(), 6);
    QVERIFY(h.bar()->isVisible());
    QCOMPARE(h.bar()->page(), 1);
    QVERIFY(!h.bar()->backButton()->isEnabled());
    QVERIFY(h.bar()->forwardButton()->isEnabled());
    QCOMPARE(h.bar()->forwardButton()->objectName(), u"image-creation-history-next"_s);
    QTest::mouseClick(h.bar()->forwardButton(), Qt::LeftButton);
    QTRY_COMPARE(h.view()->model()->rowCount(), 1);
    QCOMPARE(h.bar()->page(), 2);
    QVERIFY(!h.bar()->forwardButton()->isEnabled());
    QVERIFY(h.bar()->backButton()->isEnabled());
    // Rows of the model count from the start of the page shown, so row 0 on page 2 is the seventh
    // entry, g/6.png.
    QCOMPARE(h.history->model()->artifact(0).storageKey, u"g/6.png"_s);
    QTest::mouseClick(h.bar()->backButton(), Qt::LeftButton);
    QTRY_COMPARE(h.view()->model()->rowCount(), 6);
}

void TestImageHistory::typingAndSourceReturnToPageOneLayoutKeepsIt()
{
    // Thirteen entries fill pages of 6, 6 and 1, so there is a page 2 to lose.
    HistoryHarness h(galleryOf(13));
    QTest::mouseClick(h.bar()->forwardButton(), Qt::LeftButton);
    QTRY_COMPARE(h.page->state().historyPage(), 1);
    QTest::mouseClick(h.chip(u"image-creation-gallery-layout-list"_s), Qt::LeftButton);
    QCOMPARE(h.page->state().galleryLayout(), u"list"_s);
    // The state counts pages from 0 and the bar from 1, so state page 1 and bar page 2 are the
    // same page.
    QCOMPARE(h.page->state().historyPage(), 1);
    QCOMPARE(h.bar()->page(), 2);
    QTest::keyClicks(h.history->findChild<QLineEdit *>(u"image-creation-gallery-search"_s),
                     u"photo-1"_s);
    QCOMPARE(h.page->state().historyPage(), 0);
    // photo-1, photo-10, photo-11, photo-12.
    QTRY_COMPARE(h.view()->model()->rowCount(), 4);
    // Four matches fit on one page, so there is nothing to page through.
    QVERIFY(!h.bar()->isVisible());
    // With the search cleared all thirteen entries count again, and the bar can move to page 2 for
    // the next check.
    h.history->findChild<QLineEdit *>(u"image-creation-gallery-search"_s)->clear();
    QTest::mouseClick(h.bar()->forwardButton(), Qt::LeftButton);
    QTRY_COMPARE(h.page->state().historyPage(), 1);
    // Every entry is of the generated source, so filtering by uploaded leaves nothing and shows
    // the empty text, besides resetting the page.
    QTest::mouseClick(h.chip(u"image-creation-gallery-source-uploaded"_s), Qt::LeftButton);
    QCOMPARE(h.page->state().historyPage(), 0);
    QVERIFY(h.empty()->isVisible());
}

void TestImageHistory::searchMatchingNothingShowsNoBar()
{
    // The service claims to have more images, yet a search without matches still has to hide the
    // bar.
    HistoryHarness h(galleryOf(7, u"more"_s));
    QTRY_VERIFY(h.bar()->isVisible());
    QTest::keyClicks(h.history->findChild<QLineEdit *>(u"image-creation-gallery-search"_s),
                     u"no such image"_s);
    QTRY_VERIFY(h.empty()->isVisible());
    QCOMPARE(h.empty()->text(), u"No images yet."_s);
    QVERIFY(!h.bar()->isVisible());
    QVERIFY(!h.view()->isVisible());
}

void TestImageHistory::reloadingHiddenListShowsNoImages()
{
    HistoryHarness h(galleryOf(3));
    QTRY_COMPARE(h.view()->model()->rowCount(), 3);
    // The delay keeps the list of reported images loading for 300 ms, long enough to see what the
    // page shows meanwhile. The reported key names the middle image of the three.
    h.session.service.route(
        "GET",
        "/api/content-reports",
        FakeResponse::json({{"keys", Json::array({"media:g/1.png"})}}).withDelay(300));
    auto *pull = h.history->findChild<PullToRefresh *>();
    QVERIFY(pull->refresh());
    QTRY_VERIFY(h.page->state().reportedContent()->isLoading());
    // Until it is known which images were reported, none may be shown, so the page falls back to
    // the empty text even though the gallery has entries.
    QVERIFY(h.empty()->isVisible());
    QVERIFY(!h.view()->isVisible());
    QTRY_VERIFY(!h.page->state().reportedContent()->isLoading());
    QTRY_COMPARE(h.view()->model()->rowCount(), 2);
    QVERIFY(!h.empty()->isVisible());
    // With g/1.png hidden, g/2.png moves up into row 1.
    QCOMPARE(h.history->model()->artifact(1).storageKey, u"g/2.png"_s);
}

void TestImageHistory::pullToRefreshReloadsTheGallery()
{
    HistoryHarness h(galleryOf(2));
    QTRY_COMPARE(h.view()->model()->rowCount(), 2);
    // Opening the history has already made requests of its own, so the test counts from here and
    // expects exactly one more.
    const qsizetype before = h.requestCount("GET", "/api/media/artifacts");
    h.session.service.route("GET", "/api/media/artifacts", FakeResponse::json(galleryOf(5)));
    QVERIFY(h.history->findChild<PullToRefresh *>()->refresh());
    QTRY_COMPARE(h.view()->model()->rowCount(), 5);
    QCOMPARE(h.requestCount("GET", "/api/media/artifacts"), before + 1);
}

void TestImageHistory::choicesSideBySideFrom620_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("619") << 619 << false;
    QTest::newRow("620") << 620 << true;
}

void TestImageHistory::choicesSideBySideFrom620()
{
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    HistoryHarness h(galleryOf(2));
    // The card's own width decides the arrangement, so it is fixed directly instead of resizing
    // the window.
    h.history->card()->setFixedWidth(width);
    QTRY_COMPARE(h.history->card()->width(), width);
    QCOMPARE(h.history->choicesSideBySide(), sideBySide);
    const QWidget *all = h.chip(u"image-creation-gallery-source-all"_s);
    const QWidget *list = h.chip(u"image-creation-gallery-layout-list"_s);
    // Both chips are mapped into the history page because their y values would otherwise be
    // relative to their own parents. Equal y means the source and layout choices share a row.
    QTRY_COMPARE(all->mapTo(h.history, QPoint()).y() == list->mapTo(h.history, QPoint()).y(),
                 sideBySide);
}

// The list exposes each tile as a child, and the tile exposes its painted buttons as children, so
// assistive tools reach what has no widget of its own.
void TestImageHistory::accessibleActionsDoWhatClicksDo()
{
    HistoryHarness h(galleryOf(2));
    QTRY_COMPARE(h.view()->buttonRects(0).size(), 3);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(h.view());
    QVERIFY(list);
    QCOMPARE(list->childCount(), 2);
    QAccessibleInterface *tile = list->child(0);
    QCOMPARE(tile->role(), QAccessible::ListItem);
    QCOMPARE(tile->text(QAccessible::Name), u"photo-0.png"_s);
    QCOMPARE(tile->childCount(), 3);
    QAccessibleInterface *toggle = tile->child(0);
    QCOMPARE(toggle->role(), QAccessible::PushButton);
    QCOMPARE(toggle->text(QAccessible::Name), u"Use as reference"_s);
    // An accessible rectangle is in screen coordinates, so its centre is mapped back before it is
    // compared with the viewport.
    QVERIFY(h.view()->viewport()->rect().contains(
        h.view()->viewport()->mapFromGlobal(toggle->rect().center())));
    toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(h.page->state().references().size(), 1);
    // The interface fetched before the press reports the new name, so it reads the tile's current
    // state and not a copy.
    QCOMPARE(toggle->text(QAccessible::Name), u"Remove reference"_s);
    // In the compact layout the one button opens the sheet.
    h.page->state().setGalleryLayout(u"compact"_s);
    // The tile's interface survives the change of layout, but its children are fetched anew, since
    // three buttons became one.
    QTRY_COMPARE(tile->childCount(), 1);
    QCOMPARE(tile->child(0)->text(QAccessible::Name), u"More actions"_s);
    tile->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(h.window.findChild<QWidget *>(u"image-creation-artifact-actions-g/0.png"_s));
    QWidget *sheet = h.window.findChild<QWidget *>(u"image-creation-artifact-actions-g/0.png"_s);
    QVERIFY(ButtonDrive::drive(
        sheet->findChild<QAbstractButton *>(u"image-creation-actions-close"_s), u"press action"_s));
    QTRY_VERIFY(!h.window.findChild<QWidget *>(u"image-creation-artifact-actions-g/0.png"_s));
    // Closing the sheet runs no action, so the reference made earlier is still the only one.
    QCOMPARE(h.page->state().references().size(), 1);
    // Pressing the tile itself opens the preview.
    tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(h.navigator->depth(), 3);
}

void TestImageHistory::seededGalleryOfTheDevelopmentService()
{
    // Uses the plain page harness, because the history harness would replace the gallery route
    // with its own reply.
    PageHarness h;
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    registerImageDevService(h.session.service, fixtures.area(u"image"));
    h.waitLoaded();
    QTest::mouseClick(h.find<QPushButton>(u"image-creation-history-button"_s), Qt::LeftButton);
    ImageHistoryPage *history = nullptr;
    QTRY_VERIFY((history = h.window.findChild<ImageHistoryPage *>()));
    // Opening refreshes the gallery, which returns to page 1 when it lands.
    QTRY_COMPARE(h.requestCount("GET", "/api/media/artifacts"), 2);
    h.settleRequests();
    QTRY_VERIFY(!h.page->state().reportedContent()->isLoading());
    QTRY_COMPARE(history->model()->rowCount(), 6);
    auto *bar = history->findChild<HistoryPaginationBar *>();
    // The bar has to finish loading before the next click, since a page may need another request
    // to the service first.
    for (int page = 2; page <= 5; ++page) {
        QTest::mouseClick(bar->forwardButton(), Qt::LeftButton);
        QTRY_COMPARE(bar->page(), page);
        QTRY_VERIFY(!bar->isLoading());
    }
    // 24 of the first server page, then the next one fetched for page 5.
    QVERIFY(h.page->state().artifacts().size() > 24);
    // Four pages use up the 24 images of the first reply, so a full page 5 shows that the fetched
    // images were added after them.
    QCOMPARE(history->model()->rowCount(), 6);
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QTRY_COMPARE(bar->page(), 4);
    // The thumbnails arrive through the delegate's loader.
    QTest::qWait(1500);
    h.shoot(u"history-dev-service-light-en"_s);
}

// The rows mix theme, language, layout and width so that each picture gets a distinct file name.
void TestImageHistory::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("width");
    QTest::newRow("light en comfortable") << false << false << u"comfortable"_s << 1200;
    QTest::newRow("dark zh comfortable") << true << true << u"comfortable"_s << 1200;
    QTest::newRow("dark en compact") << true << false << u"compact"_s << 1200;
    QTest::newRow("light zh list") << false << true << u"list"_s << 1200;
    QTest::newRow("light en list narrow") << false << false << u"list"_s << 520;
    QTest::newRow("dark en comfortable narrow") << true << false << u"comfortable"_s << 600;
}

void TestImageHistory::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    QFETCH(QString, layout);
    QFETCH(int, width);
    // Eight images and a cursor make the bar appear. The first tile has a model label, the second
    // is chosen as a reference below and the third is an upload, so one picture shows several tile
    // states.
    Json gallery = galleryOf(8, u"more"_s);
    gallery["data"][0]["model_label"] = "Studio XL";
    gallery["data"][2]["source_type"] = "uploaded";
    HistoryHarness h(gallery,
                     u"owner"_s,
                     chinese ? AppStrings::chinese() : AppStrings::english(),
                     dark ? VantleBrightness::Dark : VantleBrightness::Light);
    h.page->state().setGalleryLayout(layout);
    h.page->state().toggleGalleryReference(h.page->state().artifacts().at(1));
    h.window.resize(width, 900);
    QTest::qWait(100);
    // Widths under 700 add a suffix, so the list row at 520 becomes history-light-en-list-narrow;
    // at 1200 the last part is empty.
    h.shoot(u"history-%1-%2-%3%4"_s.arg(dark ? u"dark"_s : u"light"_s,
                                        chinese ? u"zh"_s : u"en"_s,
                                        layout,
                                        width < 700 ? u"-narrow"_s : QString()));
}

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(TestImageHistory)
#include "tst_image_history.moc"
