/*
 * Checks a sheet that offers a grid of entries to pick from: merging pages by key, loading more,
 * asking for thumbnails, sizing tiles, hiding entries, returning the choice and following the
 * language. Tests of loading and tile size use a bare sheet, while the others place it in a
 * PickWindow, which supplies strings, theme, reporting and a navigator. The sheet's model() keeps
 * the hidden entries too, but shown() and the grid leave them out, so the same row number can mean
 * different entries in the two.
 */
#include "platform/media/media_pick_sheet.h"

#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/delegate_image_loader.h"
#include "platform/media/media_pick_model.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"

#include <QCoroTimer>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The value is the key whatever the label, and the label falls back to the key. Two entries with
// one key but different labels therefore show by their label which of them survived a merge.
MediaPickItem item(const QString &key, const QString &label = {})
{
    // A closed port: loads fail, which the counts do not mind.
    return MediaPickItem{.key = key,
                         .thumbnailUrl = u"http://127.0.0.1:9/%1.png"_s.arg(key),
                         .label = label.isEmpty() ? key : label,
                         .value = QVariant(key)};
}

// Keys run from k0 to one below the count, so items(300) ends with k299.
QList<MediaPickItem> items(int count)
{
    QList<MediaPickItem> made;
    for (int i = 0; i < count; ++i)
        made.append(item(u"k%1"_s.arg(i)));
    return made;
}

// Reads the full model, hidden entries included, in its own order.
QStringList labels(const MediaPickModel &model)
{
    QStringList out;
    for (const MediaPickItem &entry : model.items())
        out.append(entry.label);
    return out;
}

MediaPickStyle columnsStyle(int columns)
{
    MediaPickStyle style;
    style.tileGap = 10;
    style.columns = columns;
    return style;
}

// Strings, theme, content reporting and a navigator around a host page.
struct PickWindow
{
    // The window is a value and the rest are created without a parent, then handed over from the
    // outside in by the constructor. That order makes the host a descendant of every scope.
    AppStringsScope window;
    ContentReportScope *reports = new ContentReportScope;
    AppNavigator *navigator = new AppNavigator;
    QWidget *host = new QWidget;

    explicit PickWindow(const AppStrings &texts = AppStrings::english()) : window(texts)
    {
        auto *theme = new ThemeScope;
        window.setChild(theme);
        theme->setChild(reports);
        reports->setChild(navigator);
        navigator->push(AppRoute::page(host, u"host"_s));
        window.resize(900, 700);
        window.show();
        // One turn of the event loop lets the events queued by show() run before a test goes on.
        QTest::qWait(0);
    }
};

} // namespace

class TestMediaPickSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mergesPagesByKey();
    void loadsMoreOnlyWithACursor_data();
    void loadsMoreOnlyWithACursor();
    void loadFailureIsSilent();
    void onlyPaintedTilesAskForThumbnails();
    void tilesFollowTheStyle_data();
    void tilesFollowTheStyle();
    void hiddenEntriesAreLeftOut();
    void chosenTileClosesWithItsEntry_data();
    void chosenTileClosesWithItsEntry();
    void textsFollowTheLanguage();
};

void TestMediaPickSheet::mergesPagesByKey()
{
    // Declared before the sheet, so it outlives the load function that refers to it.
    QList<std::optional<QString>> asked;
    MediaPickSheet sheet({
        .name = u"pick"_s,
        .items = {item(u"a"_s), item(u"b"_s), item(u"a"_s, u"a-again"_s)},
        .cursor = u"c2"_s,
        .hasMore = true,
        .loadPage = [&asked](std::optional<QString> cursor) -> QCoro::Task<MediaPickPage> {
            asked.append(cursor);
            // The pause keeps the load unfinished after the click, so the loading state and the
            // disabled button can be seen before the page arrives.
            co_await QCoro::sleepFor(5ms);
            co_return MediaPickPage{
                .items = {item(u"b"_s, u"b-new"_s), item(u"c"_s), item(u"c"_s, u"c-last"_s)},
                .nextCursor = u"c3"_s,
                .hasMore = true};
        },
    });
    // A key repeated in one list keeps its first place and its last entry.
    QCOMPARE(labels(*sheet.model()), (QStringList{u"a-again"_s, u"b"_s}));
    // Child widgets are named after the sheet, here "pick" plus a suffix.
    QPushButton *more = sheet.findChild<QPushButton *>(u"pick-load-more"_s);
    QCOMPARE(more, sheet.loadMoreButton());
    QVERIFY(!more->isHidden());
    QTest::mouseClick(more, Qt::LeftButton);
    // Checked straight after the click: the load starts within it and is then held at its pause.
    QVERIFY(sheet.loading());
    QVERIFY(!more->isEnabled());
    QTRY_VERIFY(!sheet.loading());
    QVERIFY(more->isEnabled());
    // One entry shows that the click made one request, with the cursor the sheet was given.
    QCOMPARE(asked, (QList<std::optional<QString>>{u"c2"_s}));
    // The page brings b-new, c and c-last to a list of a-again and b. The known key b keeps its
    // second place and takes the new entry, and c is added once with its last entry.
    QCOMPARE(labels(*sheet.model()), (QStringList{u"a-again"_s, u"b-new"_s, u"c-last"_s}));
    QCOMPARE(sheet.model()->item(1).value.toString(), u"b"_s);
    // The cursor of the loaded page replaces c2, so the next load goes on from c3.
    QCOMPARE(sheet.cursor(), u"c3"_s);
}

void TestMediaPickSheet::loadsMoreOnlyWithACursor_data()
{
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<bool>("cursor");
    QTest::addColumn<bool>("loads");
    QTest::newRow("more and a cursor") << true << true << true;
    QTest::newRow("more without a cursor") << true << false << false;
    QTest::newRow("no more") << false << true << false;
}

void TestMediaPickSheet::loadsMoreOnlyWithACursor()
{
    QFETCH(bool, hasMore);
    QFETCH(bool, cursor);
    QFETCH(bool, loads);
    int calls = 0;
    MediaPickSheet sheet({
        .name = u"pick"_s,
        .items = {item(u"a"_s)},
        .cursor = cursor ? std::optional(u"c2"_s) : std::nullopt,
        .hasMore = hasMore,
        // More said, but no cursor given: nothing more to load after it.
        .loadPage = [&calls](std::optional<QString>) -> QCoro::Task<MediaPickPage> {
            ++calls;
            co_return MediaPickPage{.items = {item(u"b"_s)}, .nextCursor = {}, .hasMore = true};
        },
    });
    // The button follows hasMore alone. In the row without a cursor it is shown, although loadMore
    // then asks for nothing.
    QCOMPARE(sheet.loadMoreButton()->isHidden(), !hasMore);
    awaitTask(sheet.loadMore());
    // The second call has to do nothing in all three rows. Where the first one loads, its page
    // brings no next cursor, so the count stays at one call and two entries.
    awaitTask(sheet.loadMore());
    QCOMPARE(calls, loads ? 1 : 0);
    QCOMPARE(sheet.model()->rowCount(), loads ? 2 : 1);
    if (loads) {
        QVERIFY(!sheet.hasMore());
        QVERIFY(sheet.loadMoreButton()->isHidden());
    }
}

// The exception must not come out of loadMore, and the state must stay as it was. With the cursor
// still c2, hasMore still true and the button enabled again, the same page can be asked for once
// more.
void TestMediaPickSheet::loadFailureIsSilent()
{
    MediaPickSheet sheet({
        .name = u"pick"_s,
        .items = {item(u"a"_s)},
        .cursor = u"c2"_s,
        .hasMore = true,
        .loadPage = [](std::optional<QString>) -> QCoro::Task<MediaPickPage> {
            // Suspending first makes the failure arrive while the load is under way.
            co_await QCoro::sleepFor(1ms);
            throw std::runtime_error("broken");
        },
    });
    awaitTask(sheet.loadMore());
    QCOMPARE(sheet.model()->rowCount(), 1);
    QCOMPARE(sheet.cursor(), u"c2"_s);
    QVERIFY(sheet.hasMore());
    QVERIFY(!sheet.loading());
    QVERIFY(sheet.loadMoreButton()->isEnabled());
}

void TestMediaPickSheet::onlyPaintedTilesAskForThumbnails()
{
    // The order of these three matters: locals are destroyed in reverse, so the window with the
    // sheet goes first, then the cache it points to, then the folder.
    QTemporaryDir folder;
    ImageFileCache cache(folder.path());
    PickWindow pick;
    auto *sheet = new MediaPickSheet({
        .name = u"pick"_s,
        .style = columnsStyle(3),
        .items = items(300),
        .cache = &cache,
    });
    pick.navigator->push(AppRoute::page(sheet, u"sheet"_s));
    QTRY_VERIFY(sheet->isVisible());
    QListView *grid = sheet->grid();
    DelegateImageLoader *loader = sheet->imageLoader();
    // Loads from the closed port fail at once, and a remembered failure is asked no more.
    const auto paintedAndShown = [grid, loader, sheet] {
        loader->clear();
        loader->clearFailures();
        grid->viewport()->grab();
        // A load just asked for may be running or still waiting for its turn, so both are counted.
        const int asked = loader->waitingCount() + loader->runningCount();
        QStringList shown;
        for (int row = 0; row < sheet->shown()->rowCount(); ++row) {
            const QModelIndex index = sheet->shown()->index(row, 0);
            if (grid->visualRect(index).intersects(grid->viewport()->rect()))
                shown.append(index.data(MediaPickModel::KeyRole).toString());
        }
        return std::pair{asked, shown};
    };
    // A valid rectangle for the first row means that the view has begun to lay out its tiles.
    QTRY_VERIFY(grid->visualRect(sheet->shown()->index(0, 0)).isValid());
    QTRY_COMPARE(loader->runningCount(), 0);
    const auto [asked, shown] = paintedAndShown();
    // One full row of three is the least to expect. Fewer than 30 out of 300 shows that the rows
    // out of view are not counted.
    QVERIFY(shown.size() >= 3 && shown.size() < 30);
    QCOMPARE(asked, shown.size());
    QVERIFY(shown.contains(u"k0"_s));
    // The view lays out its batches over a few turns of the event loop.
    const QModelIndex last = sheet->shown()->index(299, 0);
    // The comma expression scrolls again on each try, because a scroll made before the last batch
    // is laid out cannot reach the last row.
    QTRY_VERIFY(
        (grid->scrollTo(last), grid->visualRect(last).intersects(grid->viewport()->rect())));
    QTRY_COMPARE(loader->runningCount(), 0);
    const auto [askedAtEnd, shownAtEnd] = paintedAndShown();
    QCOMPARE(askedAtEnd, shownAtEnd.size());
    QVERIFY(shownAtEnd.contains(u"k299"_s));
    QVERIFY(!shownAtEnd.contains(u"k0"_s));
    pick.navigator->pop();
}

void TestMediaPickSheet::tilesFollowTheStyle_data()
{
    // Zero columns leaves the count to be worked out from the largest tile allowed; perRow is the
    // count expected in the end.
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("perRow");
    QTest::newRow("three columns") << 3 << 10 << 3;
    // 900 wide less the scroll bar: four tiles of 210 leave room, five fill it.
    QTest::newRow("as many as stay at most 210") << 0 << 8 << 5;
}

void TestMediaPickSheet::tilesFollowTheStyle()
{
    QFETCH(int, columns);
    QFETCH(int, gap);
    QFETCH(int, perRow);
    MediaPickStyle style;
    style.columns = columns;
    style.tileGap = gap;
    style.maxTile = 210;
    // Thirty tiles make more rows than fit into a height of 700, which brings up the scroll bar
    // the test waits for.
    MediaPickSheet sheet({.name = u"pick"_s, .style = style, .items = items(30)});
    sheet.resize(900, 700);
    sheet.show();
    QListView *grid = sheet.grid();
    // The scroll bar takes width from the viewport and so changes the tile size, which is why the
    // size is read after it appears.
    QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
    const int side = sheet.tileSize();
    QTRY_COMPARE(grid->gridSize(), QSize(side + gap, side + gap));
    // A fixed count of columns takes the width it is given.
    QVERIFY(columns > 0 || side <= 210);
    // The row's cells, each with its gap, fill the viewport.
    const int width = grid->viewport()->width();
    // Sizes are whole pixels, so up to perRow pixels may stay unused. With three columns and a
    // width of 886, cells of 295 cover 885 and leave one.
    QVERIFY(perRow * (side + gap) <= width && perRow * (side + gap) > width - perRow - 1);
    QTRY_VERIFY(grid->visualRect(grid->model()->index(perRow, 0)).isValid());
    const int top = grid->visualRect(grid->model()->index(0, 0)).top();
    int inFirstRow = 0;
    // The loop goes one tile past the expected row, so a row that is too long is counted as perRow
    // + 1 and fails.
    for (int row = 0; row <= perRow; ++row)
        inFirstRow += grid->visualRect(grid->model()->index(row, 0)).top() == top ? 1 : 0;
    QCOMPARE(inFirstRow, perRow);
}

void TestMediaPickSheet::hiddenEntriesAreLeftOut()
{
    PickWindow pick;
    QSet<QString> reported{u"b"_s};
    auto *sheet = new MediaPickSheet({
        .name = u"pick"_s,
        .items = {item(u"a"_s), item(u"b"_s), item(u"c"_s)},
        .hidden = [&reported](const QWidget *,
                              const MediaPickItem &entry) { return reported.contains(entry.key); },
    });
    pick.navigator->push(AppRoute::page(sheet, u"sheet"_s));
    QCOMPARE(sheet->model()->rowCount(), 3);
    QCOMPARE(sheet->shown()->rowCount(), 2);
    // Row 1 is c here, while in the full model it is b.
    QCOMPARE(sheet->shown()->index(1, 0).data(MediaPickModel::KeyRole).toString(), u"c"_s);
    // The scope says when the hidden list changed.
    reported = {u"a"_s, u"c"_s};
    // The filter reads the set by reference, but the rows are filtered anew when the signal comes.
    // The counts are compared right after it, so the update has to be immediate.
    Q_EMIT pick.reports->changed();
    QCOMPARE(sheet->shown()->rowCount(), 1);
    QCOMPARE(sheet->shown()->index(0, 0).data(MediaPickModel::KeyRole).toString(), u"b"_s);
    pick.navigator->pop();
}

void TestMediaPickSheet::chosenTileClosesWithItsEntry_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("click") << false;
    QTest::newRow("enter") << true;
}

void TestMediaPickSheet::chosenTileClosesWithItsEntry()
{
    QFETCH(bool, keyboard);
    PickWindow pick;
    MediaPickStyle style;
    style.heightShare = 0.72;
    // The outer optional is empty while the sheet is open, and the inner one is empty when it
    // closes without a choice. The shared pointer keeps the result alive for the coroutine even if
    // the test returns early.
    auto chosen = std::make_shared<std::optional<std::optional<MediaPickItem>>>();
    // This lambda is a temporary and is gone while its coroutine still waits, so it captures
    // nothing. Its inputs are parameters, which are copied into the coroutine's frame.
    [](QWidget *host, MediaPickStyle style, auto chosen) -> QCoro::Task<> {
        QCoro::Task<std::optional<MediaPickItem>> sheet =
            MediaPickSheet::choose(host,
                                   {.name = u"pick"_s,
                                    .style = style,
                                    .items = {item(u"a"_s), item(u"b"_s), item(u"c"_s)},
                                    .hidden = [](const QWidget *, const MediaPickItem &entry) {
                                        return entry.key == u"b";
                                    }});
        *chosen = co_await std::move(sheet);
    }(pick.host, style, chosen);
    // The coroutine runs up to its co_await within the call above, so the sheet can already be
    // found.
    auto *sheet = pick.window.findChild<MediaPickSheet *>(u"pick"_s);
    QVERIFY(sheet);
    // With a window 700 high the limit is about 504, and the extra pixel allows for rounding.
    QVERIFY(sheet->height() <= int(pick.window.height() * 0.72) + 1);
    QVERIFY(sheet->loadMoreButton()->isHidden());
    QListView *grid = sheet->grid();
    // With b hidden, the grid's row 1 is c. A row looked up in the unfiltered list would give b,
    // so the result also checks that the row is mapped back to the right entry.
    const QModelIndex second = grid->model()->index(1, 0);
    QTRY_VERIFY(grid->visualRect(second).isValid());
    if (keyboard) {
        grid->setFocus();
        // Return acts on the current tile, so it has to be set first.
        grid->setCurrentIndex(second);
        QTest::keyClick(grid, Qt::Key_Return);
    } else {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    }
    QTRY_VERIFY(chosen->has_value());
    QVERIFY(chosen->value().has_value());
    QCOMPARE(chosen->value()->key, u"c"_s);
    QCOMPARE(chosen->value()->value.toString(), u"c"_s);
}

void TestMediaPickSheet::textsFollowTheLanguage()
{
    PickWindow pick(AppStrings::chinese());
    auto *sheet = new MediaPickSheet({.name = u"pick"_s, .items = {item(u"a"_s)}});
    pick.navigator->push(AppRoute::page(sheet, u"sheet"_s));
    // Copied before the switch, so the Chinese title can be compared with the English one at the
    // end.
    const QString title = sheet->findChild<QLabel *>(u"pick-title"_s)->text();
    QCOMPARE(sheet->grid()->accessibleName(), title);
    pick.window.setStrings(AppStrings::english());
    QCOMPARE(sheet->findChild<QLabel *>(u"pick-title"_s)->text(), u"Media gallery"_s);
    QCOMPARE(sheet->findChild<QWidget *>(u"pick-close"_s)->accessibleName(), u"Close"_s);
    QCOMPARE(sheet->loadMoreButton()->text(), u"Load more"_s);
    // Shows that the title really changed and was not English from the start.
    QVERIFY(title != u"Media gallery"_s);
    pick.navigator->pop();
}

QTEST_MAIN(TestMediaPickSheet)
#include "tst_media_pick_sheet.moc"
