/*
 * Checks that a markdown view leaves picture files on disk alone, hands links to a handler or does
 * nothing with them, and lays out its blocks with the expected gaps and quote edge. The tests
 * build their own views, so no widget state passes from one to the next. The link tests share one
 * source text and a helper that sends real mouse clicks, which needs the view to have its text and
 * be on screen first. The layout tests put the view in a theme scope and then measure the document
 * layout or the painted pixels.
 */
#include "platform/controls/markdown_view.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace {

// Twice the height of the view in the picture test and far more than two short paragraphs need, so
// a document lower than this cannot contain the picture at its own size.
constexpr int kImageHeight = 600;

const QString kLinked = u"Read [the guide](https://example.com/guide) first."_s;

// Clicks inside the text of the first link whose text is label.
void clickLink(MarkdownView &view, const QString &label)
{
    // find() selects the match and gives a null cursor when the label is absent. A failed check
    // here returns from this helper only: the test is marked as failed, but the calling function
    // goes on.
    QTextCursor cursor = view.document()->find(label);
    QVERIFY(!cursor.isNull());
    QVERIFY(cursor.charFormat().isAnchor());
    // setPosition() drops the selection and leaves the cursor two characters into the label, away
    // from the link's edge. cursorRect() is in viewport coordinates, so the click has to go to the
    // viewport and not to the view.
    cursor.setPosition(cursor.selectionStart() + 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(cursor).center());
}

} // namespace

// Qt Test runs the private slots one after another. A slot ending in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once for each row.
class TestMarkdownView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localImagesAreNeverRead_data();
    void localImagesAreNeverRead();
    void linksAreInertWithoutAHandler();
    void linksReachTheHandler();
    void linksReachTheHandlerFromTheKeyboard();
    void clearingTheHandlerMakesLinksInertAgain();
    void blocksHaveRoomBetweenThem_data();
    void blocksHaveRoomBetweenThem();
    void quoteEdgeRunsTheWholePanel_data();
    void quoteEdgeRunsTheWholePanel();
};

void TestMarkdownView::localImagesAreNeverRead_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("withHandler");

    // The placeholder stands for the picture at this path in the temporary folder.
    const QString path = u"<path>"_s;
    QTest::newRow("absolute path") << path << false;
    QTest::newRow("file URL") << u"file://<path>"_s << false;
    // There is no placeholder to replace here; the name leads to the file only through the base
    // URL that the test sets.
    QTest::newRow("relative to the base") << u"picture.png"_s << false;
    // Setting a handler changes how the view treats links, and it must not open the way for
    // pictures.
    QTest::newRow("absolute path, links live") << path << true;
}

void TestMarkdownView::localImagesAreNeverRead()
{
    QFETCH(QString, reference);
    QFETCH(bool, withHandler);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"picture.png"_s);
    QImage picture(40, kImageHeight, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The file has to exist. Otherwise the checks below would pass just because there was nothing
    // to load.
    QVERIFY(picture.save(path));
    reference.replace(u"<path>"_s, path);

    MarkdownView view(16);
    if (withHandler)
        view.setLinkHandler([](const QUrl &) {});
    view.resize(300, 300);
    // The closing slash makes the folder itself the base. Without it, resolving picture.png would
    // replace the folder's name and point beside the folder.
    view.document()->setBaseUrl(QUrl::fromLocalFile(folder.path() + u'/'));
    view.setMarkdownText(u"Before\n\n![picture](%1)\n\nAfter"_s.arg(reference));
    // Rendering into a pixmap forces layout and painting without showing the view, so a picture
    // lookup made by either has happened before the checks.
    view.grab();

    // The picture is asked for in two ways, through the document and directly from the view. A
    // null image has height 0, and the limit of 1 also admits a single blank pixel; the real file
    // would give 600.
    const QImage resource =
        view.document()->resource(QTextDocument::ImageResource, QUrl(reference)).value<QImage>();
    QVERIFY(resource.height() <= 1);
    QVERIFY(
        view.loadResource(QTextDocument::ImageResource, QUrl(reference)).value<QImage>().height() <=
        1);
    // The real picture would make the document taller than itself.
    QVERIFY(view.document()->size().height() < kImageHeight);
}

void TestMarkdownView::linksAreInertWithoutAHandler()
{
    MarkdownView view(16);
    view.setMarkdownText(kLinked);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // QTextBrowser emits this signal when a link is activated, so a count of zero shows that the
    // click did not activate the link.
    QSignalSpy activated(&view, &QTextBrowser::anchorClicked);

    clickLink(view, u"the guide"_s);
    // There is no event to wait for when nothing should happen, so late ones get 50 ms to arrive.
    QTest::qWait(50);

    QCOMPARE(activated.count(), 0);
    QVERIFY(view.source().isEmpty());
    QCOMPARE(view.markdownText(), kLinked);
    QVERIFY(!(view.textInteractionFlags() & Qt::LinksAccessibleByMouse));
}

void TestMarkdownView::linksReachTheHandler()
{
    MarkdownView view(16);
    QList<QUrl> links;
    view.setLinkHandler([&links](const QUrl &link) { links.append(link); });
    view.setMarkdownText(kLinked);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    clickLink(view, u"the guide"_s);

    // Polling through the event loop accepts a handler called during the click as well as one
    // called shortly after. Comparing the whole list also rules out a second call for one click.
    QTRY_COMPARE(links, QList<QUrl>{QUrl(u"https://example.com/guide"_s)});
    // Handed over, never followed inside the view.
    QVERIFY(view.source().isEmpty());
    // The text is still in place, which it would not be if the view had gone to the address.
    QVERIFY(view.toPlainText().contains(u"Read the guide first."_s));
}

void TestMarkdownView::linksReachTheHandlerFromTheKeyboard()
{
    MarkdownView view(16);
    QList<QUrl> links;
    view.setLinkHandler([&links](const QUrl &link) { links.append(link); });
    view.setMarkdownText(kLinked);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();

    // Tab moves to the first link and Return activates the link that has the focus, so the order
    // of the two keys matters.
    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClick(&view, Qt::Key_Return);

    QTRY_COMPARE(links, QList<QUrl>{QUrl(u"https://example.com/guide"_s)});
}

void TestMarkdownView::clearingTheHandlerMakesLinksInertAgain()
{
    MarkdownView view(16);
    int calls = 0;
    view.setLinkHandler([&calls](const QUrl &) { ++calls; });
    // An empty handler takes the place of the one set just above, before the text is there.
    view.setLinkHandler({});
    view.setMarkdownText(kLinked);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    clickLink(view, u"the guide"_s);
    QTest::qWait(50);

    QCOMPARE(calls, 0);
    // Comparing the complete flags is stricter than testing one bit: link access by keyboard must
    // be gone as well as by mouse, while selecting text with the mouse remains.
    QCOMPARE(view.textInteractionFlags(), Qt::TextInteractionFlags(Qt::TextSelectableByMouse));
}

void TestMarkdownView::blocksHaveRoomBetweenThem_data()
{
    QTest::addColumn<QString>("markdown");
    // The words are searched for in the rendered text, so they leave out markers such as # and -.
    // The gap is the least distance in pixels.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("gap");
    QTest::newRow("paragraphs") << u"One paragraph.\n\nAnother paragraph."_s << u"One"_s
                                << u"Another"_s << VantleToken::kPaddingM;
    QTest::newRow("heading and paragraph")
        << u"# Title\n\nBody text."_s << u"Title"_s << u"Body"_s << VantleToken::kPaddingS;
    QTest::newRow("paragraph and list") << u"Intro.\n\n- first item\n- second item"_s << u"Intro"_s
                                        << u"first"_s << VantleToken::kPaddingM;
    QTest::newRow("list items") << u"- first item\n- second item"_s << u"first"_s << u"second"_s
                                << VantleToken::kPaddingXs;
}

// The gap between the lines of two blocks, beyond the line spacing.
void TestMarkdownView::blocksHaveRoomBetweenThem()
{
    QFETCH(QString, markdown);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, gap);
    ThemeScope scope;
    auto *view = new MarkdownView(16);
    scope.setChild(view);
    view->setMarkdownText(markdown);
    scope.resize(480, 400);
    scope.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scope));
    QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
    const QTextBlock a = view->document()->find(first).block();
    const QTextBlock b = view->document()->find(second).block();
    // If both words were found in one block, the distance below would say nothing about the space
    // between blocks.
    QVERIFY(a.isValid() && b.isValid() && a != b);
    // The block's top is in document coordinates and the line box is relative to the block, so the
    // sum places the text itself. With a block at 20 whose lines end 18 lower, bottomA is 38; a
    // next line starting at 54 leaves a gap of 16.
    const qreal bottomA = layout->blockBoundingRect(a).top() + a.layout()->boundingRect().bottom();
    const qreal topB = layout->blockBoundingRect(b).top() + b.layout()->boundingRect().top();
    QVERIFY2(topB - bottomA >= gap, qPrintable(u"gap %1"_s.arg(topB - bottomA)));
    // Nothing below the last block.
    const QTextBlock last = view->document()->lastBlock();
    QCOMPARE(last.blockFormat().bottomMargin(), 0);
}

void TestMarkdownView::quoteEdgeRunsTheWholePanel_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The primary edge of a block quote is drawn down the whole height of its panel, not only
// where the rounded corners leave room.
void TestMarkdownView::quoteEdgeRunsTheWholePanel()
{
    QFETCH(bool, dark);
    const VantleAppTheme theme =
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light);
    ThemeScope scope(theme);
    auto *view = new MarkdownView(16);
    scope.setChild(view);
    view->setMarkdownText(u"Before.\n\n> Quoted line.\n\nAfter."_s);
    scope.resize(480, 300);
    scope.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scope));
    // The viewport is grabbed without the frame around it. The short text is not scrolled, so
    // document coordinates can be used in the picture as they are.
    const QImage shot = view->viewport()->grab().toImage();
    shot.save(u"/tmp/fix2-shots/markdown-quote-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s));
    const QTextBlock quote = view->document()->find(u"Quoted"_s).block();
    const QRectF bounds = view->document()->documentLayout()->blockBoundingRect(quote);
    // One pixel inside the document margin, so that the sampled column lies within the edge and
    // not on its border.
    const int edgeX = int(view->document()->documentMargin()) + 1;
    // The edge's column, from the panel's top to its bottom (a pixel inside each end).
    int primaryRows = 0;
    int rows = 0;
    // The panel reaches kPaddingS beyond the text block at both ends. With bounds from 40 to 60
    // and a padding of 8, y runs from 33 to 66, which is 34 rows.
    for (int y = int(bounds.top()) - VantleToken::kPaddingS + 1;
         y < int(bounds.bottom()) + VantleToken::kPaddingS - 1;
         ++y, ++rows) {
        // The grab is in device pixels and the layout in logical ones, hence the factor.
        const QColor pixel = shot.pixelColor(QPoint(edgeX, y) * shot.devicePixelRatio());
        const QColor primary = theme.scheme.primary;
        // The condition adds 1 or 0. A difference below 24 in each channel still counts as the
        // primary colour.
        primaryRows += qAbs(pixel.red() - primary.red()) < 24 &&
                       qAbs(pixel.green() - primary.green()) < 24 &&
                       qAbs(pixel.blue() - primary.blue()) < 24;
    }
    // Without this an empty range would pass the next check, as 0 >= -2.
    QVERIFY(rows > 0);
    // Two rows may differ, so 34 rows need at least 32 in the primary colour.
    QVERIFY2(primaryRows >= rows - 2, qPrintable(u"%1 of %2"_s.arg(primaryRows).arg(rows)));
}

// The macro creates the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMarkdownView)
#include "tst_markdown_view.moc"
