/*
 * Puts a diff view into a small real window, hands it a review built from patch bytes and file
 * changes, and reads back its rows, selection, clipboard text, scrolling and accessibility tree.
 * The rows come in a fixed order: one for each changed file, one heading, then one for each line
 * of the patch, so with one file patch line n (from 0) is row 2 + n. Many expected numbers below
 * are written as that sum. Each test slot builds its own window, while the clipboard is shared by
 * the whole process, so a test that must notice a missed copy first puts known text there.
 */
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/view/development_diff_view.h"
#include "review_patch_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using ReviewPatchFixture::kPatch;

// A themed window with a strings scope holding one diff view.
struct DiffWindow
{
    // The top-level widget, which is the one sized, shown and grabbed. It is held by value, so the
    // window goes away when a test's DiffWindow leaves scope.
    ThemeScope theme;
    AppStringsScope *strings = nullptr;
    DevelopmentDiffView *view = nullptr;

    // Nests theme, strings and view in that order, so the view sits below both scopes when it is
    // shown.
    explicit DiffWindow(bool chinese = false, bool dark = false)
        : theme(VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light))
    {
        strings = new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
        theme.setChild(strings);
        view = new DevelopmentDiffView;
        strings->setChild(view);
        // The scrolling tests lean on this small size: 400 lines must overflow its height and 150
        // characters its width.
        theme.resize(640, 260);
        theme.show();
    }
};

} // namespace

// The review's diff view on its own, offscreen: its entries, selection and copying.
class TestDevelopmentDiffView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryCount_data();
    void entryCount();
    void linesOfTheDecodedText_data();
    void linesOfTheDecodedText();
    void binaryFile_data();
    void binaryFile();
    void followsTheLanguage();
    void emptyLineIsOneSpace();
    void newReviewStartsAtTheTop_data();
    void newReviewStartsAtTheTop();
    void rangeCopiedAsText_data();
    void rangeCopiedAsText();
    void nothingSelectedCopiesNothing();
    void accessibleRows();
    void longLinesScrollSideways();
    void screenshots_data();
    void screenshots();

private:
    std::shared_ptr<DevelopmentReview> review(QList<DevelopmentFileChange> changes,
                                              QByteArray patch = kPatch);

    // Shared by all tests of the run; it only supplies an existing path for the reviews.
    QTemporaryDir m_dir;
};

// Builds a review straight from its parts, with no development run behind it. A caller that leaves
// out the patch gets kPatch, whatever changes it passes, so the file rows and the patch text need
// not agree.
std::shared_ptr<DevelopmentReview>
TestDevelopmentDiffView::review(QList<DevelopmentFileChange> changes, QByteArray patch)
{
    // Never applied or discarded here: the run root is the test's own folder.
    return std::make_shared<DevelopmentReview>(
        DevelopmentReview::Parts{.projectPath = m_dir.path(),
                                 .directory = m_dir.path(),
                                 .patchBytes = std::move(patch),
                                 .changes = std::move(changes)});
}

void TestDevelopmentDiffView::entryCount_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("last");
    // A trailing line feed gives a last, empty line.
    QTest::newRow("one file") << kPatch << 1 << 1 + 1 + 8 << u" "_s;
    // One line feed separates two lines and none follows the second, so the last row holds text: 2
    // files + 1 heading + 2 lines = 5.
    QTest::newRow("no trailing line feed") << QByteArray("-a\n+b") << 2 << 2 + 1 + 2 << u"+b"_s;
    // Empty text still counts as one empty line, so the heading is never the last row: 0 + 1 + 1 =
    // 2.
    QTest::newRow("empty patch") << QByteArray() << 0 << 0 + 1 + 1 << u" "_s;
    // Two line feeds separate three empty lines, which gives 1 + 1 + 3 = 5 rows.
    QTest::newRow("blank lines only") << QByteArray("\n\n") << 1 << 1 + 1 + 3 << u" "_s;
}

// Checks the count from the view and from its model, then the rows at the borders of the three
// sections: the files, the heading and the last patch line.
void TestDevelopmentDiffView::entryCount()
{
    QFETCH(QByteArray, patch);
    QFETCH(int, files);
    QFETCH(int, entries);
    QFETCH(QString, last);
    DiffWindow window;
    QList<DevelopmentFileChange> changes;
    // Each file gets its own name and added count, so swapped file rows would show. The second
    // must read f1.cpp with +1, and the first shows its zero as +0.
    for (int index = 0; index < files; ++index)
        changes.append({.path = u"f%1.cpp"_s.arg(index), .added = index, .removed = 1});
    window.view->setReview(review(changes, patch));
    QCOMPARE(window.view->entryCount(), entries);
    QCOMPARE(window.view->model()->rowCount(), entries);
    for (int index = 0; index < files; ++index)
        QCOMPARE(window.view->entryText(index), u"f%1.cpp  +%1  \u22121"_s.arg(index));
    // File rows start at 0, so the heading's row number equals the number of files.
    QCOMPARE(window.view->entryText(files), u"Review Git diff"_s);
    QCOMPARE(window.view->entryText(entries - 1), last);

    // A null review is accepted and empties the view completely; even the heading row goes.
    window.view->setReview(nullptr);
    QCOMPARE(window.view->entryCount(), 0);
}

// The patches differ in how bytes map to characters and in where the line feeds fall, the two
// things that can put a line's start in the wrong place.
void TestDevelopmentDiffView::linesOfTheDecodedText_data()
{
    QTest::addColumn<QByteArray>("patch");
    QByteArray many;
    // Lengths 0 to 199, so line feeds fall at every place in a word of bytes.
    for (int line = 0; line < 200; ++line)
        many += QByteArray(line, char('a' + line % 26)) + "\n";
    // 200 line feeds give 201 lines, the last one empty. The next case fills that last line with
    // text and keeps the count.
    QTest::newRow("many lengths") << many;
    QTest::newRow("many lengths, no last line feed") << many + "tail";
    // Holds UTF-8 sequences of three, four and two bytes, so an offset counted in bytes differs
    // from one counted in characters.
    QTest::newRow("multibyte text") << QByteArray("+\xe4\xb8\xad\xe6\x96\x87 line\n"
                                                  "-\xf0\x9f\x99\x82\n\xc3\xa9\n");
    // Lines end at the line feed alone, so a carriage return left in the decoded text belongs to
    // its entry.
    QTest::newRow("carriage returns") << QByteArray("-old\r\n+new\r\n");
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf+first\n+second\n");
    // Has bytes that cannot occur in UTF-8 and a three-byte sequence cut after two. The expected
    // rows come from the review's own decoding, so the view has to treat them in the same way.
    QTest::newRow("malformed bytes") << QByteArray("+ok\n+\xff\xfe bad\n+\xe4\xb8 cut\n");
    QTest::newRow("line feeds only") << QByteArray(300, '\n');
}

// Uses the review's whole decoded text, split at line feeds, as the reference for what the view
// returns line by line. With no changed files the heading is row 0 and patch line n is row 1 + n.
void TestDevelopmentDiffView::linesOfTheDecodedText()
{
    QFETCH(QByteArray, patch);
    DiffWindow window;
    const std::shared_ptr<DevelopmentReview> made = review({}, patch);
    window.view->setReview(made);
    const QStringList lines = made->diff().split(u'\n');
    QCOMPARE(window.view->entryCount(), 1 + int(lines.size()));
    // Out of order too: from the end back, then every third line.
    for (int line = int(lines.size()) - 1; line >= 0; --line) {
        // An empty line is shown as one space, so the reference needs the same replacement here.
        const QString expected = lines.at(line).isEmpty() ? u" "_s : lines.at(line);
        QCOMPARE(window.view->entryText(1 + line), expected);
    }
    for (int line = 0; line < lines.size(); line += 3)
        QCOMPARE(window.view->entryText(1 + line),
                 lines.at(line).isEmpty() ? u" "_s : lines.at(line));
    window.view->selectAll();
    // Copied text keeps empty lines empty: the space shown in such a row must not reach the
    // selection's text, so the raw lines are joined here.
    QCOMPARE(window.view->selectedText(), u"Review Git diff\n"_s + lines.join(u'\n'));
}

void TestDevelopmentDiffView::binaryFile_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("heading");
    QTest::newRow("en") << false << u"logo.png  Binary file"_s << u"Review Git diff"_s;
    QTest::newRow("zh") << true << u"logo.png  \u4e8c\u8fdb\u5236\u6587\u4ef6"_s
                        << u"\u5ba1\u67e5 Git diff"_s;
}

void TestDevelopmentDiffView::binaryFile()
{
    QFETCH(bool, chinese);
    QFETCH(QString, entry);
    QFETCH(QString, heading);
    DiffWindow window(chinese);
    // The change sets a path but no added or removed counts, and such a file is listed as binary.
    // A count of 0 that is set is shown as a number instead.
    window.view->setReview(review({{.path = u"logo.png"_s}}, "Binary files differ\n"));
    // One file, the heading, and two patch lines, the second being the empty one after the line
    // feed.
    QCOMPARE(window.view->entryCount(), 1 + 1 + 2);
    QCOMPARE(window.view->entryText(0), entry);
    QCOMPARE(window.view->entryText(1), heading);
    QCOMPARE(window.view->entryText(2), u"Binary files differ"_s);
}

// Swaps the strings of a window already on show. The rows have to change without another setReview
// call.
void TestDevelopmentDiffView::followsTheLanguage()
{
    DiffWindow window;
    window.view->setReview(review({{.path = u"logo.png"_s}}, "Binary files differ\n"));
    window.view->verticalScrollBar()->setValue(0);
    QCOMPARE(window.view->entryText(0), u"logo.png  Binary file"_s);
    window.strings->setStrings(AppStrings::chinese());
    // The change may need a turn of the event loop to reach the view, so this check retries. Once
    // it passes, the heading is compared at once.
    QTRY_COMPARE(window.view->entryText(0), u"logo.png  \u4e8c\u8fdb\u5236\u6587\u4ef6"_s);
    // Reads through the model, where the painted rows get their text, and not through entryText as
    // above.
    QCOMPARE(window.view->model()->index(1, 0).data().toString(), u"\u5ba1\u67e5 Git diff"_s);
}

void TestDevelopmentDiffView::emptyLineIsOneSpace()
{
    DiffWindow window;
    window.view->setReview(review({{.path = u"app.cpp"_s, .added = 1, .removed = 0}}));
    // The sixth patch line is empty.
    const QModelIndex empty = window.view->model()->index(1 + 1 + 5, 0);
    // The model and entryText are separate ways to the same text, so both are asked for the space.
    QCOMPARE(empty.data().toString(), u" "_s);
    QCOMPARE(window.view->entryText(empty.row()), u" "_s);
    // Every entry has the same height, the empty one included.
    const QModelIndex first = window.view->model()->index(0, 0);
    QVERIFY(window.view->visualRect(empty).height() > 0);
    QCOMPARE(window.view->visualRect(empty).height(), window.view->visualRect(first).height());
    // The requested font may lack the fixed-pitch hint although the font found for it is fixed, so
    // either answer will do.
    QVERIFY(window.view->font().fixedPitch() || QFontInfo(window.view->font()).fixedPitch());
    QCOMPARE(window.view->editTriggers(), QAbstractItemView::NoEditTriggers);
    // With this off, Tab moves the focus out of the view instead of from row to row.
    QVERIFY(!window.view->tabKeyNavigation());
}

void TestDevelopmentDiffView::newReviewStartsAtTheTop_data()
{
    QTest::addColumn<int>("lines");
    // Three lines leave nothing to scroll, so the old offset falls out of range. With 400 lines it
    // would still be a valid position, and the view has to reset it itself.
    QTest::newRow("shorter than the view") << 3;
    QTest::newRow("long") << 400;
}

// Scrolls down in a first long review, then sets a second one and checks that the scroll bar and
// the rows both start again at the top.
void TestDevelopmentDiffView::newReviewStartsAtTheTop()
{
    QFETCH(int, lines);
    DiffWindow window;
    DevelopmentDiffView *view = window.view;
    const auto patchOf = [](int count, const QByteArray &word) {
        QByteArray patch;
        for (int line = 0; line < count; ++line)
            patch += "+" + word + " " + QByteArray::number(line) + "\n";
        return patch;
    };
    view->setReview(
        review({{.path = u"a.cpp"_s, .added = 400, .removed = 0}}, patchOf(400, "first")));
    // The range grows once the rows are laid out, hence the retry. It must exceed 900, since
    // setValue cuts a larger value down to the maximum.
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 1000);
    view->verticalScrollBar()->setValue(900);
    // Shows that the rows really moved; otherwise the checks for the top would pass without a
    // jump.
    QVERIFY(view->indexAt(QPoint(4, 4)).row() > 10);
    int reported = 0;
    // Connected after the test's own scroll to 900, so the counter sees just what setReview
    // causes.
    connect(
        view->verticalScrollBar(), &QScrollBar::valueChanged, view, [&reported] { ++reported; });
    view->setReview(
        review({{.path = u"b.cpp"_s, .added = lines, .removed = 0}}, patchOf(lines, "second")));
    // The jump is not reported as the reader's scrolling, and the rows are at the top too.
    QCOMPARE(reported, 0);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    QCOMPARE(view->indexAt(QPoint(4, 4)).row(), 0);
    // Lets delayed layout work run, then asks again, because a late update could move the rows
    // away from the top.
    QTest::qWait(20);
    QCOMPARE(view->indexAt(QPoint(4, 4)).row(), 0);
    // Goes from row 2 to its rectangle and back to a row, so hit testing must use the new layout.
    // Row 2 is the first patch line, after the file and the heading.
    QCOMPARE(view->indexAt(view->visualRect(view->model()->index(2, 0)).center()).row(), 2);
    QCOMPARE(view->entryText(2), u"+second 0"_s);
}

void TestDevelopmentDiffView::rangeCopiedAsText_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("copy");
    // Rows 2 to 7 are the patch's first six lines; the empty one copies as it is.
    for (const QString &select : {u"drag"_s, u"shift click"_s, u"shift keys"_s})
        for (const QString &copy : {u"ctrl c"_s, u"context menu"_s})
            QTest::newRow(qPrintable(select + u", "_s + copy)) << select << copy;
}

// Selects rows 2 to 7 in one of three ways and copies them in one of two, six cases in all. Each
// must give the same text.
void TestDevelopmentDiffView::rangeCopiedAsText()
{
    QFETCH(QString, select);
    QFETCH(QString, copy);
    DiffWindow window;
    DevelopmentDiffView *view = window.view;
    view->setReview(review({{.path = u"app.cpp"_s, .added = 1, .removed = 0}}));
    // Known text, so a copy that does nothing cannot pass on what an earlier case left behind.
    QApplication::clipboard()->setText(u"before"_s);
    // visualRect answers in viewport coordinates, so the mouse events below go to the viewport and
    // not to the view.
    const auto centre = [view](int row) {
        return view->visualRect(view->model()->index(row, 0)).center();
    };
    if (select == u"drag"_s) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre(2));
        // A move presses no button itself, so the button is NoButton, while the held buttons name
        // the left one. That second value makes the move a drag.
        QMouseEvent move(QEvent::MouseMove,
                         centre(7),
                         view->viewport()->mapToGlobal(centre(7)),
                         Qt::NoButton,
                         Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre(7));
    } else if (select == u"shift click"_s) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(7));
    } else {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(2));
        // Five steps down from row 2 extend the selection to row 7.
        for (int step = 0; step < 5; ++step)
            QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    }
    // Six rows, but five visible lines: row 7 is empty, so the last line feed here is the
    // separator in front of it.
    const QString expected = u"diff --git a/app.cpp b/app.cpp\n--- a/app.cpp\n+++ b/app.cpp\n"
                             "@@ -1,2 +1,3 @@\n int main()\n"_s;
    QCOMPARE(view->selectedText(), expected);
    if (copy == u"ctrl c"_s) {
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    } else {
        QContextMenuEvent event(
            QContextMenuEvent::Mouse, centre(4), view->viewport()->mapToGlobal(centre(4)));
        QApplication::sendEvent(view->viewport(), &event);
        QMenu *menu = nullptr;
        // The menu is looked up as a child of the view, and the retry allows for it appearing
        // after the event has been delivered.
        QTRY_VERIFY((menu = view->findChild<QMenu *>()) && menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QAction *action = menu->actions().first();
        QCOMPARE(action->text(), u"Copy"_s);
        QVERIFY(action->isEnabled());
        // Triggered directly, which leaves the menu open, so it is closed by hand.
        action->trigger();
        menu->close();
    }
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

// Without a selection the shortcut must leave the clipboard alone and the menu must offer its
// action disabled. Then everything is selected, as the opposite case.
void TestDevelopmentDiffView::nothingSelectedCopiesNothing()
{
    DiffWindow window;
    window.view->setReview(review({{.path = u"app.cpp"_s, .added = 1, .removed = 0}}));
    window.view->clearSelection();
    QApplication::clipboard()->setText(u"before"_s);
    QTest::keyClick(window.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"before"_s);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4));
    QApplication::sendEvent(window.view->viewport(), &event);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = window.view->findChild<QMenu *>()));
    QVERIFY(!menu->actions().first()->isEnabled());
    menu->close();
    // Select all takes every entry, the file line and the heading included.
    window.view->selectAll();
    // Calls copy directly, the third way to the clipboard beside the shortcut and the menu.
    window.view->copy();
    const QString copied = QApplication::clipboard()->text();
    QVERIFY(copied.startsWith(u"app.cpp  +1  \u22120\nReview Git diff\ndiff --git"_s));
    // The patch ends in a line feed, so its last row is empty and the copied text ends in one too.
    QVERIFY(copied.endsWith(u"+{ return 0; }\n"_s));
}

void TestDevelopmentDiffView::accessibleRows()
{
    DiffWindow window;
    // This patch has no closing line feed, so there are exactly three patch lines and 1 + 1 + 3 =
    // 5 rows.
    window.view->setReview(review({{.path = u"logo.png"_s}}, "-old\n\n+new"));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(window.view);
    QVERIFY(list);
    // A table of one column; its cells are the entries, its hidden headers not shown.
    QCOMPARE(list->role(), QAccessible::Table);
    QAccessibleTableInterface *table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), window.view->entryCount());
    QCOMPARE(table->columnCount(), 1);
    const QStringList expected = {
        u"logo.png  Binary file"_s, u"Review Git diff"_s, u"-old"_s, u" "_s, u"+new"_s};
    for (int row = 0; row < expected.size(); ++row) {
        QAccessibleInterface *entry = table->cellAt(row, 0);
        QVERIFY(entry);
        QCOMPARE(entry->text(QAccessible::Name), expected.at(row));
        QVERIFY(!entry->state().invisible);
    }
    // Header cells are children of the table too. They may exist but must be marked invisible, or
    // a screen reader would announce them.
    int headers = 0;
    for (int child = 0; child < list->childCount(); ++child) {
        QAccessibleInterface *each = list->child(child);
        if (each->role() == QAccessible::RowHeader || each->role() == QAccessible::ColumnHeader) {
            ++headers;
            QVERIFY(each->state().invisible);
        }
    }
    // One column header and one row header for each entry: 1 + 5 = 6 here.
    QCOMPARE(headers, 1 + window.view->entryCount());

    // A screen reader's toggle on an entry selects it as a click does, and it copies.
    QAccessibleActionInterface *actions = table->cellAt(2, 0)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    // The toggled cell is row 2, the first patch line, and no other row may be selected with it.
    QCOMPARE(window.view->selectedText(), u"-old"_s);
    window.view->copy();
    QCOMPARE(QApplication::clipboard()->text(), u"-old"_s);
}

// The width is found in two steps: an estimate from the line with the most characters, then a
// correction when a wider line is painted.
void TestDevelopmentDiffView::longLinesScrollSideways()
{
    DiffWindow window;
    DevelopmentDiffView *view = window.view;
    // The line with the most characters, and a shorter one that its tabs make wider.
    const QByteArray longest = "+" + QByteArray(150, 'x') + "\n";
    // 44 characters against 151 in the other line, so counting characters picks the wrong line as
    // the widest.
    const QByteArray tabbed = "+" + QByteArray(40, '\t') + "end\n";
    view->setReview(review({{.path = u"a.txt"_s, .added = 2, .removed = 0}}, longest + tabbed));
    // Measured from the longest line before anything is painted.
    const int measured = view->columnWidth(0);
    // A lower bound: it leaves out the leading plus sign and any margin.
    QVERIFY(measured >= QFontMetrics(view->font()).horizontalAdvance(QString(150, u'x')));
    QVERIFY(view->horizontalScrollBar()->maximum() > 0);
    // Painting the tabbed line widens the content to it.
    view->viewport()->update();
    QTRY_VERIFY(view->columnWidth(0) > measured);
    // Measures the text with tabs expanded, in a rectangle far wider than the line needs.
    const int tabs = QFontMetrics(view->font())
                         .boundingRect(QRect(0, 0, 1 << 20, 40),
                                       Qt::TextSingleLine | Qt::TextExpandTabs,
                                       u"+"_s + QString(40, u'\t') + u"end"_s)
                         .width();
    QVERIFY(view->columnWidth(0) >= tabs);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    // The largest scroll value is the content width less the visible width. At that value the end
    // of the widest line meets the right edge.
    QCOMPARE(view->horizontalScrollBar()->value(),
             view->columnWidth(0) - view->viewport()->width());
}

void TestDevelopmentDiffView::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light en") << false << false;
    QTest::newRow("dark en") << true << false;
    QTest::newRow("light zh") << false << true;
    QTest::newRow("dark zh") << true << true;
}

// Saves one picture for each mix of theme and language. Nothing compares the pictures; the test
// fails if one cannot be saved.
void TestDevelopmentDiffView::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    DiffWindow window(chinese, dark);
    window.view->setReview(review(
        {{.path = u"src/app.cpp"_s, .added = 1, .removed = 0}, {.path = u"assets/logo.png"_s}},
        kPatch + "diff --git a/assets/logo.png b/assets/logo.png\n"
                 "Binary files differ\n"));
    // With two files the heading is row 2, so rows 3 to 5 are the first three patch lines. They
    // are selected to get the highlight into the picture.
    window.view->selectionModel()->select(
        QItemSelection(window.view->model()->index(3, 0), window.view->model()->index(5, 0)),
        QItemSelectionModel::Select);
    QTest::qWait(50);
    QDir().mkpath(u"/tmp/shots/dev_agent"_s);
    QVERIFY(window.theme.grab().save(u"/tmp/shots/dev_agent/diff_%1-%2.png"_s.arg(
        dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s)));
}

// Widgets and the clipboard need a QApplication, which this macro creates. The moc include after
// it is needed because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestDevelopmentDiffView)
#include "tst_development_diff_view.moc"
