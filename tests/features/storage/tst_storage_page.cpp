/*
 * Drives the storage page in a real window against a fake service and checks what a user with a
 * mouse, a keyboard or a screen reader meets. A page test builds a PageHarness, registers the
 * answers it needs, then calls open() and settle(), because the first listing goes out as the page
 * opens. It then acts through clicks, keys, accessible actions or the page state, and reads back
 * the visible model, the widgets and the recorded requests. Smaller tests check geometry, model,
 * label and usage-card code without a page. Images are written when KESTRIN_STORAGE_SHOTS names a
 * folder.
 */
#include "storage_page_harness.h"

#include "features/storage/storage_artifact_actions_menu.h"
#include "features/storage/storage_artifact_delegate.h"
#include "features/storage/storage_artifact_geometry.h"
#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_artifact_model.h"
#include "features/storage/storage_artifact_view.h"
#include "features/storage/storage_bulk_actions_card.h"
#include "features/storage/storage_dialogs.h"
#include "features/storage/storage_empty_state.h"
#include "features/storage/storage_manage_collections_sheet.h"
#include "features/storage/storage_membership_sheet.h"
#include "features/storage/storage_page.h"
#include "features/storage/storage_sharing_sheet.h"
#include "features/storage/storage_texts.h"
#include "features/storage/storage_upload_queue_card.h"
#include "features/storage/storage_upload_queue_delegate.h"
#include "features/storage/storage_upload_queue_model.h"
#include "features/storage/storage_usage_card.h"
#include "features/storage/storage_versions_sheet.h"
#include "features/storage/storage_visible_artifacts_proxy.h"

#include "core/detached_task.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/delegate_image_loader.h"
#include "platform/desktop/app_modal_sheet.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"
#include "storage_seed.h"
#include "support/button_drive.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A window with the string table, the theme and content reporting around one storage page.
struct PageHarness : StoragePageHarness
{
    // The base is built first, so the session and the storage exist before the window does. The
    // constructor nests window, theme and reports; open() later hangs the page, or a navigator
    // holding the page, below reports. With signIn false the page starts without a session.
    explicit PageHarness(bool signIn = true,
                         const AppStrings &texts = AppStrings::english(),
                         VantleBrightness brightness = VantleBrightness::Light)
        : StoragePageHarness(signIn), window(texts)
    {
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        reports = new ContentReportScope;
        theme->setChild(reports);
        // A fixed window size keeps results that depend on the width, such as column counts and
        // card rectangles, the same from run to run.
        window.resize(1100, 900);
    }

    // Hidden content from now on: the controller's list holds these artifacts' keys.
    void hide(const QList<StorageArtifact> &artifacts)
    {
        // Replaces the list instead of adding to it, so a later call has to name the earlier
        // artifacts again. A controller that has already fetched its list sees the change at its
        // next refresh().
        hidden.clear();
        for (const StorageArtifact &artifact : artifacts)
            hidden += StorageLabels::reportTarget(artifact).visibilityKeys();
    }

    // Gives the page a controller whose fetch reads `hidden` at the time of the fetch, not at the
    // time of this call. That is why a test may change `hidden` later and call refresh(). The
    // lambda holds `this`, so the harness must stay where it is while the controller lives.
    void useReportedContent()
    {
        controller = std::make_unique<ReportedContentController>(
            *session.controller,
            session.config.apiBaseUrl,
            *session.preferences,
            [this]() -> QCoro::Task<QStringList> { co_return hidden; });
        reports->setController(controller.get());
    }

    // Creates the page, hangs it in the window and shows it. Routes that the first listing should
    // use must be registered before this call. The returned pointer is the same one kept in
    // `page`; `state` points into that page and is valid no longer than the page is.
    StoragePage *open(ImageFileCache *cache = nullptr, bool inNavigator = false)
    {
        // The fourth argument is the page's login callback. Here it counts, so a test can tell
        // that the login button was pressed without a real login view.
        page = new StoragePage(
            *session.controller, *storage, cache, [this] { ++loginOpened; }, clock);
        if (inNavigator) {
            // Dialogs, sheets and menus open on the window's navigator, as in the application.
            auto *navigator = new AppNavigator;
            // The navigator is put into the window before the page is pushed, so the page is shown
            // through a route. Tests that open a menu, a dialog or a sheet need this form, and
            // they search h.window instead of the page for what opened.
            reports->setChild(navigator);
            navigator->push(AppRoute::page(page, u"storage"_s));
        } else {
            reports->setChild(page);
        }
        state = &page->state();
        window.show();
        // Runs the event loop once, so that posted show and layout events are handled before the
        // test looks at the page. It does not wait for the service; that is what settle() is used
        // for.
        QTest::qWait(0);
        return page;
    }

    // Looks a widget up by its object name and gives null when there is none. The names double as
    // the keys that the tests check, so renaming a widget breaks the tests that look for it.
    template <typename T> T *find(const QString &name) const { return page->findChild<T *>(name); }

    // Counts what the reader may see. The state can hold more: with one of three artifacts hidden
    // this gives 2 while state->artifacts() still has 3.
    int visibleCount() const { return page->visibleArtifacts()->rowCount(); }

    // Finds a shown artifact by its key, for example "storage-artifact-v1" for the id "v1". The
    // index belongs to the visible-artifacts model, which is the one whose indexes the view takes
    // in visualRect() and menuRect(). An id that is absent or hidden gives an invalid index. Look
    // it up again after a reload, since a plain QModelIndex does not follow model changes.
    QModelIndex indexOf(const QString &id) const
    {
        const QAbstractItemModel *model = page->visibleArtifacts();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(StorageArtifactModel::KeyRole).toString() == u"storage-artifact-"_s + id)
                return index;
        }
        return {};
    }

    // As members of the derived struct, the window and the widgets under it go away before the
    // base's session and storage, which the page was given in its constructor.
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    ContentReportScope *reports = nullptr;
    std::unique_ptr<ReportedContentController> controller;
    // Read by the controller's fetch through `this`; see useReportedContent(). Changing it has no
    // effect on the page until the controller fetches again.
    QStringList hidden;
    StoragePage *page = nullptr;
    int loginOpened = 0;
};

// The standard listing: an image, a video and a document, in this order, with the ids i1, v1 and
// d1. The tests count three cards and rely on neighbours in the list being adjacent in the model.
Json threeArtifacts()
{
    Json video = StoragePageHarness::artifact(u"v1"_s, u"video"_s, u"Clip"_s);
    // With these sizes the video has a proportion of its own, 1920 / 1080 or about 1.78, while the
    // image and the document carry no preview size here.
    video["previewDimensions"] = {{"width", 1920}, {"height", 1080}};
    video["tags"] = Json::array({"one", "two"});
    Json doc = StoragePageHarness::artifact(u"d1"_s, u"document"_s, u"Notes"_s);
    // The content URL becomes part of the document's report target. A record built without the URL
    // therefore does not yield the keys needed to hide this document; reportedArtifactIsAbsent()
    // depends on that.
    doc["contentUrl"] = "https://files.example/notes.txt";
    return Json::array(
        {StoragePageHarness::artifact(u"i1"_s, u"image"_s, u"Picture"_s), video, doc});
}

// Builds an artifact directly in memory for tests of the model, the labels and the report keys.
// The other fields keep their defaults, so there is no version, no date and no URL unless the test
// sets one.
StorageArtifact record(const QString &id, const QString &kind, const QString &title)
{
    StorageArtifact artifact;
    artifact.id = id;
    artifact.kind = kind;
    artifact.title = title;
    return artifact;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data fills the table for the slot without that ending. Each test builds its own harness or
// objects, so no page, session or request log is carried from one test, or one data row, to the
// next.
class TestStoragePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uploadButtonFollowsCapabilityAndBatch();
    void directUploadRowAsTheUserSeesIt();
    void queueCardRemovesARowByItsButton();
    void queueRemoveButtonIsAScreenReaderButton();
    void serverRowsOnlyInUploadsAndNeverTwice();
    void uploadQueueShots();
    void menuOpensFromTheCardButtonAndRunsItsAction();
    void renameDialogSubmitsOnEnterAndRefusesBlank();
    void detailsDialogOffersOrganizationOnlyWhenAllowed_data();
    void detailsDialogOffersOrganizationOnlyWhenAllowed();
    void versionsSheetRows();
    void actionShots();
    void manageCollectionsButtonOpensTheManager_data();
    void manageCollectionsButtonOpensTheManager();
    void menuOpensTheSharingAndCollectionSheets();
    void selectPage_data();
    void selectPage();
    void rowCheckboxSelectsAndTheBulkCardFollows();
    void rowCheckboxIsAScreenReaderCheckBox();
    void bulkShots();
    void signedOutShowsLoginRequired();
    void tabsCarryTheViewKeys();
    void loadingWithNothingShowsOnlyTheProgress();
    void everyLayoutShowsTheArtifacts_data();
    void everyLayoutShowsTheArtifacts();
    void reportedArtifactIsAbsent_data();
    void reportedArtifactIsAbsent();
    void unloadedHiddenListShowsTheEmptyState();
    void emptyStateAndTrash_data();
    void emptyStateAndTrash();
    void failedListingShowsInlineErrorAndRetries();
    void failedFirstListingShowsOnlyTheError_data();
    void failedFirstListingShowsOnlyTheError();
    void pagingRow();
    void filterBarKeysAndSearch();
    void pullToRefreshReloadsEverything();
    void usageCard_data();
    void usageCard();
    void masonryColumns_data();
    void masonryColumns();
    void masonryPlacement();
    void masonryEstimatesLeaveGapsOut_data();
    void masonryEstimatesLeaveGapsOut();
    void blockLayoutPlacesOnlyWhatItNeedsOnReset();
    void masonryAspectClamp_data();
    void masonryAspectClamp();
    void cardTexts_data();
    void cardTexts();
    void thumbnailKinds_data();
    void thumbnailKinds();
    void shortDateAndLabels();
    void screenshots();
    void demoWorkspaceShowsItsArtifactsWithThumbnails();
    void drivenThroughAccessibility();
};

// Without a session the page must offer the login button and nothing else to act on. The test does
// not call settle(), as no listing is expected to go out.
void TestStoragePage::signedOutShowsLoginRequired()
{
    PageHarness h(false);
    h.open();
    auto *login = h.find<QPushButton>(u"storage-login"_s);
    QVERIFY(login);
    QVERIFY(login->isVisible());
    QCOMPARE(login->text(), u"Login"_s);
    QVERIFY(!h.find<QWidget>(u"storage-view-all"_s)->isVisible());
    QTest::mouseClick(login, Qt::LeftButton);
    QCOMPARE(h.loginOpened, 1);
    // Leaves time for a listing that would be sent late. Without the wait the empty request log
    // would only show that nothing had been sent yet.
    QTest::qWait(30);
    QVERIFY(h.listings().isEmpty());
}

// Checks the name, the label and the selection of every view tab, then that a click on one tab
// sends one listing for its view and moves the selection.
void TestStoragePage::tabsCarryTheViewKeys()
{
    PageHarness h;
    h.open();
    QVERIFY(h.settle());
    const QList<StorageView> views = allStorageViews();
    // Matched by position with allStorageViews(), so a new view, or a new order of views, needs
    // the same change here. Index 0 is also the tab expected to be selected at the start.
    const QStringList labels{u"All"_s,
                             u"Mine"_s,
                             u"Organization"_s,
                             u"Shared with me"_s,
                             u"Uploads"_s,
                             u"Workspace outputs"_s,
                             u"Favorites"_s,
                             u"Archived"_s,
                             u"Trash"_s};
    for (int i = 0; i < views.size(); ++i) {
        auto *tab =
            h.find<DesktopSectionTab>(u"storage-view-"_s + storageViewWireValue(views.at(i)));
        QVERIFY2(tab, qPrintable(storageViewWireValue(views.at(i))));
        QCOMPARE(tab->text(), labels.at(i));
        QCOMPARE(tab->isSelected(), i == 0);
    }
    // Drops the requests made while opening, so the count of 1 below belongs to the click alone.
    h.session.service.clearRequests();
    QTest::mouseClick(h.find<DesktopSectionTab>(u"storage-view-shared"_s), Qt::LeftButton);
    QVERIFY(h.settle());
    QTRY_COMPARE(h.listings().size(), 1);
    QCOMPARE(h.listings().constFirst().queryValue(u"view"), u"shared"_s);
    QVERIFY(h.find<DesktopSectionTab>(u"storage-view-shared"_s)->isSelected());
    QVERIFY(!h.find<DesktopSectionTab>(u"storage-view-all"_s)->isSelected());
}

// While the first listing is on its way there is nothing to filter, so the progress stands alone.
// Once the answer is in, the filters take its place.
void TestStoragePage::loadingWithNothingShowsOnlyTheProgress()
{
    PageHarness h;
    FakeResponse slow = FakeResponse::json(StoragePageHarness::listing(threeArtifacts()));
    // The delay holds the first answer back long enough for the loading state to be seen. The
    // route must be in place before open(), which starts the request.
    slow.delayMs = 300;
    h.session.service.route("GET", "/api/artifacts", slow);
    h.open();
    auto *loading = h.find<QWidget>(u"storage-loading"_s);
    QTRY_VERIFY(loading->isVisible());
    QVERIFY(!h.find<QWidget>(u"storage-filters"_s)->isVisible());
    QVERIFY(h.settle());
    QTRY_VERIFY(h.find<QWidget>(u"storage-filters"_s)->isVisible());
    QVERIFY(!loading->isVisible());
    QCOMPARE(h.visibleCount(), 3);
}

void TestStoragePage::everyLayoutShowsTheArtifacts_data()
{
    // The layout travels as an int and is cast back in the tests. The test also uses it as an
    // index into the names block, grid and list, so the enumerators have to keep that order from
    // 0.
    QTest::addColumn<int>("layout");
    QTest::newRow("block") << int(StorageLayout::block);
    QTest::newRow("grid") << int(StorageLayout::grid);
    QTest::newRow("list") << int(StorageLayout::list);
}

// Clicks the layout's own button, then checks that the state and the view agree on the layout,
// that the cards are laid out without overlap, and that mouse and accessibility reach the same
// cards.
void TestStoragePage::everyLayoutShowsTheArtifacts()
{
    QFETCH(int, layout);
    PageHarness h;
    h.session.service.route(
        "GET", "/api/artifacts", FakeResponse::json(StoragePageHarness::listing(threeArtifacts())));
    h.open();
    QVERIFY(h.settle());
    QTest::mouseClick(h.find<QWidget>(u"storage-layout-"_s +
                                      QStringList{u"block"_s, u"grid"_s, u"list"_s}.at(layout)),
                      Qt::LeftButton);
    QCOMPARE(int(h.state->layout()), layout);
    StorageArtifactView *view = h.page->artifactView();
    QCOMPARE(int(view->artifactLayout()), layout);
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(h.visibleCount(), 3);
    QVERIFY(h.page->findChild<QWidget *>(u"storage-summary"_s)->isVisible());
    QCOMPARE(h.page->findChild<QLabel *>(u"storage-summary"_s)->text(),
             AppStrings::english().storagePageSummary(1, 3));

    // Cards do not overlap, and the area is as tall as they reach.
    QList<QRect> rects;
    // Visits the cards in model order, comparing each rectangle with those before it, so every
    // pair is covered once. In the list layout rects 0 and 1 are therefore the first two rows.
    for (const QString &id : {u"i1"_s, u"v1"_s, u"d1"_s}) {
        const QModelIndex index = h.indexOf(id);
        QVERIFY(index.isValid());
        const QRect rect = view->visualRect(index);
        QVERIFY(!rect.isEmpty());
        for (const QRect &other : rects)
            QVERIFY(!rect.intersects(other));
        QVERIFY(rect.bottom() <= view->height());
        rects.append(rect);
        // Hit testing must be the inverse of visualRect(); otherwise a click would land on another
        // card than the one painted there.
        QCOMPARE(view->indexAt(rect.center()), index);
    }
    if (StorageLayout(layout) == StorageLayout::list) {
        QCOMPARE(rects.at(0).height(), 88);
        // QRect::bottom() is the last pixel inside the rectangle, hence the extra 1. A row of
        // height 88 starting at 0 ends at 87; with a gap of 8 the next one starts at 96, and 96 -
        // 87 - 1 is 8.
        QCOMPARE(rects.at(1).top() - rects.at(0).bottom() - 1, 8);
    }
    if (StorageLayout(layout) == StorageLayout::grid) {
        QCOMPARE(rects.at(0).height(), 270);
        // The grid stretches or shrinks its cards with the width, so only the upper bound is
        // fixed, whereas the height is exact.
        QVERIFY(rects.at(0).width() <= 280);
    }

    // A click at a card makes it the current item; its accessible name is its key.
    const QModelIndex video = h.indexOf(u"v1"_s);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(video).center());
    QCOMPARE(view->currentIndex(), video);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
    QVERIFY(accessible);
    QStringList names;
    // Gathers the names of all children, so that a failure prints what the view did offer instead
    // of just saying that the key is missing.
    for (int i = 0; i < accessible->childCount(); ++i)
        names.append(accessible->child(i)->text(QAccessible::Name));
    QVERIFY2(names.contains(u"storage-artifact-v1"_s), qPrintable(names.join(u',')));
}

void TestStoragePage::reportedArtifactIsAbsent_data()
{
    // Uses the same three layout rows, because hiding has to hold in whichever layout the cards
    // are shown.
    everyLayoutShowsTheArtifacts_data();
}

// Hides one artifact from the start and then the rest while the page is open. The first part tests
// the list loaded with the page, the second the update after a refresh.
void TestStoragePage::reportedArtifactIsAbsent()
{
    QFETCH(int, layout);
    PageHarness h;
    h.session.service.route(
        "GET", "/api/artifacts", FakeResponse::json(StoragePageHarness::listing(threeArtifacts())));
    h.hide({record(u"v1"_s, u"video"_s, u"Clip"_s)});
    h.useReportedContent();
    h.open();
    QVERIFY(h.settle());
    h.state->setLayout(StorageLayout(layout));
    QTRY_COMPARE(h.visibleCount(), 2);
    QVERIFY(!h.indexOf(u"v1"_s).isValid());
    QVERIFY(h.indexOf(u"i1"_s).isValid());
    // Hiding happens between the state and the view: the listing in the state stays complete, and
    // the visible model leaves the reported artifact out.
    QCOMPARE(h.state->artifacts().size(), 3);

    // Reporting the last visible ones leaves the empty state.
    h.hide({record(u"v1"_s, u"video"_s, u"Clip"_s),
            record(u"i1"_s, u"image"_s, u"Picture"_s),
            record(u"d1"_s, u"document"_s, u"Notes"_s)});
    // The document's report target names its content URL.
    StorageArtifact doc = record(u"d1"_s, u"document"_s, u"Notes"_s);
    // Added to `hidden` after the last hide(), which clears the list. The record above has no
    // content URL, so its keys alone would leave d1 on the page.
    doc.contentUrl = u"https://files.example/notes.txt"_s;
    h.hidden += StorageLabels::reportTarget(doc).visibilityKeys();
    // Makes the controller fetch `hidden` again. Without the refresh it would go on using the list
    // it loaded first, and two cards would stay.
    awaitTask(h.controller->refresh());
    QTRY_COMPARE(h.visibleCount(), 0);
    QTRY_VERIFY(h.find<StorageEmptyState>(u"storage-empty"_s)->isVisible());
    QVERIFY(!h.page->artifactView()->isVisible());
}

// When the list of hidden content can't be fetched, the page shows none of the three artifacts
// instead of showing something the user may have reported. The state still holds all three, so it
// is the filter that holds them back, not the listing.
void TestStoragePage::unloadedHiddenListShowsTheEmptyState()
{
    PageHarness h;
    h.session.service.route(
        "GET", "/api/artifacts", FakeResponse::json(StoragePageHarness::listing(threeArtifacts())));
    h.controller = std::make_unique<ReportedContentController>(*h.session.controller,
                                                               h.session.config.apiBaseUrl,
                                                               *h.session.preferences,
                                                               []() -> QCoro::Task<QStringList> {
                                                                   throw std::runtime_error(
                                                                       "hidden list unavailable");
                                                                   // Never reached, yet needed: it makes the lambda a
                                                                   // coroutine, so the exception is carried by the
                                                                   // returned task. Without it the lambda would be a
                                                                   // plain function that throws at the moment it is
                                                                   // called.
                                                                   co_return QStringList();
                                                               });
    h.reports->setController(h.controller.get());
    h.open();
    QVERIFY(h.settle());
    QCOMPARE(h.state->artifacts().size(), 3);
    QCOMPARE(h.visibleCount(), 0);
    QTRY_VERIFY(h.find<StorageEmptyState>(u"storage-empty"_s)->isVisible());
}

void TestStoragePage::emptyStateAndTrash_data()
{
    // The hint column tells whether the empty state also shows its hint. The trash has its own
    // title and goes without the hint; the other two views share one text.
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("hint");
    QTest::newRow("all") << int(StorageView::all) << u"No artifacts here yet"_s << true;
    QTest::newRow("favorites") << int(StorageView::favorites) << u"No artifacts here yet"_s << true;
    QTest::newRow("trash") << int(StorageView::deleted) << u"Trash is empty"_s << false;
}

// Registers no listing of its own and relies on the harness answering with no artifacts. The view
// is changed through the state, and the empty state must then replace the artifact view.
void TestStoragePage::emptyStateAndTrash()
{
    QFETCH(int, view);
    QFETCH(QString, title);
    QFETCH(bool, hint);
    PageHarness h;
    h.open();
    QVERIFY(h.settle());
    h.state->changeView(StorageView(view));
    QVERIFY(h.settle());
    auto *empty = h.find<StorageEmptyState>(u"storage-empty"_s);
    QTRY_VERIFY(empty->isVisible());
    QCOMPARE(empty->title(), title);
    QCOMPARE(empty->hintShown(), hint);
    QVERIFY(!h.page->artifactView()->isVisible());
}

// A listing that fails after an earlier success must not cost the user what is on screen: the
// error appears beside the three cards. Retry then asks again, and a good answer removes the
// error.
void TestStoragePage::failedListingShowsInlineErrorAndRetries()
{
    PageHarness h;
    h.session.service.route(
        "GET", "/api/artifacts", FakeResponse::json(StoragePageHarness::listing(threeArtifacts())));
    h.open();
    QVERIFY(h.settle());
    // Replaces the earlier route, so the page opens with a good answer and only the reload fails.
    // submitSearch() serves here simply as a way to ask for the listing again.
    h.session.service.route(
        "GET", "/api/artifacts", FakeResponse::error(500, u"down"_s, u"Listing is down"_s));
    h.state->submitSearch();
    QVERIFY(h.settle());
    auto *error = h.find<QWidget>(u"storage-error"_s);
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(h.find<QLabel>(u"storage-error-text"_s)->text(), u"Listing is down"_s);
    QCOMPARE(h.visibleCount(), 3);
    h.session.service.route(
        "GET", "/api/artifacts", FakeResponse::json(StoragePageHarness::listing(Json::array())));
    QTest::mouseClick(h.find<QPushButton>(u"storage-retry"_s), Qt::LeftButton);
    QVERIFY(h.settle());
    QTRY_VERIFY(!error->isVisible());
    // The retried listing is empty, so a count of 0 shows that its answer was really taken over
    // and that more happened than hiding the error.
    QCOMPARE(h.visibleCount(), 0);
}

void TestStoragePage::failedFirstListingShowsOnlyTheError_data()
{
    // Chooses between an answer with an error status, whose own message is shown, and a dropped
    // connection, which brings no message and so gets the app's general text.
    QTest::addColumn<bool>("connectionFails");
    QTest::addColumn<QString>("text");
    QTest::newRow("server message") << false << u"Listing is down"_s;
    QTest::newRow("connection failure") << true << AppStrings::english().cannotConnectMessage();
}

void TestStoragePage::failedFirstListingShowsOnlyTheError()
{
    QFETCH(bool, connectionFails);
    QFETCH(QString, text);
    PageHarness h;
    h.session.service.route("GET",
                            "/api/artifacts",
                            connectionFails
                                ? FakeResponse::dropped()
                                : FakeResponse::error(500, u"down"_s, u"Listing is down"_s));
    h.open();
    QVERIFY(h.settle());
    auto *error = h.find<QWidget>(u"storage-error"_s);
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(h.find<QLabel>(u"storage-error-text"_s)->text(), text);
    // A failed first listing says nothing about what the user has, so the page must not claim that
    // there are no artifacts.
    QVERIFY(!h.find<StorageEmptyState>(u"storage-empty"_s)->isVisible());
}

// Walks from the first page to the second and checks the two buttons before, during and after the
// load.
void TestStoragePage::pagingRow()
{
    PageHarness h;
    h.session.service.route("GET", "/api/artifacts", [](const RecordedRequest &request) {
        // The first request carries no cursor, so queryValue() is null and the answer is p1 with
        // the cursor c2 for the next page. A request with a cursor gets p2 and no further cursor,
        // which makes it the last page.
        const bool first = request.queryValue(u"cursor").isNull();
        return FakeResponse::json(StoragePageHarness::listing(
            Json::array({StoragePageHarness::artifact(first ? u"p1"_s : u"p2"_s)}),
            first ? std::optional<QString>(u"c2"_s) : std::nullopt));
    });
    h.open();
    QVERIFY(h.settle());
    auto *paging = h.find<QWidget>(u"storage-paging"_s);
    auto *previous = h.find<QPushButton>(u"storage-previous-page"_s);
    auto *next = h.find<QPushButton>(u"storage-next-page"_s);
    QTRY_VERIFY(paging->isVisible());
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    // Checked right after the click, without waiting: both buttons are off while the page loads,
    // so a second click can't ask for another page before the first answer is in.
    QVERIFY(!next->isEnabled());
    QVERIFY(!previous->isEnabled());
    QVERIFY(h.settle());
    QTRY_VERIFY(previous->isEnabled());
    QVERIFY(!next->isEnabled());
    // The index counts from 0, so 1 is the second page.
    QCOMPARE(h.state->pageIndex(), 1);

    // A single page has no paging row.
    h.session.service.route(
        "GET", "/api/artifacts", FakeResponse::json(StoragePageHarness::listing(Json::array())));
    h.state->changeView(StorageView::mine);
    QVERIFY(h.settle());
    QTRY_VERIFY(!paging->isVisible());
}

// Checks that the controls of the filter bar exist under their keys, then that Return in the
// search box sends the search.
void TestStoragePage::filterBarKeysAndSearch()
{
    PageHarness h;
    h.session.service.route(
        "GET",
        "/api/artifact-collections",
        FakeResponse::json(
            {{"collections",
              Json::array({{{"id", "c9"}, {"name", "Mood"}, {"artifactCount", 4}}})}}));
    h.open();
    QVERIFY(h.settle());
    for (const QString &key : {u"storage-search"_s,
                               u"storage-collection-all"_s,
                               u"storage-sort"_s,
                               u"storage-sort-direction"_s,
                               u"storage-page-size"_s,
                               u"storage-layout"_s})
        QVERIFY2(h.find<QWidget>(key), qPrintable(key));
    h.session.service.clearRequests();
    auto *search = h.find<QLineEdit>(u"storage-search"_s);
    QCOMPARE(search->placeholderText(), u"Search artifacts"_s);
    QTest::keyClicks(search, u"fox"_s);
    // Typing alone only starts a delay; no search has gone out yet. Return then submits at once,
    // and one listing is expected, not one for each of the three letters.
    QVERIFY(h.state->searchDebouncePending());
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(h.settle());
    QTRY_COMPARE(h.listings().size(), 1);
    QCOMPARE(h.listings().constFirst().queryValue(u"q"), u"fox"_s);

    h.state->setCollectionFilter(u"c9"_s);
    QVERIFY(h.settle());
    // The collection control is found as storage-collection-all while no collection is chosen, and
    // one named after c9 is there once c9 is the filter.
    QVERIFY(h.find<QWidget>(u"storage-collection-c9"_s));
}

// One pull reloads the listing, the storage usage and the collections, each with exactly one
// request. The second half starts the same refresh through the accessible action, for people who
// cannot make the gesture.
void TestStoragePage::pullToRefreshReloadsEverything()
{
    PageHarness h;
    h.open();
    QVERIFY(h.settle());
    h.session.service.clearRequests();
    // refresh() reports whether it started, so the QVERIFY separates a refresh that was refused
    // from one that ran and sent the wrong requests.
    QVERIFY(h.page->pullToRefresh()->refresh());
    QTRY_VERIFY(!h.page->pullToRefresh()->isRefreshing());
    QCOMPARE(h.listings().size(), 1);
    QCOMPARE(h.session.service.requests("GET", "/api/artifacts/storage-usage").size(), 1);
    QCOMPARE(h.session.service.requests("GET", "/api/artifact-collections").size(), 1);

    // Through its accessible action, as a screen reader would.
    h.session.service.clearRequests();
    QAccessibleInterface *accessible =
        QAccessible::queryAccessibleInterface(h.page->pullToRefresh());
    QVERIFY(accessible && accessible->actionInterface());
    QVERIFY(accessible->actionInterface()->actionNames().contains(PullToRefresh::kRefreshAction));
    accessible->actionInterface()->doAction(PullToRefresh::kRefreshAction);
    QTRY_VERIFY(!h.page->pullToRefresh()->isRefreshing());
    QTRY_COMPARE(h.listings().size(), 1);
}

void TestStoragePage::usageCard_data()
{
    // The flags hasUsage, hasPercentage and hasLimit decide which optional values are set at all,
    // so a row can tell a percentage of 0 from no percentage. The last three columns hold what the
    // card should show.
    QTest::addColumn<bool>("hasUsage");
    QTest::addColumn<double>("percentage");
    QTest::addColumn<bool>("hasPercentage");
    QTest::addColumn<bool>("unlimited");
    QTest::addColumn<bool>("overLimit");
    QTest::addColumn<bool>("hasLimit");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QString>("percentLabel");
    QTest::addColumn<double>("bar");
    QTest::addColumn<QString>("amountEnd");
    // A small share that is not zero reads "<1%" instead of rounding down to 0%, while the bar
    // keeps the exact value, 0.4 / 100 = 0.004.
    QTest::newRow("below one") << true << 0.4 << true << false << false << true << false << u"<1%"_s
                               << 0.004 << u"4.0 KB"_s;
    QTest::newRow("zero") << true << 0.0 << true << false << false << true << false << u"0%"_s
                          << 0.0 << u"4.0 KB"_s;
    // The label rounds 99.5 up to 100%, but the bar stays at 0.995. The rounding is for the text
    // alone.
    QTest::newRow("half up") << true << 99.5 << true << false << false << true << false << u"100%"_s
                             << 0.995 << u"4.0 KB"_s;
    // The label tells the real share, 250%, while the bar stops at its full length of 1.0 instead
    // of going to 2.5.
    QTest::newRow("over the limit") << true << 250.0 << true << false << true << true << false
                                    << u"250%"_s << 1.0 << u"4.0 KB"_s;
    // Without a limit there is nothing to fill, so the bar stays at 0.0 even though the usage has
    // a percentage, and the amount ends in "Unlimited".
    QTest::newRow("unlimited") << true << 40.0 << true << true << false << false << false
                               << u"40%"_s << 0.0 << u"Unlimited"_s;
    QTest::newRow("no percentage") << true << 0.0 << false << false << false << false << false
                                   << u"Unlimited"_s << 0.0 << u"Unlimited"_s;
    QTest::newRow("calculating") << false << 0.0 << false << false << false << false << true
                                 << QString() << 0.0 << u"Calculating storage usage…"_s;
}

// Tests the card alone, without a page. The second argument of setUsage() is the loading flag and
// the third says that the usage is unavailable.
void TestStoragePage::usageCard()
{
    QFETCH(bool, hasUsage);
    QFETCH(double, percentage);
    QFETCH(bool, hasPercentage);
    QFETCH(bool, unlimited);
    QFETCH(bool, overLimit);
    QFETCH(bool, hasLimit);
    QFETCH(bool, loading);
    QFETCH(QString, percentLabel);
    QFETCH(double, bar);
    QFETCH(QString, amountEnd);
    StorageUsageCard card;
    std::optional<StorageUsage> usage;
    if (hasUsage) {
        usage = StorageUsage{};
        usage->usedBytes = 1024;
        if (hasLimit)
            usage->limitBytes = 4096;
        if (hasPercentage)
            usage->percentage = percentage;
        usage->unlimited = unlimited;
        usage->overLimit = overLimit;
        usage->planName = u"   "_s;
    }
    card.setUsage(usage, loading, false);
    // The card has to be on screen for the plan check below to mean something: isVisible() is
    // false for any child of a hidden widget.
    card.show();
    QCOMPARE(card.percentShown(), hasUsage);
    if (hasUsage)
        QCOMPARE(card.percentText(), percentLabel);
    // Compares with an absolute tolerance because several rows expect exactly 0.0, where a
    // tolerance relative to the value would leave no room.
    QVERIFY(qAbs(card.barValue() - bar) < 1e-9);
    QCOMPARE(card.barOverLimit(), overLimit);
    QVERIFY2(card.amountText().endsWith(amountEnd), qPrintable(card.amountText()));
    // A plan name of blanks shows no plan label.
    QVERIFY(!card.findChild<QLabel *>(u"storage-usage-plan"_s)->isVisible());

    // Unavailable wins over the values: the same usage is passed again, and the card still drops
    // its percentage.
    card.setUsage(usage, false, true);
    QVERIFY(card.unavailableShown());
    QVERIFY(!card.percentShown());
}

void TestStoragePage::masonryColumns_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    // The rows sit on both sides of the limits. Five columns start at 1536, four at 1280, three at
    // 768 and two at 360; a width just below a limit, such as 767.9, gets the smaller count.
    QTest::newRow("1536") << 1536.0 << 5;
    QTest::newRow("1535.9") << 1535.9 << 4;
    QTest::newRow("1280") << 1280.0 << 4;
    QTest::newRow("768") << 768.0 << 3;
    QTest::newRow("767.9") << 767.9 << 2;
    QTest::newRow("360") << 360.0 << 2;
    QTest::newRow("359.9") << 359.9 << 1;
}

void TestStoragePage::masonryColumns()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QCOMPARE(StorageArtifactGeometry::masonryColumnCount(width), columns);
}

// Follows four cards through the placement. A card goes to the column with the least height so
// far, and its own height is the column width divided by its ratio, plus 94 for the part below the
// preview.
void TestStoragePage::masonryPlacement()
{
    // Width 500: two columns of 244. An image, a video and two images without preview sizes.
    const QList<qreal> ratios{1.0, 16.0 / 9.0, 1.0, 1.0};
    const QList<QRectF> rects = StorageArtifactGeometry::masonry(ratios, 500);
    // Two columns share 500 less one gap of 12, so each is (500 - 12) / 2 = 244 wide. The second
    // one then starts at 244 + 12 = 256.
    QCOMPARE(StorageArtifactGeometry::masonryColumnWidth(500), 244.0);
    QCOMPARE(rects.at(0).height(), 338.0);
    // The video: 244 / (16 / 9) = 137.25, plus 94 gives 231.25. A square image has 244 + 94 = 338.
    QCOMPARE(rects.at(1).height(), 231.25);
    QCOMPARE(rects.at(2).height(), 338.0);
    QCOMPARE(rects.at(3).height(), 338.0);
    // After the first two cards the columns stand at 338 and 231.25, so the third card goes to
    // column 1. That column is then at about 569, so the fourth returns to column 0.
    QCOMPARE(StorageArtifactGeometry::masonryColumns(ratios, 500), (QList<int>{0, 1, 1, 0}));
    QCOMPARE(rects.at(1).left(), 256.0);
    QCOMPARE(rects.at(2).top(), 231.25 + 12);
    // Equal estimates: the left column wins.
    QCOMPARE(StorageArtifactGeometry::masonryColumns({1.0, 1.0, 1.0}, 500), (QList<int>{0, 1, 0}));
}

void TestStoragePage::masonryEstimatesLeaveGapsOut_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<int>>("columns");
    // Each row is the expected column per card: one card in every column, then two more that both
    // go to column 0. With a single column, as at 359.9, the three cards have nowhere else to go.
    QTest::newRow("1536") << 1536.0 << QList<int>{0, 1, 2, 3, 4, 0, 0};
    QTest::newRow("1535.9") << 1535.9 << QList<int>{0, 1, 2, 3, 0, 0};
    QTest::newRow("1280") << 1280.0 << QList<int>{0, 1, 2, 3, 0, 0};
    QTest::newRow("767.9") << 767.9 << QList<int>{0, 1, 0, 0};
    QTest::newRow("500") << 500.0 << QList<int>{0, 1, 0, 0};
    QTest::newRow("359.9") << 359.9 << QList<int>{0, 0, 0};
}

// Shows that the choice of column adds up card heights without the gaps, although the gaps are
// there on screen. At width 500 column 0 has 2 * 216 = 432 by estimate and column 1 has 438, so
// the last card goes to column 0; with the gap counted, column 0 would be 444 and would lose.
void TestStoragePage::masonryEstimatesLeaveGapsOut()
{
    QFETCH(double, width);
    QFETCH(QList<int>, columns);
    // The first column gets two short cards; every other column one card 6 taller than both
    // together, so the first column is shorter by estimate and taller on screen (12 between).
    const int count = StorageArtifactGeometry::masonryColumnCount(width);
    const qreal column = StorageArtifactGeometry::masonryColumnWidth(width);
    // The height of a card with the ratio 2.0: half the column width for the preview and 94 below
    // it. For a column of 244 that is 122 + 94 = 216.
    const qreal shortCard = column / 2 + 94;
    QList<qreal> ratios{2.0};
    // Solves the height formula for the ratio: width / ratio + 94 must come to 2 * shortCard + 6.
    // For a column of 244 that is 244 / (438 - 94), or about 0.709. At a count of 1 the loop adds
    // nothing.
    for (int i = 1; i < count; ++i)
        ratios.append(column / (2 * shortCard + 6 - 94));
    ratios << 2.0 << 1.0;
    QCOMPARE(StorageArtifactGeometry::masonryColumns(ratios, width), columns);
    // Cards keep their 12-pixel gap on screen.
    const QList<QRectF> rects = StorageArtifactGeometry::masonry(ratios, width);
    // Two short cards and two gaps of 12 lie above the last card. At width 500 it starts at 432 +
    // 24 = 456.
    QCOMPARE(rects.constLast().top(), 2 * shortCard + 24);
}

// With 20,000 cards a reset must not place them all at once. The test counts the view's reads of
// the aspect ratio as a measure of the cards placed, first right after the reset, then when all
// the work is done.
void TestStoragePage::blockLayoutPlacesOnlyWhatItNeedsOnReset()
{
    // Counts how often the view asks for a preview's proportions.
    class CountingModel : public QIdentityProxyModel
    {
    public:
        QVariant data(const QModelIndex &index, int role) const override
        {
            // Counts this one role and passes every request on unchanged, so the view behaves as
            // it would on the source model.
            reads += role == StorageArtifactModel::AspectRatioRole ? 1 : 0;
            return QIdentityProxyModel::data(index, role);
        }
        // Mutable because data() is const and still has to count.
        mutable int reads = 0;
    };
    QList<StorageArtifact> artifacts;
    QList<qreal> ratios;
    for (int i = 0; i < 20'000; ++i) {
        StorageArtifact artifact = record(u"a%1"_s.arg(i), u"image"_s, u"A"_s);
        // Gives widths from 300 to 799, so with a height of 400 the ratios vary from 0.75 to about
        // 2.0. They stay inside the limits 0.45 and 2.4, and neighbouring cards differ in height,
        // which makes the columns uneven.
        artifact.previewWidth = 300 + (i * 37) % 500;
        artifact.previewHeight = 400;
        // Kept so that the test can compute the whole layout itself and compare the view's result
        // with it.
        ratios.append(artifact.previewAspectRatio());
        artifacts.append(artifact);
    }
    StorageArtifactModel source;
    CountingModel counting;
    counting.setSourceModel(&source);
    // In a scroll area, as on the page.
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    // A steady width: the layout starts over when the width changes.
    scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll.resize(1000, 600);
    auto *view = new StorageArtifactView;
    scroll.setWidget(view);
    view->setModel(&counting);
    scroll.show();
    // Lets the view get its real size before the width is read. The expected layout below is
    // computed for exactly this width.
    QCoreApplication::processEvents();
    const qreal width = view->viewport()->width();
    QVERIFY(width > 0);

    // Counting starts here, so what the view read while it was empty is left out. The limit of
    // 1000 allows for the visible cards and some beyond, far below 20,000.
    counting.reads = 0;
    source.setArtifacts(artifacts, {});
    QVERIFY2(counting.reads <= 1000, qPrintable(QString::number(counting.reads)));
    // A card far down is placed when it is asked for, where the whole layout puts it.
    const QList<QRectF> all = StorageArtifactGeometry::masonry(ratios, width);
    // Placing card 5000 requires the cards before it, as its position depends on the column
    // heights so far. toAlignedRect() gives the smallest whole-pixel rectangle around the exact
    // one.
    QCOMPARE(view->visualRect(counting.index(5000, 0)), all.at(5000).toAlignedRect());
    // The rest is placed while idle, and the height settles where the last card ends.
    qreal bottom = 0;
    for (const QRectF &rect : all)
        bottom = std::max(bottom, rect.bottom());
    // Waits for the idle placement to finish. The last card in the list need not be the lowest,
    // hence the maximum over all bottoms, rounded up to whole pixels.
    QTRY_COMPARE(view->height(), int(std::ceil(bottom)));
    // Exactly one read per card: placing in steps, and jumping ahead to card 5000, must not read a
    // card again.
    QCOMPARE(counting.reads, 20'000);
}

void TestStoragePage::masonryAspectClamp_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("ratio");
    // 1000 / 100 is 10 and is cut to 2.4; 100 / 1000 is 0.1 and is raised to 0.45. A width of 0 in
    // the later rows stands for an artifact without a preview size, whose ratio then follows from
    // its kind.
    QTest::newRow("wide") << 1000 << 100 << u"image"_s << 2.4;
    QTest::newRow("tall") << 100 << 1000 << u"image"_s << 0.45;
    QTest::newRow("video default") << 0 << 0 << u"video"_s << 16.0 / 9.0;
    QTest::newRow("other default") << 0 << 0 << u"document"_s << 4.0 / 3.0;
}

// Follows one ratio through three places: the artifact computes it, the model hands it out
// unchanged, and the geometry turns it into a height. For the default of 4 / 3 that is 244 / (4 /
// 3) + 94 = 277.
void TestStoragePage::masonryAspectClamp()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, kind);
    QFETCH(double, ratio);
    StorageArtifact artifact = record(u"a"_s, kind, u"A"_s);
    // The sizes stay unset when the row gives 0, because an absent size is what leads to the
    // default ratio.
    if (width > 0) {
        artifact.previewWidth = width;
        artifact.previewHeight = height;
    }
    QCOMPARE(artifact.previewAspectRatio(), ratio);
    StorageArtifactModel model;
    model.setArtifacts({artifact}, {});
    QCOMPARE(model.index(0, 0).data(StorageArtifactModel::AspectRatioRole).toDouble(), ratio);
    const QList<QRectF> rects = StorageArtifactGeometry::masonry({ratio}, 500);
    QCOMPARE(rects.at(0).height(), 244.0 / ratio + 94);
}

void TestStoragePage::cardTexts_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("collectionIds");
    QTest::addColumn<QString>("tagLine");
    QTest::newRow("three tags") << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList()
                                << u"#a  #b  #c"_s;
    QTest::newRow("one collection") << QStringList() << QStringList{u"col"_s} << u"▣ Mood"_s;
    // An id with no matching collection adds nothing, not even the collection sign, so the line
    // stays empty.
    QTest::newRow("unknown collection") << QStringList() << QStringList{u"gone"_s} << QString();
    QTest::newRow("neither") << QStringList() << QStringList() << QString();
    QTest::newRow("both") << QStringList{u"x"_s} << QStringList{u"col"_s} << u"#x  ▣ Mood"_s;
}

// Checks the texts the model prepares for a card. The artifact knows only collection ids; the
// names come from the list passed as the second argument of setArtifacts().
void TestStoragePage::cardTexts()
{
    QFETCH(QStringList, tags);
    QFETCH(QStringList, collectionIds);
    QFETCH(QString, tagLine);
    StorageArtifact artifact = record(u"a"_s, u"image"_s, u"A"_s);
    artifact.tags = tags;
    artifact.collectionIds = collectionIds;
    artifact.updatedAt = QDateTime(QDate(2026, 3, 4), QTime(12, 0));
    StorageCollection collection;
    collection.id = u"col"_s;
    collection.name = u"Mood"_s;
    StorageArtifactModel model;
    model.setArtifacts({artifact}, {collection});
    const QModelIndex index = model.index(0, 0);
    QCOMPARE(index.data(StorageArtifactModel::TagLineRole).toString(), tagLine);
    // Without a version the size is 0 B.
    QCOMPARE(index.data(StorageArtifactModel::MetaLineRole).toString(),
             u"IMAGE · 0 B · 2026-03-04"_s);
    QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), u"storage-artifact-a"_s);
}

void TestStoragePage::thumbnailKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cardPreview");
    QTest::addColumn<QString>("playback");
    QTest::addColumn<QString>("expectedUrl");
    // Covers which artifacts get a thumbnail address. An image uses its card preview and a video
    // falls back to its playback address; a document gets none even with a preview, and a bare
    // path without scheme and host is not accepted.
    QTest::newRow("image card preview")
        << u"image"_s << u"https://x/c.png"_s << QString() << u"https://x/c.png"_s;
    QTest::newRow("video playback only")
        << u"video"_s << QString() << u"https://x/v.mp4"_s << u"https://x/v.mp4"_s;
    QTest::newRow("document with preview")
        << u"document"_s << u"https://x/c.png"_s << QString() << QString();
    QTest::newRow("bare path") << u"image"_s << u"/files/c.png"_s << QString() << QString();
    QTest::newRow("no url") << u"image"_s << QString() << QString() << QString();
}

void TestStoragePage::thumbnailKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, cardPreview);
    QFETCH(QString, playback);
    QFETCH(QString, expectedUrl);
    StorageArtifact artifact = record(u"a"_s, kind, u"A"_s);
    // A null string in the row means that the field stays unset, which is different from setting
    // it to an empty address.
    if (!cardPreview.isNull())
        artifact.cardPreviewUrl = cardPreview;
    if (!playback.isNull())
        artifact.playbackUrl = playback;
    StorageArtifactModel model;
    model.setArtifacts({artifact}, {});
    QCOMPARE(model.index(0, 0).data(StorageArtifactModel::PreviewUrlRole).toString(), expectedUrl);
}

void TestStoragePage::shortDateAndLabels()
{
    // The year is filled up to four digits, so dates keep one width and sort as text.
    QCOMPARE(StorageLabels::shortDate(QDateTime(QDate(987, 1, 2), QTime(1, 0))), u"0987-01-02"_s);
    const StorageTexts en(false);
    const StorageTexts zh(true);
    StorageArtifact artifact = record(u"a"_s, u"cad"_s, u"A"_s);
    artifact.source = StorageArtifactSource{.kind = u"k"_s, .category = u"cad"_s};
    QCOMPARE(StorageLabels::sourceLabel(en, artifact), u"CAD"_s);
    QCOMPARE(StorageLabels::sourceLabel(zh, artifact), u"CAD"_s);
    // A category the labels do not know, and further down a missing source, both end in "Other"
    // instead of an empty label. Unknown kinds likewise fall back to the file glyph.
    artifact.source->category = u"weird"_s;
    QCOMPARE(StorageLabels::sourceLabel(en, artifact), u"Other"_s);
    artifact.source.reset();
    QCOMPARE(StorageLabels::sourceLabel(en, artifact), u"Other"_s);
    QCOMPARE(StorageLabels::kindGlyph(u"code_project"_s), LucideGlyphs::kCode);
    QCOMPARE(StorageLabels::kindGlyph(u"mystery"_s), LucideGlyphs::kFile);
    const ContentReportTarget target = StorageLabels::reportTarget(artifact);
    QCOMPARE(target.surface, u"storage_media"_s);
    QCOMPARE(target.reference, u"a"_s);
    // The key is present with a null value when the artifact has no content URL, so at() can be
    // used on it without a missing-key error.
    QVERIFY(target.content.at("content_url").is_null());
    QCOMPARE(QString::fromStdString(target.content.at("kind").get<std::string>()), u"cad"_s);
}

// Opens each state in two languages and two brightness modes, seven states each, 28 windows in
// all. The pages are opened and grabbed even without a folder, so the test also checks that each
// state can be painted.
void TestStoragePage::screenshots()
{
    const QString folder = qEnvironmentVariable("KESTRIN_STORAGE_SHOTS");
    struct Shot
    {
        QString name;
        bool signedIn;
        StorageLayout layout;
        StorageView view;
        bool artifacts;
        // Needs no value in the other rows thanks to its default; the last row sets it to let the
        // connection drop instead of sending a listing.
        bool unreachable = false;
    };
    const QList<Shot> shots{
        {u"block"_s, true, StorageLayout::block, StorageView::all, true},
        {u"grid"_s, true, StorageLayout::grid, StorageView::all, true},
        {u"list"_s, true, StorageLayout::list, StorageView::all, true},
        {u"empty"_s, true, StorageLayout::block, StorageView::all, false},
        {u"trash"_s, true, StorageLayout::block, StorageView::deleted, false},
        {u"signed-out"_s, false, StorageLayout::block, StorageView::all, false},
        {u"unreachable"_s, true, StorageLayout::block, StorageView::all, false, true},
    };
    for (const AppStrings *texts : {&AppStrings::english(), &AppStrings::chinese()}) {
        for (VantleBrightness brightness : {VantleBrightness::Light, VantleBrightness::Dark}) {
            for (const Shot &shot : shots) {
                PageHarness h(shot.signedIn, *texts, brightness);
                Json items = Json::array();
                if (shot.artifacts) {
                    // Kinds repeat every three cards and widths every four, so the nine cards mix
                    // both. The widths 400, 520, 640 and 760 over a height of 500 give ratios from
                    // 0.8 to 1.52, which makes the block layout uneven.
                    for (int i = 0; i < 9; ++i) {
                        Json item = StoragePageHarness::artifact(u"s%1"_s.arg(i),
                                                                 i % 3 == 0   ? u"video"_s
                                                                 : i % 3 == 1 ? u"image"_s
                                                                              : u"code"_s,
                                                                 u"Sample artifact %1"_s.arg(i));
                        item["previewDimensions"] = {{"width", 400 + 120 * (i % 4)},
                                                     {"height", 500}};
                        item["tags"] = Json::array({"demo"});
                        item["userState"] = {{"favorited", i % 4 == 0}};
                        item["version"] = {{"id", "v"}, {"bytes", 1024 * 1024 * (i + 1)}};
                        items.push_back(item);
                    }
                }
                // A next cursor accompanies the filled listings, so that their pictures include
                // the paging row.
                Json page = StoragePageHarness::listing(
                    items, shot.artifacts ? std::optional<QString>(u"c2"_s) : std::nullopt);
                h.session.service.route("GET",
                                        "/api/artifacts",
                                        shot.unreachable ? FakeResponse::dropped()
                                                         : FakeResponse::json(page));
                h.open();
                QVERIFY(h.settle());
                h.state->setLayout(shot.layout);
                // The view is changed after the layout, and settle() is called again because a
                // change of view can bring a new listing. The short wait then lets the widgets
                // take their final places before the grab.
                h.state->changeView(shot.view);
                QVERIFY(h.settle());
                QTest::qWait(20);
                const QImage image = h.window.grab().toImage();
                QVERIFY(!image.isNull());
                if (!folder.isEmpty()) {
                    QDir().mkpath(folder);
                    const QString name = u"%1/%2-%3-%4.png"_s.arg(
                        folder,
                        shot.name,
                        brightness == VantleBrightness::Dark ? u"dark"_s : u"light"_s,
                        texts->isChinese() ? u"zh"_s : u"en"_s);
                    QVERIFY(image.save(name));
                }
            }
        }
    }
}

// Runs the page against a store filled with seed data instead of fixed answers. It starts signed
// out, so nothing is loaded before the store, the memberships and the organisation are in place.
void TestStoragePage::demoWorkspaceShowsItsArtifactsWithThumbnails()
{
    PageHarness h(false);
    // The harness's fixed answers for these paths are removed first, so that the store installed
    // below is the one to reply.
    for (const char *path :
         {"/api/artifacts", "/api/artifacts/storage-usage", "/api/artifact-collections"})
        h.session.service.removeRoute("GET", path);
    StorageDevStore::installOn(h.session.service, storageSeed());
    h.session.setMemberships(
        Json::array({SessionFixture::membership(u"org-kestrel-team"_s, u"organization"_s),
                     SessionFixture::membership(demoPersonalOrg(), u"personal"_s)}));
    h.session.signIn();
    // The personal workspace is chosen before open(), so the first listing already belongs to it.
    awaitTask(h.session.controller->switchOrg(demoPersonalOrg()));
    QTemporaryDir folder;
    ImageFileCache cache(folder.filePath(u"images"_s));
    // The cache gets the service's own address as its origin before the page uses it to load
    // thumbnails.
    cache.setApiOrigin(h.session.config.apiBaseUrl);
    h.open(&cache);
    QVERIFY(h.settle());
    QTRY_VERIFY(h.visibleCount() > 0);
    QVERIFY(h.state->usage().has_value());
    QVERIFY(!h.state->collections().isEmpty());
    // The thumbnails come from the service with the session's organisation.
    QTRY_VERIFY_WITH_TIMEOUT(h.page->imageLoader()->cachedCount() > 0, 8000);
    const QString shots = qEnvironmentVariable("KESTRIN_STORAGE_SHOTS");
    QTest::qWait(300);
    if (!shots.isEmpty())
        QVERIFY(h.window.grab().save(shots + u"/demo-personal.png"_s));
    // Keeps the ids of the personal workspace for the comparison after the switch, when the state
    // will hold other artifacts.
    const QStringList personal = [&h] {
        QStringList ids;
        for (const StorageArtifact &artifact : h.state->artifacts())
            ids.append(artifact.id);
        return ids;
    }();

    // The page stays open during the switch and is expected to load the other organisation by
    // itself. A different first artifact and the loaded organisation id show that no old listing
    // was kept.
    awaitTask(h.session.controller->switchOrg(u"org-kestrel-team"_s));
    QVERIFY(h.settle());
    QTRY_VERIFY(!h.state->artifacts().isEmpty());
    QVERIFY(h.state->artifacts().constFirst().id != personal.value(0));
    QCOMPARE(h.state->loadedOrgId(), std::optional<QString>(u"org-kestrel-team"_s));
}

// Works through the page with accessible actions and values where a screen reader would use them.
// Return in the search box is the one step sent as a key.
void TestStoragePage::drivenThroughAccessibility()
{
    PageHarness h;
    h.session.service.route("GET", "/api/artifacts", [](const RecordedRequest &request) {
        const bool first = request.queryValue(u"cursor").isNull();
        return FakeResponse::json(StoragePageHarness::listing(
            threeArtifacts(), first ? std::optional<QString>(u"c2"_s) : std::nullopt));
    });
    h.open();
    QVERIFY(h.settle());
    // Uses the press action where the widget has one and toggle otherwise, so one helper serves
    // plain buttons and those that switch. A failed QVERIFY returns from this lambda only; the
    // test function goes on, but counts as failed.
    const auto press = [](QWidget *widget) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible && accessible->actionInterface());
        const QStringList actions = accessible->actionInterface()->actionNames();
        const QString action = actions.contains(QAccessibleActionInterface::pressAction())
                                   ? QAccessibleActionInterface::pressAction()
                                   : QAccessibleActionInterface::toggleAction();
        QVERIFY2(actions.contains(action), qPrintable(actions.join(u',')));
        accessible->actionInterface()->doAction(action);
    };

    // A view tab.
    h.session.service.clearRequests();
    press(h.find<QWidget>(u"storage-view-favorites"_s));
    QTRY_COMPARE(h.state->view(), StorageView::favorites);
    QVERIFY(h.settle());
    QTRY_COMPARE(h.listings().size(), 1);

    // The search box takes its text through the accessible value, then Return submits.
    auto *search = h.find<QLineEdit>(u"storage-search"_s);
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(search);
    QVERIFY(field);
    QCOMPARE(field->text(QAccessible::Name), u"Search artifacts"_s);
    // Sets the whole text in one step through the accessible interface, without key events. The
    // next check makes sure that it reached the field itself.
    field->setText(QAccessible::Value, u"clip"_s);
    QCOMPARE(search->text(), u"clip"_s);
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(h.settle());
    QTRY_COMPARE(h.listings().last().queryValue(u"q"), u"clip"_s);

    // The sort direction, a layout segment and the next page.
    press(h.find<QWidget>(u"storage-sort-direction"_s));
    QTRY_COMPARE(h.state->sortDirection(), StorageSortDirection::ascending);
    QCOMPARE(QAccessible::queryAccessibleInterface(h.find<QWidget>(u"storage-sort-direction"_s))
                 ->text(QAccessible::Name),
             u"Ascending"_s);
    QVERIFY(h.settle());
    press(h.find<QWidget>(u"storage-layout-list"_s));
    QTRY_COMPARE(h.state->layout(), StorageLayout::list);
    QTRY_VERIFY(h.find<QPushButton>(u"storage-next-page"_s)->isVisible());
    // A pressed push button clicks after its short press animation.
    press(h.find<QWidget>(u"storage-next-page"_s));
    QTRY_COMPARE(h.state->pageIndex(), 1);
    QVERIFY(h.settle());
    // Looks at the last request, since the search and the sort change have sent listings of their
    // own since the log was cleared.
    QCOMPARE(h.listings().last().queryValue(u"cursor"), u"c2"_s);

    // The cards are items of the artifact list, named by their keys.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(h.page->artifactView());
    QTRY_COMPARE(list->childCount(), 3);
    QCOMPARE(list->child(0)->text(QAccessible::Name), u"storage-artifact-i1"_s);
    QVERIFY(!list->child(0)->rect().isEmpty());
}

namespace {

// Files to pick, written once per test.
QList<StorageUploadFile> pickable(QTemporaryDir &folder, const QStringList &names, qint64 size = 64)
{
    // Writes real files, because an upload reads them by path. The folder deletes its contents
    // when it is destroyed, so the caller must keep it until the upload has ended. The size is the
    // number of bytes: 2048 later reads "2.0 KB".
    QList<StorageUploadFile> files;
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(size, 'u'));
        files.append(StorageUploadFile::fromPath(file.fileName()));
    }
    return files;
}

// Puts a fixed choice in place of the file dialog. The lambda owns a copy of the list, so the
// caller's list may go away, and picking again in the same test gives the same files.
void pickFrom(StoragePageState &state, const QList<StorageUploadFile> &files)
{
    state.setPickFiles([files]() -> QCoro::Task<QList<StorageUploadFile>> {
        QList<StorageUploadFile> picked = files;
        co_return picked;
    });
}

// Collects the display text of each row from the card's model, in order. One comparison then
// covers the number of rows, their order and their wording.
QStringList rowTexts(const StorageUploadQueueCard *card)
{
    QStringList texts;
    for (int row = 0; row < card->model()->rowCount(); ++row)
        texts.append(card->model()->index(row).data().toString());
    return texts;
}

// One failed server session, "s9", in the Uploads view; removing it answers.
void routeFailedServerUpload(PageHarness &h)
{
    // Must be called before open(), so that the failed session is already there when the page
    // first asks for the upload sessions.
    h.session.service.route("GET",
                            "/api/artifacts/upload-sessions",
                            FakeResponse::json({{"uploads",
                                                 {{{"id", "s9"},
                                                   {"artifactId", "x9"},
                                                   {"filename", "old.mov"},
                                                   {"bytes", 1024},
                                                   {"status", "failed"},
                                                   {"reason", "Too large"}}}}}));
    h.session.service.route("DELETE", "/api/artifacts/upload-sessions/s9", FakeResponse::json({}));
}

} // namespace

// Follows the button through three states: hidden when the service does not allow uploads, enabled
// when it does, and disabled while a batch is running.
void TestStoragePage::uploadButtonFollowsCapabilityAndBatch()
{
    PageHarness h;
    h.session.service.route(
        "GET",
        "/api/artifacts",
        FakeResponse::json({{"artifacts", Json::array()}, {"capabilities", {{"upload", false}}}}));
    h.open();
    QVERIFY(h.settle());
    auto *upload = h.find<QToolButton>(u"storage-upload"_s);
    QVERIFY(upload);
    // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
    // false if just a parent were hidden.
    QVERIFY(upload->isHidden());

    h.session.service.route(
        "GET", "/api/artifacts", FakeResponse::json(StoragePageHarness::listing(Json::array())));
    FakeResponse slow = FakeResponse::json({{"artifactId", "a1"}});
    // Slows the upload down, so there is time to see the disabled button. The later wait has a
    // longer limit to leave room for it.
    slow.delayMs = 300;
    h.session.service.route("POST", "/api/artifacts/uploads", slow);
    // The permission comes with the listing, so the button changes only after the listing has been
    // asked for again.
    h.state->retry();
    QVERIFY(h.settle());
    QVERIFY(upload->isVisible());
    QVERIFY(upload->isEnabled());
    QCOMPARE(upload->accessibleName(), u"Upload"_s);
    QTemporaryDir folder;
    pickFrom(*h.state, pickable(folder, {u"a.txt"_s}));
    // The button's accessible press starts the pick, as a click does.
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(upload);
    QVERIFY(button && button->actionInterface());
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(h.state->uploading());
    QVERIFY(!upload->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!h.state->uploading(), 5000);
    QVERIFY(upload->isEnabled());
    // One picked file makes one upload request.
    QCOMPARE(h.session.service.requests("POST", "/api/artifacts/uploads").size(), 1);
}

// Records each state the upload row passes through, not just the last one, and compares the whole
// sequence. The row offers removal while it waits and again once it is being scanned, but not
// while it uploads or is processed.
void TestStoragePage::directUploadRowAsTheUserSeesIt()
{
    PageHarness h;
    h.session.service.route(
        "GET", "/api/artifacts/upload-sessions", FakeResponse::json({{"uploads", Json::array()}}));
    FakeResponse slow =
        FakeResponse::json({{"artifact", StoragePageHarness::artifact(u"a1"_s, u"file"_s)},
                            {"scanStatus", "pending"}});
    slow.delayMs = 200;
    h.session.service.route("POST", "/api/artifacts/uploads", slow);
    h.open();
    QVERIFY(h.settle());
    QTemporaryDir folder;
    pickFrom(*h.state, pickable(folder, {u"photo.png"_s}, 2048));
    auto *card = h.page->uploadQueueCard();
    QVERIFY(card->isHidden());
    QStringList seen;
    const auto note = [card, &seen] {
        if (card->model()->rowCount() != 1)
            return;
        const auto row = card->model()
                             ->index(0)
                             .data(StorageUploadQueueModel::RowRole)
                             .value<StorageUploadQueueRow>();
        // Makes one short text from status, progress and removability. "Upload 0.05" is a running
        // row that can't be removed; the added x in "Queued 0 x" means that it can.
        const QString entry = StorageTexts().uploadStatusLabel(row.status) + u' ' +
                              QString::number(row.progress) + (row.removable ? u" x"_s : u""_s);
        // The model may signal more than once for the same content, so a repeat of the last entry
        // is skipped. The expected list then depends on real changes, not on how many signals
        // there were.
        if (seen.isEmpty() || seen.constLast() != entry)
            seen.append(entry);
    };
    connect(card->model(), &QAbstractItemModel::dataChanged, card, note);
    connect(card->model(), &QAbstractItemModel::modelReset, card, note);
    // Started without waiting, because the test has to see the card appear while the upload is
    // still running.
    runDetached(h.state->pickAndUpload());
    QTRY_VERIFY(card->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!h.state->uploading(), 5000);
    QCOMPARE(seen,
             (QStringList{u"Queued 0 x"_s,
                          u"Upload 0"_s,
                          u"Upload 0.05"_s,
                          u"Processing 1"_s,
                          u"Scanning 1 x"_s}));
    QCOMPARE(rowTexts(card), QStringList{u"photo.png, 2.0 KB, Scanning"_s});
}

// Tries three ways to act on the row: a click beside the button, the Delete key with an answer
// that fails, and a click on the button with one that succeeds.
void TestStoragePage::queueCardRemovesARowByItsButton()
{
    PageHarness h;
    routeFailedServerUpload(h);
    h.open();
    QVERIFY(h.settle());
    // Sessions known to the server appear on the card in the Uploads view, so the test must go
    // there before there is a row to remove.
    h.state->changeView(StorageView::uploads);
    auto *card = h.page->uploadQueueCard();
    QTRY_VERIFY(card->isVisible());
    QCOMPARE(rowTexts(card), QStringList{u"old.mov, 1.0 KB, Failed, Too large"_s});
    QListView *list = card->list();
    const QRect rowRect = list->visualRect(card->model()->index(0));
    // Asks the delegate where it paints the button, so the click follows the painted place if the
    // layout of the row changes.
    const QPoint button = StorageUploadQueueDelegate::removeRect(rowRect).center();
    // A click beside the button removes nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect.center() - QPoint(200, 0));
    QTest::qWait(20);
    QVERIFY(h.session.service.requests("DELETE", "/api/artifacts/upload-sessions/s9").isEmpty());
    // The keyboard reaches the button's action through the current row.
    list->setFocus();
    list->setCurrentIndex(card->model()->index(0));
    h.session.service.route("DELETE",
                            "/api/artifacts/upload-sessions/s9",
                            FakeResponse::error(500, u"boom"_s, u"Boom"_s));
    QTest::keyClick(list, Qt::Key_Delete);
    QTRY_COMPARE(h.session.service.requests("DELETE", "/api/artifacts/upload-sessions/s9").size(),
                 1);
    // Waits until the failed removal is over before trying again. The row must still be there
    // then, as the server did not remove the upload.
    QTRY_VERIFY(!h.state->removingUploadId());
    QCOMPARE(card->model()->rowCount(), 1);
    h.session.service.route("DELETE", "/api/artifacts/upload-sessions/s9", FakeResponse::json({}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button);
    QTRY_COMPARE(h.session.service.requests("DELETE", "/api/artifacts/upload-sessions/s9").size(),
                 2);
    QTRY_VERIFY(card->isHidden());
    QVERIFY(h.state->uploadStatuses().isEmpty());
}

// Checks the list, its row and the remove button as a tree of accessible objects: roles and names,
// links from parent to child and back, the place on screen and the action. At the end it checks
// objects that outlived their row.
void TestStoragePage::queueRemoveButtonIsAScreenReaderButton()
{
    PageHarness h;
    routeFailedServerUpload(h);
    h.open();
    QVERIFY(h.settle());
    h.state->changeView(StorageView::uploads);
    auto *card = h.page->uploadQueueCard();
    QTRY_VERIFY(card->isVisible());
    QListView *list = card->list();
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list);
    QVERIFY(rows);
    QCOMPARE(rows->role(), QAccessible::List);
    QCOMPARE(rows->childCount(), 1);
    QAccessibleInterface *row = rows->child(0);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QCOMPARE(row->text(QAccessible::Name), u"old.mov, 1.0 KB, Failed, Too large"_s);
    QCOMPARE(rows->indexOfChild(row), 0);
    QCOMPARE(row->parent(), rows);
    QCOMPARE(row->childCount(), 1);
    QAccessibleInterface *button = row->child(0);
    QCOMPARE(button->role(), QAccessible::PushButton);
    QCOMPARE(button->text(QAccessible::Name), u"Remove upload"_s);
    QCOMPARE(button->parent(), row);
    const QRect painted =
        StorageUploadQueueDelegate::removeRect(list->visualRect(card->model()->index(0)));
    // Accessible rectangles are in screen coordinates, while the delegate paints in those of the
    // viewport; hence mapToGlobal(). childAt() below takes screen coordinates too.
    QCOMPARE(button->rect(),
             QRect(list->viewport()->mapToGlobal(painted.topLeft()), painted.size()));
    QCOMPARE(row->childAt(button->rect().center().x(), button->rect().center().y()), button);
    QAccessibleActionInterface *actions = button->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    QVERIFY(h.session.service.requests("DELETE", "/api/artifacts/upload-sessions/s9").isEmpty());
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(h.session.service.requests("DELETE", "/api/artifacts/upload-sessions/s9").size(),
                 1);
    QTRY_VERIFY(card->isHidden());
    // The row went away with its button: both say so rather than act on another row.
    QCOMPARE(rows->childCount(), 0);
    QVERIFY(!button->isValid());
    QVERIFY(!row->isValid());
    // Pressed again after the row is gone. The object must still be there to answer, and the count
    // of deletions stays at 1.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(20);
    QCOMPARE(h.session.service.requests("DELETE", "/api/artifacts/upload-sessions/s9").size(), 1);
}

// Server sessions belong to the Uploads view, while a local upload shows in the other views as
// well. When both describe the same artifact, a single row remains.
void TestStoragePage::serverRowsOnlyInUploadsAndNeverTwice()
{
    PageHarness h;
    h.session.service.route(
        "GET",
        "/api/artifacts/upload-sessions",
        FakeResponse::json(
            {{"uploads",
              {{{"id", "s1"}, {"artifactId", "a1"}, {"filename", "one.txt"}, {"status", "pending"}},
               {{"id", "s2"},
                {"artifactId", "a2"},
                {"filename", "two.txt"},
                {"status", "uploading"}}}}}));
    // The upload is answered with the artifact id a1, which is also the artifact of the session
    // s1. That shared id is what joins the two rows.
    h.session.service.route("POST",
                            "/api/artifacts/uploads",
                            FakeResponse::json({{"artifactId", "a1"}, {"scanStatus", "pending"}}));
    h.open();
    QVERIFY(h.settle());
    auto *card = h.page->uploadQueueCard();
    // The sessions have been loaded while the card is still hidden. What keeps them off the card
    // is the view, not a missing answer.
    QTRY_COMPARE(h.state->uploadStatuses().size(), 2);
    QVERIFY(card->isHidden());
    h.state->changeView(StorageView::uploads);
    QTRY_COMPARE(card->model()->rowCount(), 2);
    QTemporaryDir folder;
    pickFrom(*h.state, pickable(folder, {u"one.txt"_s}));
    awaitTask(h.state->pickAndUpload());
    // The local row of a1 stands for the server's s1.
    QCOMPARE(rowTexts(card),
             (QStringList{u"one.txt, 64 B, Scanning"_s, u"two.txt, 0 B, Upload"_s}));
    const auto server = card->model()
                            ->index(1)
                            .data(StorageUploadQueueModel::RowRole)
                            .value<StorageUploadQueueRow>();
    // A server row always offers removal, which does nothing while it uploads.
    QVERIFY(server.removable);
    card->removeRow(1);
    QTest::qWait(20);
    QCOMPARE(card->model()->rowCount(), 2);
    h.state->changeView(StorageView::all);
    // Back in the All view the server's row for two.txt is gone and the local row for one.txt
    // stays.
    QCOMPARE(card->model()->rowCount(), 1);
}

// Photographs the queue card, and the whole page, with a quarantined server upload and two local
// ones of which the first is under way.
void TestStoragePage::uploadQueueShots()
{
    const QString folder = qEnvironmentVariable("KESTRIN_STORAGE_SHOTS");
    for (const AppStrings *texts : {&AppStrings::english(), &AppStrings::chinese()}) {
        for (VantleBrightness brightness : {VantleBrightness::Light, VantleBrightness::Dark}) {
            PageHarness h(true, *texts, brightness);
            h.session.service.route(
                "GET",
                "/api/artifacts/upload-sessions",
                FakeResponse::json({{"uploads",
                                     {{{"id", "s1"},
                                       {"artifactId", "x1"},
                                       {"filename", "quarantine-test.zip"},
                                       {"bytes", 48000000},
                                       {"status", "quarantined"},
                                       {"reason", "The security scan found a problem."}}}}}));
            FakeResponse slow = FakeResponse::json({{"artifactId", "a1"}});
            // Long enough to keep the upload unanswered while the pictures are taken.
            slow.delayMs = 2000;
            h.session.service.route("POST", "/api/artifacts/uploads", slow);
            h.open();
            QVERIFY(h.settle());
            h.state->changeView(StorageView::uploads);
            QVERIFY(h.settle());
            QTemporaryDir files;
            pickFrom(*h.state,
                     pickable(files, {u"holiday-video-final-cut.mp4"_s, u"notes.md"_s}, 5000));
            runDetached(h.state->pickAndUpload());
            QTRY_VERIFY(h.state->uploading());
            // Sets the progress by hand, so the picture does not depend on timing. The wait for
            // uploading() above makes sure that the queue has a first entry to change.
            h.state->updateUploadQueueItem(
                h.state->uploadQueue().constFirst().id, u"uploading"_s, 0.42);
            QTest::qWait(30);
            const QImage image = h.page->uploadQueueCard()->grab().toImage();
            QVERIFY(!image.isNull());
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                QVERIFY(image.save(u"%1/upload-queue-%2-%3.png"_s.arg(
                    folder,
                    brightness == VantleBrightness::Dark ? u"dark"_s : u"light"_s,
                    texts->isChinese() ? u"zh"_s : u"en"_s)));
                QVERIFY(h.window.grab().save(u"%1/upload-page-%2-%3.png"_s.arg(
                    folder,
                    brightness == VantleBrightness::Dark ? u"dark"_s : u"light"_s,
                    texts->isChinese() ? u"zh"_s : u"en"_s)));
            }
            // Deletes the page while the upload is still unanswered and the session is still
            // there. qWait() also carries out deferred deletions, so the page is gone before the
            // harness is taken down. h.page must not be used after this.
            h.page->deleteLater();
            QTest::qWait(0);
        }
    }
}

namespace {

// Polls until a child of type T is there and visible, as menus, dialogs and sheets open through
// the event loop. Without a name the type alone decides. When the time runs out the last lookup is
// returned, which is null if there is no such child, so callers check the result.
template <typename T> T *waitForChild(QWidget *root, const QString &name = {})
{
    T *found = nullptr;
    QTest::qWaitFor([&] {
        found = root->findChild<T *>(name);
        return found != nullptr && found->isVisible();
    });
    return found;
}

// Does nothing unless the folder variable is set, so tests can call it freely. The folder is
// created on demand.
void saveShot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("KESTRIN_STORAGE_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(folder + u'/' + name + u".png"_s);
}

// Gives endings such as "-dark-zh", so the pictures of the four combinations do not overwrite one
// another.
QString shotSuffix(const AppStrings &texts, VantleBrightness brightness)
{
    return (brightness == VantleBrightness::Dark ? u"-dark"_s : u"-light"_s) +
           (texts.isChinese() ? u"-zh"_s : u"-en"_s);
}

} // namespace

// Goes the whole way from the card's menu button to the stored change: the menu opens, its entry
// sends one request, the artifact becomes a favourite and the menu closes.
void TestStoragePage::menuOpensFromTheCardButtonAndRunsItsAction()
{
    PageHarness h;
    Json artifact = StoragePageHarness::artifact(u"a1"_s, u"image"_s, u"Harbor"_s);
    h.session.service.route(
        "GET",
        "/api/artifacts",
        FakeResponse::json(StoragePageHarness::listing(Json::array({artifact}))));
    h.session.service.route(
        "PUT", "/api/artifacts/a1/state", FakeResponse::json({{"state", {{"favorited", true}}}}));
    h.open(nullptr, true);
    QVERIFY(h.settle());
    StorageArtifactView *view = h.page->artifactView();
    const QModelIndex index = h.indexOf(u"a1"_s);
    QVERIFY(index.isValid());
    // The menu button is painted by the view and is no widget, so the click goes to the viewport
    // at the place the view names for this card.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->menuRect(index).center());
    // Searched from the window, because the menu opens on the navigator and not inside the page.
    auto *menu = waitForChild<StorageArtifactActionsMenu>(&h.window);
    QVERIFY(menu);
    auto *favorite = menu->findChild<QPushButton *>(u"storage-menu-favorite"_s);
    QVERIFY(favorite);
    QCOMPARE(favorite->accessibleName(), u"Add to favorites"_s);
    QVERIFY(menu->findChild<QPushButton *>(u"storage-menu-delete"_s));
    QCOMPARE(favorite->height(), StorageArtifactActionsMenu::kItemHeight);
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(favorite);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(h.session.service.requests("PUT", "/api/artifacts/a1/state").size(), 1);
    QTRY_VERIFY(h.state->artifacts().constFirst().userState.favorited);
    QTRY_VERIFY(!h.window.findChild<StorageArtifactActionsMenu *>());
}

// Return submits a usable title and does nothing for a blank one. Spaces around the title are
// removed, so "  Dock  " gives "Dock".
void TestStoragePage::renameDialogSubmitsOnEnterAndRefusesBlank()
{
    PageHarness h;
    h.open(nullptr, true);
    QVERIFY(h.settle());
    // The outer optional tells whether the dialog has ended and the inner one holds its answer. A
    // dialog that is still open thus differs from one that ended without a title.
    std::optional<std::optional<QString>> result;
    QCoro::connect(StorageDialogs::rename(h.page, u"Harbor"_s),
                   h.page,
                   [&result](std::optional<QString> title) { result = title; });
    auto *field = waitForChild<QLineEdit>(&h.window, u"storage-rename-field"_s);
    QVERIFY(field);
    QCOMPARE(field->text(), u"Harbor"_s);
    QCOMPARE(field->maxLength(), StorageDialogs::kMaxTitleLength);
    field->setText(u"   "_s);
    QTest::keyClick(field, Qt::Key_Return);
    // Gives a wrong submission time to arrive; an empty result right after the key would prove
    // little.
    QTest::qWait(20);
    QVERIFY(!result);
    field->setText(u"  Dock  "_s);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, std::optional<QString>(u"Dock"_s));
}

void TestStoragePage::detailsDialogOffersOrganizationOnlyWhenAllowed_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("shown");
    QTest::newRow("private, not allowed") << u"owner"_s << false << 1 << u"owner"_s;
    // An artifact that is already shared with the organisation keeps that choice, even where it
    // may not be newly offered. Otherwise the dialog could not show the present setting.
    QTest::newRow("tenant, not allowed") << u"tenant"_s << false << 2 << u"tenant"_s;
    QTest::newRow("private, allowed") << u"owner"_s << true << 2 << u"owner"_s;
    // A scope the dialog does not know is shown as "owner", and the test expects the saved draft
    // to carry that shown value too.
    QTest::newRow("unknown scope") << u"public"_s << true << 2 << u"owner"_s;
}

// Opens the dialog with a given scope and permission, checks the choices offered, then edits and
// saves to see how the fields are cleaned up.
void TestStoragePage::detailsDialogOffersOrganizationOnlyWhenAllowed()
{
    QFETCH(QString, scope);
    QFETCH(bool, allowed);
    QFETCH(int, options);
    QFETCH(QString, shown);
    PageHarness h;
    h.open(nullptr, true);
    QVERIFY(h.settle());
    StorageArtifact artifact;
    artifact.title = u"Harbor"_s;
    artifact.description = u"Dawn"_s;
    artifact.tags = {u"sea"_s, u"sky"_s};
    artifact.accessScope = scope;
    std::optional<std::optional<StorageArtifactDetailsDraft>> result;
    QCoro::connect(StorageDialogs::editDetails(h.page, artifact, allowed),
                   h.page,
                   [&result](std::optional<StorageArtifactDetailsDraft> draft) { result = draft; });
    auto *access = waitForChild<ModalSelectField>(&h.window, u"storage-details-access"_s);
    QVERIFY(access);
    QCOMPARE(access->options().size(), options);
    QCOMPARE(access->value().toString(), shown);
    auto *tags = h.window.findChild<QLineEdit *>(u"storage-details-tags"_s);
    QCOMPARE(tags->text(), u"sea, sky"_s);
    auto *title = h.window.findChild<QLineEdit *>(u"storage-details-title"_s);
    // Enter in a single-line field does not submit; a blank title stays open.
    QTest::keyClick(title, Qt::Key_Return);
    title->setText(u" "_s);
    auto *save = h.window.findChild<QPushButton *>(u"storage-details-confirm"_s);
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::qWait(20);
    QVERIFY(!result);
    title->setText(u" Dock "_s);
    // The repeated tag is dropped and the order of first appearance kept, so "a, b, a" becomes a
    // and b.
    tags->setText(u"a, b, a"_s);
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_VERIFY(result.has_value());
    QVERIFY(result->has_value());
    QCOMPARE((*result)->title, u"Dock"_s);
    QCOMPARE((*result)->description, u"Dawn"_s);
    QCOMPARE((*result)->tags, (QStringList{u"a"_s, u"b"_s}));
    QCOMPARE((*result)->accessScope, shown);
}

// Shows a current version with content and an old one without, and checks the subtitles, the
// download button and the sheet for an empty history.
void TestStoragePage::versionsSheetRows()
{
    PageHarness h;
    h.open(nullptr, true);
    QVERIFY(h.settle());
    StorageArtifact artifact;
    artifact.title = u"Harbor"_s;
    StorageArtifactVersionHistory current;
    current.id = u"v2"_s;
    current.number = 2;
    current.status = u"ready"_s;
    current.bytes = 2048;
    current.current = true;
    current.createdAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    current.finalizedAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    current.contentUrl = u"https://files.example/v2"_s;
    StorageArtifactVersionHistory old;
    old.id = u"v1"_s;
    old.number = 1;
    old.status = u"ready"_s;
    old.createdAt = QDateTime(QDate(2026, 2, 1), QTime(10, 0));
    // The date is the one of finishing, 2 March, if there is one, and not the day of creation, 1
    // March. The old version has neither that date nor a size, so it shows its creation date and 0
    // B.
    QCOMPARE(StorageVersionsSheet::subtitle(current), u"2.0 KB · ready · 2026-03-02"_s);
    QCOMPARE(StorageVersionsSheet::subtitle(old), u"0 B · ready · 2026-02-01"_s);
    QList<QString> downloaded;
    runDetached(StorageVersionsSheet::show(
        h.page, artifact, {current, old}, [&downloaded](const StorageArtifactVersionHistory &v) {
            downloaded.append(v.id);
        }));
    auto *sheet = waitForChild<StorageVersionsSheet>(&h.window);
    QVERIFY(sheet);
    QVERIFY(sheet->height() <= AppModalSheet::kMaxHeight);
    QListView *list = sheet->list();
    QCOMPARE(list->model()->rowCount(), 2);
    // The old version has no content: its button does nothing.
    sheet->downloadRow(1);
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, StorageVersionsSheet::downloadRect(first).center());
    // Just v2 was reported, so the earlier call for row 1 had no effect. The sheet stays open
    // after a download, ready for another.
    QCOMPARE(downloaded, QList<QString>{u"v2"_s});
    QVERIFY(sheet->isVisible());
    saveShot(sheet, u"versions-sheet"_s);
    QTest::keyClick(sheet, Qt::Key_Escape);

    runDetached(StorageVersionsSheet::show(h.page, artifact, {}, {}));
    QTRY_VERIFY(h.window.findChild<QLabel *>(u"storage-versions-empty"_s));
}

// Takes pictures of the menu and three dialogs in both languages and both brightness modes. They
// are opened one after another, and each is dismissed in turn through its own Cancel button, or
// Escape for the menu.
void TestStoragePage::actionShots()
{
    for (const AppStrings *texts : {&AppStrings::english(), &AppStrings::chinese()}) {
        for (VantleBrightness brightness : {VantleBrightness::Light, VantleBrightness::Dark}) {
            PageHarness h(true, *texts, brightness);
            Json artifact = StoragePageHarness::artifact(u"a1"_s, u"dataset"_s, u"Harbor survey"_s);
            artifact["contentUrl"] = "https://files.example/a1";
            artifact["permissions"]["download"] = true;
            artifact["tags"] = Json::array({"sea", "survey"});
            h.session.service.route(
                "GET",
                "/api/artifacts",
                FakeResponse::json(StoragePageHarness::listing(Json::array({artifact}))));
            h.open(nullptr, true);
            QVERIFY(h.settle());
            const QString suffix = shotSuffix(*texts, brightness);
            StorageArtifactView *view = h.page->artifactView();
            QTest::mouseClick(
                view->viewport(), Qt::LeftButton, {}, view->menuRect(h.indexOf(u"a1"_s)).center());
            QVERIFY(waitForChild<StorageArtifactActionsMenu>(&h.window));
            QTest::qWait(30);
            saveShot(&h.window, u"menu"_s + suffix);
            // Escape goes to the widget that has the focus, as a real key press would; the window
            // receives it if nothing has the focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &h.window,
                            Qt::Key_Escape);
            QTRY_VERIFY(!h.window.findChild<StorageArtifactActionsMenu *>());

            runDetached(StorageDialogs::rename(h.page, u"Harbor survey"_s));
            QVERIFY(waitForChild<QLineEdit>(&h.window, u"storage-rename-field"_s));
            QTest::qWait(30);
            saveShot(&h.window, u"rename"_s + suffix);
            QTest::mouseClick(h.window.findChild<QPushButton *>(u"storage-rename-cancel"_s),
                              Qt::LeftButton);
            QTRY_VERIFY(!h.window.findChild<QLineEdit *>(u"storage-rename-field"_s));

            runDetached(
                StorageDialogs::editDetails(h.page, h.state->artifacts().constFirst(), true));
            QVERIFY(waitForChild<ModalSelectField>(&h.window, u"storage-details-access"_s));
            QTest::qWait(30);
            saveShot(&h.window, u"details"_s + suffix);
            QTest::mouseClick(h.window.findChild<QPushButton *>(u"storage-details-cancel"_s),
                              Qt::LeftButton);

            runDetached(StorageDialogs::confirm(h.page,
                                                StorageTexts(texts->isChinese()).deleteConfirm(),
                                                StorageTexts(texts->isChinese()).actionDelete()));
            QVERIFY(waitForChild<QLabel>(&h.window, u"storage-confirm-message"_s));
            QTest::qWait(30);
            saveShot(&h.window, u"confirm"_s + suffix);
            QTest::mouseClick(h.window.findChild<QPushButton *>(u"storage-confirm-cancel"_s),
                              Qt::LeftButton);
        }
    }
}

namespace {

// Three reports with the ids b1 to b3, of which the last may not be managed by the user. The
// selection tests use it to show that b3 is left out.
Json bulkListing()
{
    Json artifacts = Json::array();
    for (int i = 1; i <= 3; ++i) {
        Json artifact =
            StoragePageHarness::artifact(u"b%1"_s.arg(i), u"document"_s, u"Report %1"_s.arg(i));
        artifact["permissions"]["manage"] = i != 3;
        artifacts.push_back(artifact);
    }
    return StoragePageHarness::listing(artifacts);
}

} // namespace

void TestStoragePage::manageCollectionsButtonOpensTheManager_data()
{
    QTest::addColumn<QString>("way");
    // One row for each way of pressing a button that the helper knows, so a new way there is
    // tested here without a change.
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

// The button has to open the manager in whichever way it is pressed. No collection is set up, so
// the sheet is expected to show its empty label.
void TestStoragePage::manageCollectionsButtonOpensTheManager()
{
    QFETCH(QString, way);
    PageHarness h;
    h.open(nullptr, true);
    QVERIFY(h.settle());
    auto *button = h.find<QToolButton>(u"storage-manage-collections"_s);
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->toolTip(), u"Manage collections"_s);
    QVERIFY(ButtonDrive::drive(button, way));
    auto *sheet = waitForChild<StorageManageCollectionsSheet>(&h.window);
    QVERIFY(sheet);
    // The owner of a personal workspace picks no type.
    QVERIFY(!sheet->typeField()->isVisibleTo(sheet));
    QVERIFY(sheet->emptyLabel()->isVisible());
}

// Opens two sheets from the same card menu, one after the other. The share permission and a
// collection the user can manage are set up so that the menu offers both entries.
void TestStoragePage::menuOpensTheSharingAndCollectionSheets()
{
    PageHarness h;
    Json artifact = StoragePageHarness::artifact(u"a1"_s, u"image"_s, u"Harbor"_s);
    artifact["permissions"]["share"] = true;
    h.session.service.route(
        "GET",
        "/api/artifacts",
        FakeResponse::json(StoragePageHarness::listing(Json::array({artifact}))));
    h.session.service.route(
        "GET",
        "/api/artifact-collections",
        FakeResponse::json(
            {{"collections", {{{"id", "c1"}, {"name", "Mine"}, {"canManage", true}}}}}));
    h.session.service.route(
        "GET", "/api/artifacts/a1/grants", FakeResponse::json({{"grants", Json::array()}}));
    h.session.service.route(
        "GET", "/api/artifacts/a1/share-links", FakeResponse::json({{"links", Json::array()}}));
    h.open(nullptr, true);
    QVERIFY(h.settle());
    // Waits for the collections to arrive, because the right to manage them is needed before the
    // menu is opened.
    QTRY_VERIFY(h.state->canManageCollections());
    StorageArtifactView *view = h.page->artifactView();
    for (const QString &item : {u"share"_s, u"collections"_s}) {
        const QModelIndex index = h.indexOf(u"a1"_s);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->menuRect(index).center());
        auto *menu = waitForChild<StorageArtifactActionsMenu>(&h.window);
        QVERIFY(menu);
        auto *button = menu->findChild<QPushButton *>(u"storage-menu-"_s + item);
        QVERIFY(button);
        QVERIFY(ButtonDrive::drive(button, u"press action"_s));
        // The two branches have different pointer types, so both are turned into QWidget pointers.
        // The sharing sheet is cast back below, in the branch where its type is known.
        QWidget *sheet =
            item == u"share"
                ? static_cast<QWidget *>(waitForChild<StorageSharingSheet>(&h.window))
                : static_cast<QWidget *>(waitForChild<StorageMembershipSheet>(&h.window));
        QVERIFY(sheet);
        if (item == u"share") {
            auto *sharing = static_cast<StorageSharingSheet *>(sheet);
            // The sheet loads its grants and links after it opens. The height is checked once they
            // are in, when the content has its full size.
            QTRY_VERIFY(!sharing->state()->loading());
            QVERIFY(sharing->height() <= h.window.height() * StorageSharingSheet::kHeightShare);
        }
        // The modal's own "Close" row closes it.
        AppModalSheet *modal = nullptr;
        // Climbs from the sheet to the modal that holds it. The loop ends at the first
        // AppModalSheet, or with null when there is no parent left.
        for (QWidget *parent = sheet->parentWidget(); parent && !modal;
             parent = parent->parentWidget())
            modal = qobject_cast<AppModalSheet *>(parent);
        QVERIFY(modal);
        QTest::mouseClick(modal->closeButton(), Qt::LeftButton);
        // Waits for the sheet to be gone, so the next round can reach the card again and does not
        // find the old sheet.
        QTRY_VERIFY(!h.window.findChild<StorageSharingSheet *>());
        QTRY_VERIFY(!h.window.findChild<StorageMembershipSheet *>());
    }
}

void TestStoragePage::selectPage_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

// The box for the whole page exists in the list layout only. It selects what the user may manage,
// b1 and b2 but not b3, and a second press clears the selection.
void TestStoragePage::selectPage()
{
    QFETCH(QString, way);
    PageHarness h;
    h.session.service.route("GET", "/api/artifacts", FakeResponse::json(bulkListing()));
    h.open();
    QVERIFY(h.settle());
    auto *selectPage = h.find<QCheckBox>(u"storage-select-page"_s);
    QVERIFY(selectPage->isHidden());
    h.state->setLayout(StorageLayout::list);
    QVERIFY(selectPage->isVisible());
    QVERIFY(h.find<StorageBulkActionsCard>(u"storage-bulk-actions"_s)->isHidden());
    QVERIFY(ButtonDrive::drive(selectPage, way));
    QCOMPARE(h.state->selectedIds(), (QSet<QString>{u"b1"_s, u"b2"_s}));
    // Counts as checked although b3 is not selected: a row that can't be selected does not keep
    // the box from being full.
    QVERIFY(selectPage->isChecked());
    QVERIFY(h.find<StorageBulkActionsCard>(u"storage-bulk-actions"_s)->isVisible());
    QVERIFY(ButtonDrive::drive(selectPage, way));
    QVERIFY(h.state->selectedIds().isEmpty());
}

// Selects by mouse and deselects by keyboard, and checks that the bulk card appears with the first
// selection and goes with the last.
void TestStoragePage::rowCheckboxSelectsAndTheBulkCardFollows()
{
    PageHarness h;
    h.session.service.route("GET", "/api/artifacts", FakeResponse::json(bulkListing()));
    h.open();
    QVERIFY(h.settle());
    h.state->setLayout(StorageLayout::list);
    // Lets the view place its rows for the new layout, since the click positions below are
    // computed from them.
    QTest::qWait(20);
    StorageArtifactView *view = h.page->artifactView();
    const QModelIndex first = h.indexOf(u"b1"_s);
    QTest::mouseClick(view->viewport(),
                      Qt::LeftButton,
                      {},
                      StorageArtifactDelegate::checkboxRect(view->visualRect(first)).center());
    QCOMPARE(h.state->selectedIds(), QSet<QString>{u"b1"_s});
    // The row the user may not manage has no box: the same spot opens nothing and selects
    // nothing.
    const QModelIndex third = h.indexOf(u"b3"_s);
    QTest::mouseClick(view->viewport(),
                      Qt::LeftButton,
                      {},
                      StorageArtifactDelegate::checkboxRect(view->visualRect(third)).center());
    QCOMPARE(h.state->selectedIds(), QSet<QString>{u"b1"_s});
    auto *card = h.find<StorageBulkActionsCard>(u"storage-bulk-actions"_s);
    QVERIFY(card->isVisible());
    QCOMPARE(card->findChild<QLabel *>(u"storage-bulk-count"_s)->text(), u"1 selected"_s);
    QCOMPARE(card->findChild<QPushButton *>(u"storage-bulk-favorite"_s)->text(),
             u"Add to favorites"_s);
    QVERIFY(card->findChild<QPushButton *>(u"storage-bulk-collections"_s)->isHidden());
    // Space on the current row toggles it too.
    view->setFocus();
    view->setCurrentIndex(first);
    QTest::keyClick(view, Qt::Key_Space);
    QVERIFY(h.state->selectedIds().isEmpty());
    QVERIFY(card->isHidden());
}

// The painted box is no widget, so the view has to offer it to screen readers itself. The test
// compares its role, name, state, place and action with what is on screen.
void TestStoragePage::rowCheckboxIsAScreenReaderCheckBox()
{
    PageHarness h;
    h.session.service.route("GET", "/api/artifacts", FakeResponse::json(bulkListing()));
    h.open();
    QVERIFY(h.settle());
    StorageArtifactView *view = h.page->artifactView();
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(view);
    QVERIFY(rows);
    const QModelIndex first = h.indexOf(u"b1"_s);
    const QModelIndex third = h.indexOf(u"b3"_s);
    QCOMPARE(rows->childCount(), view->model()->rowCount());
    // Cards have no box; only the list layout paints one.
    QCOMPARE(rows->child(first.row())->childCount(), 0);
    h.state->setLayout(StorageLayout::list);
    QTest::qWait(20);
    QAccessibleInterface *row = rows->child(first.row());
    QCOMPARE(row->text(QAccessible::Name), first.data(Qt::AccessibleTextRole).toString());
    QCOMPARE(row->childCount(), 1);
    QAccessibleInterface *box = row->child(0);
    QCOMPARE(box->role(), QAccessible::CheckBox);
    QCOMPARE(box->text(QAccessible::Name), u"Select"_s);
    QVERIFY(box->state().checkable);
    QVERIFY(!box->state().checked);
    const QRect painted = StorageArtifactDelegate::checkboxRect(view->visualRect(first));
    QCOMPARE(box->rect(), QRect(view->viewport()->mapToGlobal(painted.topLeft()), painted.size()));
    QAccessibleActionInterface *actions = box->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(h.state->selectedIds(), QSet<QString>{u"b1"_s});
    // The same object is asked again after the action, so its state must be read from the
    // selection and not remembered from before.
    QVERIFY(box->state().checked);
    auto *card = h.find<StorageBulkActionsCard>(u"storage-bulk-actions"_s);
    QVERIFY(card->isVisible());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(h.state->selectedIds().isEmpty());
    QVERIFY(!box->state().checked);
    QVERIFY(card->isHidden());
    // The row the user may not manage offers no box to a screen reader either.
    QCOMPARE(rows->child(third.row())->childCount(), 0);
}

// Pictures the list layout with the page selected, so the rows, their boxes and the bulk card are
// all in view.
void TestStoragePage::bulkShots()
{
    for (const AppStrings *texts : {&AppStrings::english(), &AppStrings::chinese()}) {
        for (VantleBrightness brightness : {VantleBrightness::Light, VantleBrightness::Dark}) {
            PageHarness h(true, *texts, brightness);
            h.session.service.route("GET", "/api/artifacts", FakeResponse::json(bulkListing()));
            h.open();
            QVERIFY(h.settle());
            h.state->setLayout(StorageLayout::list);
            h.state->togglePageSelection(true);
            QTest::qWait(30);
            saveShot(&h.window, u"bulk"_s + shotSuffix(*texts, brightness));
        }
    }
}

// Creates the main function with a QApplication, which widgets need. The .moc file is included
// below because the class with Q_OBJECT is defined in a .cpp file, and the generated code has to
// see the whole class.
QTEST_MAIN(TestStoragePage)
#include "tst_storage_page.moc"
