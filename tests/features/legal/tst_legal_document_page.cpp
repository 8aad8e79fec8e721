/*
 * Opens the legal document page in a real window and checks what is visible while a document
 * loads, when it has arrived and after a failure. The harness signs in, places the page below the
 * string table and the theme, and finds its parts by type or object name. The documents request is
 * answered by a scripted service, delayed where the progress bar or a request in flight has to be
 * observed. Two further cases concern the text view: a click on a link leads nowhere, and images
 * do not load local files.
 */
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/legal/legal_document_page.h"
#include "platform/controls/markdown_view.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/external_link.h"

#include "support/session_fixture.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace {

const QString kDocuments = u"/api/legal/consent/documents"_s;

Json documents()
{
    // "terms" exists in both languages and "privacy" only in English, which gives the table below
    // a translation that is missing.
    return {{"terms",
             {{"en",
               "# Terms\n\nSee [our site](https://example.com/terms) for more.\n\n"
               "> Quoted change."},
              {"zh", "# 条款\n\n详见网站。"}}},
            {"privacy", {{"en", "# Privacy\n\nOnly English here."}}}};
}

struct Harness
{
    explicit Harness(const AppStrings &texts = AppStrings::english()) : window(texts)
    {
        // Signing in comes before any page exists, because the page's request carries the
        // session's token.
        session.signIn();
    }

    // The page loads by itself once opened, so a test sets its route first. The lookups below need
    // this call too, as page is null until then.
    void open(const QString &key)
    {
        auto *theme = new ThemeScope;
        window.setChild(theme);
        page = new LegalDocumentPage(*session.controller, key);
        theme->setChild(page);
        window.resize(560, 640);
        window.show();
        // isVisible() holds only when all parents are shown, and clicks need a laid-out window, so
        // the tests start from an exposed one.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    MarkdownView *text() const { return page->findChild<MarkdownView *>(); }
    QPushButton *retry() const { return page->findChild<QPushButton *>(u"legal-document-retry"_s); }
    QProgressBar *progress() const
    {
        return page->findChild<QProgressBar *>(u"legal-document-progress"_s);
    }
    QString title() const { return page->findChild<PageAppBar *>()->title(); }

    SessionFixture session;
    // Destroyed before the session above it, so the controller outlives the widgets in the window.
    AppStringsScope window;
    LegalDocumentPage *page = nullptr;
};

} // namespace

class TestLegalDocumentPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and data row, so an opener that captures a
    // test's local list does not outlive that list.
    void cleanup() { setExternalLinkOpenerForTesting({}); }
    void showsTheDocumentInTheLanguage_data();
    void showsTheDocumentInTheLanguage();
    void linksAreShownButNotFollowed();
    void failureAndRetry();
    void imagesNeverReadLocalFiles();
    void closingThePageDuringTheRequest();
};

void TestLegalDocumentPage::showsTheDocumentInTheLanguage_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    // Empty: the retry button instead of a document.
    QTest::addColumn<QString>("shown");

    // The expected text is the rendered one: "[our site](...)" in the Markdown reads "our site"
    // here.
    QTest::newRow("terms, English")
        << false << u"terms"_s << u"Terms of Service"_s << u"See our site for more."_s;
    QTest::newRow("terms, Chinese") << true << u"terms"_s << u"用户协议"_s << u"详见网站。"_s;
    QTest::newRow("privacy, English")
        << false << u"privacy"_s << u"Privacy Policy"_s << u"Only English here."_s;
    QTest::newRow("privacy, Chinese: no fallback to English")
        << true << u"privacy"_s << u"隐私政策"_s << QString();
    // A key the service does not know still gets a title, the privacy one, but ends at the retry
    // button.
    QTest::newRow("unknown document") << false << u"cookies"_s << u"Privacy Policy"_s << QString();
}

void TestLegalDocumentPage::showsTheDocumentInTheLanguage()
{
    QFETCH(bool, chinese);
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    Harness h(chinese ? AppStrings::chinese() : AppStrings::english());
    // The 150 ms delay leaves the request running when the progress bar is checked right after
    // opening.
    h.session.service.route("GET", kDocuments, FakeResponse::json(documents()).withDelay(150));
    h.open(key);
    QCOMPARE(h.title(), title);
    QVERIFY(h.progress()->isVisible());
    if (shown.isEmpty()) {
        QTRY_VERIFY(h.retry()->isVisible());
        QCOMPARE(h.retry()->text(),
                 chinese ? u"加载失败，点击重试"_s : u"Loading failed. Try again"_s);
        QVERIFY(!h.text()->isVisible());
    } else {
        QTRY_VERIFY(h.text()->isVisible());
        QVERIFY(h.text()->toPlainText().contains(shown));
        QVERIFY(!h.retry()->isVisible());
        QVERIFY(h.text()->textInteractionFlags() & Qt::TextSelectableByMouse);
    }
    QVERIFY(!h.progress()->isVisible());
    // Sent with the session's headers through the page's own client.
    const RecordedRequest request = h.session.service.requests("GET", kDocuments).first();
    QCOMPARE(request.header("authorization"),
             "Bearer " + h.session.controller->accessToken().toUtf8());
    QCOMPARE(request.header("x-org-id"), "personal-1");
}

void TestLegalDocumentPage::linksAreShownButNotFollowed()
{
    QList<QUrl> opened;
    // Records each address and reports success, so an attempt to open the link would show up in
    // the list instead of starting a browser.
    setExternalLinkOpenerForTesting([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    Harness h;
    h.session.service.route("GET", kDocuments, FakeResponse::json(documents()));
    h.open(u"terms"_s);
    QTRY_VERIFY(h.text()->isVisible());
    MarkdownView *view = h.text();
    // Find the link and click it.
    QTextCursor cursor = view->document()->find(u"our site"_s);
    QVERIFY(!cursor.isNull());
    // find() leaves the match selected with the cursor at its end, and charFormat() describes the
    // character before the cursor, here the last one of the link.
    QVERIFY(cursor.charFormat().isAnchor());
    QCOMPARE(cursor.charFormat().anchorHref(), u"https://example.com/terms"_s);
    // Two characters into the link, so that the click lands inside it and not on its edge.
    cursor.setPosition(cursor.selectionStart() + 2);
    const QPoint spot = view->cursorRect(cursor).center();
    QSignalSpy clicked(view, &QTextBrowser::anchorClicked);
    // cursorRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, spot);
    // Lets a queued signal arrive before its absence is asserted.
    QTest::qWait(50);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(opened.isEmpty());
    // The text is still there, so the browser has not tried to navigate to the link's address
    // either.
    QVERIFY(view->toPlainText().contains(u"See our site for more."_s));
}

void TestLegalDocumentPage::failureAndRetry()
{
    Harness h;
    h.session.service.route(
        "GET", kDocuments, FakeResponse::error(500, u"server_error"_s, u"Boom"_s));
    h.open(u"terms"_s);
    QTRY_VERIFY(h.retry()->isVisible());
    // A successful answer without a body counts as a failure as well and brings the retry button
    // back.
    h.session.service.route("GET", kDocuments, FakeResponse::noContent());
    QTest::mouseClick(h.retry(), Qt::LeftButton);
    // The second request proves that the click started a new load, so the button seen next belongs
    // to the empty answer and not to the 500.
    QTRY_COMPARE(h.session.service.requests("GET", kDocuments).size(), 2);
    QTRY_VERIFY(h.retry()->isVisible());

    Json empty = documents();
    // The key stays and only its text is empty. That differs from the missing Chinese "privacy",
    // which has no key and ends at the retry button.
    empty["terms"]["en"] = "";
    h.session.service.route("GET", kDocuments, FakeResponse::json(empty).withDelay(150));
    QTest::mouseClick(h.retry(), Qt::LeftButton);
    // Checked without waiting: the click itself has to swap the button for the progress bar.
    QVERIFY(h.progress()->isVisible());
    QVERIFY(!h.retry()->isVisible());
    // An empty text is an empty document, not a failure.
    QTRY_VERIFY(h.text()->isVisible());
    QVERIFY(h.text()->toPlainText().isEmpty());
    QCOMPARE(h.session.service.requests("GET", kDocuments).size(), 3);
}

void TestLegalDocumentPage::imagesNeverReadLocalFiles()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"secret.png"_s);
    // At 400 pixels high, a single loaded image would already push the document past the height
    // limit checked at the end.
    QImage image(40, 400, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
    MarkdownView view(24);
    view.resize(300, 300);
    // The same file in three spellings: a plain path, a file URL and a name relative to the base
    // URL.
    const QString markdown = u"![a](%1)\n\n![b](%2)\n\n![c](secret.png)"_s.arg(
        path, QUrl::fromLocalFile(path).toString());
    // Without a base URL the relative name would not point into the folder, and the third spelling
    // would prove nothing.
    view.document()->setBaseUrl(QUrl::fromLocalFile(folder.path() + u'/'));
    view.setMarkdownText(markdown);
    // Painting the view lays the document out and makes it ask for its images.
    view.grab();
    for (const QString &name : {path, QUrl::fromLocalFile(path).toString(), u"secret.png"_s}) {
        const QVariant resource =
            view.document()->resource(QTextDocument::ImageResource, QUrl(name));
        // Height 0 is no image and 1 leaves room for a tiny placeholder; the real file would give
        // 400.
        QVERIFY2(resource.value<QImage>().height() <= 1, qPrintable(name));
    }
    // Three real images would make the document well over 1200 pixels tall.
    QVERIFY(view.document()->size().height() < 400);
}

void TestLegalDocumentPage::closingThePageDuringTheRequest()
{
    Harness h;
    h.session.service.route("GET", kDocuments, FakeResponse::json(documents()).withDelay(300));
    h.open(u"terms"_s);
    // Closing waits until the request has arrived, so the page goes away within the 300 ms before
    // its answer.
    QVERIFY(h.session.service.waitForRequests(1));
    h.window.setChild(nullptr);
    // Outlasts the delay, so the answer comes back after the page is gone; code that still touched
    // the page would run here.
    QTest::qWait(500);
    QVERIFY(h.window.findChild<LegalDocumentPage *>() == nullptr);
}

QTEST_MAIN(TestLegalDocumentPage)
#include "tst_legal_document_page.moc"
