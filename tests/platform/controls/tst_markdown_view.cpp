#include "platform/controls/markdown_view.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace {

constexpr int kImageHeight = 600;

const QString kLinked = u"Read [the guide](https://example.com/guide) first."_s;

// Clicks inside the text of the first link whose text is label.
void clickLink(MarkdownView &view, const QString &label)
{
    QTextCursor cursor = view.document()->find(label);
    QVERIFY(!cursor.isNull());
    QVERIFY(cursor.charFormat().isAnchor());
    cursor.setPosition(cursor.selectionStart() + 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(cursor).center());
}

} // namespace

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
};

void TestMarkdownView::localImagesAreNeverRead_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("withHandler");

    // The placeholder stands for the picture at this path in the temporary folder.
    const QString path = u"<path>"_s;
    QTest::newRow("absolute path") << path << false;
    QTest::newRow("file URL") << u"file://<path>"_s << false;
    QTest::newRow("relative to the base") << u"picture.png"_s << false;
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
    QVERIFY(picture.save(path));
    reference.replace(u"<path>"_s, path);

    MarkdownView view(16);
    if (withHandler)
        view.setLinkHandler([](const QUrl &) {});
    view.resize(300, 300);
    view.document()->setBaseUrl(QUrl::fromLocalFile(folder.path() + u'/'));
    view.setMarkdownText(u"Before\n\n![picture](%1)\n\nAfter"_s.arg(reference));
    view.grab();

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
    QSignalSpy activated(&view, &QTextBrowser::anchorClicked);

    clickLink(view, u"the guide"_s);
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

    QTRY_COMPARE(links, QList<QUrl>{QUrl(u"https://example.com/guide"_s)});
    // Handed over, never followed inside the view.
    QVERIFY(view.source().isEmpty());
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

    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClick(&view, Qt::Key_Return);

    QTRY_COMPARE(links, QList<QUrl>{QUrl(u"https://example.com/guide"_s)});
}

void TestMarkdownView::clearingTheHandlerMakesLinksInertAgain()
{
    MarkdownView view(16);
    int calls = 0;
    view.setLinkHandler([&calls](const QUrl &) { ++calls; });
    view.setLinkHandler({});
    view.setMarkdownText(kLinked);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    clickLink(view, u"the guide"_s);
    QTest::qWait(50);

    QCOMPARE(calls, 0);
    QCOMPARE(view.textInteractionFlags(), Qt::TextInteractionFlags(Qt::TextSelectableByMouse));
}

QTEST_MAIN(TestMarkdownView)
#include "tst_markdown_view.moc"
