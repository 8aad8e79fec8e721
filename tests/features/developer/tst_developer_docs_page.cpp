/*
 * Drives the docs list page and the single-document page in a real window while a fake service
 * answers /api/docs/mobile. A test first registers its routes on the harness's fixture, then calls
 * open(), because the page starts loading without a further call. It waits with loaded(), finds
 * widgets by object name, acts on them, and checks both the navigator and the recorded requests.
 * Results that arrive through the event loop are polled with the QTRY macros, while plain
 * comparisons cover what must already hold at that point.
 */
#include "developer_docs_fixture.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/developer/developer_doc_detail_page.h"
#include "features/developer/developer_docs_load_state.h"
#include "features/developer/developer_docs_page.h"
#include "features/developer/docs/developer_docs_links.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The href is derived from slugPath, so "billing" gives "/dashboard/docs/billing". The section
// label stays "Guide" whatever section is passed.
Json item(const char *slugPath, const char *title, const char *section = "guide")
{
    return {{"slugPath", slugPath},
            {"href", std::string("/dashboard/docs/") + slugPath},
            {"title", title},
            {"section", section},
            {"sectionLabel", "Guide"}};
}

// The third sidebar group has no items on purpose: its missing heading shows that empty groups are
// skipped. Both documents also stand in "pages", the source the list falls back on when no group
// has items.
Json listAnswer()
{
    return {{"pages", Json::array({item("intro", "Intro"), item("billing", "Billing")})},
            {"sidebar",
             Json::array({{{"label", "Guide"}, {"items", Json::array({item("intro", "Intro")})}},
                          {{"label", "Money"},
                           {"items", Json::array({item("billing", "Billing", "billing")})}},
                          {{"label", "Empty"}, {"items", Json::array()}}})},
            {"page", {{"title", "Intro"}, {"sectionLabel", "Guide"}}}};
}

// Levels alternate between 2 and 3, so two entries give Heading 0 at level 2 and Heading 1 at
// level 3. The body holds the single heading "Heading 0" whatever tocEntries says. "previous" and
// "next" are left out entirely, not sent as null, when their flag is false.
Json docAnswer(int tocEntries, bool withPrevious, bool withNext)
{
    Json toc = Json::array();
    for (int i = 0; i < tocEntries; ++i)
        toc.push_back({{"level", 2 + i % 2}, {"text", "Heading " + std::to_string(i)}});
    Json answer = {{"page",
                    {{"slugPath", "intro"},
                     {"title", "Intro"},
                     {"sectionLabel", "Guide"},
                     {"body", "## Heading 0\n\nSee [billing](/dashboard/docs/billing).\n"}}},
                   {"toc", toc}};
    if (withPrevious)
        answer["previous"] = item("start", "Start");
    if (withNext)
        answer["next"] = item("billing", "Billing");
    return answer;
}

// Members are destroyed in reverse order, so fixture must stay declared before window: the page
// shown in the window is built on the fixture's config, docs and guide. navigator and page are
// null until open() runs, and nothing here deletes them.
struct Harness
{
    explicit Harness(const AppStrings &texts = AppStrings::english()) : window(texts) {}

    // An empty initialSlug brings up the list; any other value makes the page start on that
    // document, reached through initialDocument().
    void open(const QString &initialSlug = {})
    {
        auto *theme = new ThemeScope;
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        page = new DeveloperDocsPage(fixture.config, *fixture.docs, *fixture.guide, initialSlug);
        // The docs page is the first route, so depth() is 1 here and 2 once a document has been
        // pushed on top.
        navigator->push(AppRoute::page(page));
        window.resize(720, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Gives null when there is no route or when the current one shows something other than a
    // document page, such as the list. That is why tests can poll it to learn that a push has
    // happened. It reads navigator, so open() must come first.
    DeveloperDocDetailPage *top() const
    {
        const std::optional<AppRoute> route = navigator->currentRoute();
        return route ? qobject_cast<DeveloperDocDetailPage *>(route->widget.data()) : nullptr;
    }

    // Looking at isLoading() alone could pass before the first load has begun, so a revision above
    // 0 is required too. A load that ended in an error also counts as loaded, which the failure
    // and 404 tests depend on.
    static bool loaded(DeveloperDocsLoadState &state)
    {
        return QTest::qWaitFor([&state] { return state.revision() > 0 && !state.isLoading(); });
    }

    DeveloperDocsFixture fixture;
    AppStringsScope window;
    AppNavigator *navigator = nullptr;
    DeveloperDocsPage *page = nullptr;
};

} // namespace

// Apart from webUrlRule, which needs no window, each test builds its own Harness, so no page or
// recorded request carries over to the next. The external link opener is set through a free
// function and outlives a harness, hence cleanup().
class TestDeveloperDocsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row. linkRouting installs a
    // lambda that refers to one of its local variables, so the opener must be replaced before
    // anything else can call it.
    void cleanup() { setExternalLinkOpenerForTesting({}); }
    void listShowsNonEmptyGroupsAndOpensADocument_data();
    void listShowsNonEmptyGroupsAndOpensADocument();
    void allGroupsEmptyListsEveryPage();
    void tableOfContentsNeedsTwoEntries_data();
    void tableOfContentsNeedsTwoEntries();
    void pagerHalves();
    void linkRouting_data();
    void linkRouting();
    void initialSlugOpensTheDocumentDirectly_data();
    void initialSlugOpensTheDocumentDirectly();
    void languageChangeReloadsTheList();
    void failureShowsItsTextAndRetries();
    void webUrlRule_data();
    void webUrlRule();
};

// Both rows expect the same outcome: a tile has to open its document from the accessibility press
// action just as it does from the mouse.
void TestDeveloperDocsPage::listShowsNonEmptyGroupsAndOpensADocument_data()
{
    QTest::addColumn<bool>("accessible");
    QTest::newRow("click") << false;
    QTest::newRow("press action") << true;
}

// The route gives the same answer to both requests, and the page title in it is "Intro". The title
// "Billing" on the opened document therefore comes from the chosen tile, not from the answer.
void TestDeveloperDocsPage::listShowsNonEmptyGroupsAndOpensADocument()
{
    QFETCH(bool, accessible);
    Harness harness;
    harness.fixture.service.route("GET", "/api/docs/mobile", FakeResponse::json(listAnswer()));
    harness.open();
    QVERIFY(Harness::loaded(*harness.page->state()));

    // Groups 0 and 1 hold one item each and get a heading; group 2 is the empty one.
    QVERIFY(harness.page->findChild<QLabel *>(u"developer-docs-group-0"_s));
    QVERIFY(harness.page->findChild<QLabel *>(u"developer-docs-group-1"_s));
    QVERIFY(!harness.page->findChild<QLabel *>(u"developer-docs-group-2"_s));
    auto *tile = harness.page->findChild<QPushButton *>(u"developer-docs-tile-billing"_s);
    QVERIFY(tile);
    // The list request carries no slug, which sets it apart from the document request checked at
    // the end.
    QVERIFY(harness.fixture.service.requests().constLast().queryValue(u"slug").isNull());

    if (accessible) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(tile);
        // Goes through the accessible interface as a screen reader would, without any mouse event.
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    } else {
        QTest::mouseClick(tile, Qt::LeftButton);
    }

    QTRY_VERIFY(harness.top());
    QCOMPARE(harness.top()->title(), u"Billing"_s);
    QCOMPARE(harness.top()->target().slug, u"billing"_s);
    QCOMPARE(harness.top()->target().webUrl.path(), u"/dashboard/docs/billing"_s);
    // One request for the list and one for the document. The second may be sent after the page has
    // appeared, so its arrival is polled.
    QTRY_COMPARE(harness.fixture.service.requests().size(), 2);
    QCOMPARE(harness.fixture.service.requests().constLast().queryValue(u"slug"), u"billing"_s);
}

// With no items in any group the list shows everything in "pages" instead, and without headings.
// The answer's own section label is blanked as well, leaving no text that could serve as one.
void TestDeveloperDocsPage::allGroupsEmptyListsEveryPage()
{
    Harness harness;
    Json answer = listAnswer();
    answer["sidebar"] = Json::array({{{"label", "Empty"}, {"items", Json::array()}}});
    answer["page"]["sectionLabel"] = "";
    harness.fixture.service.route("GET", "/api/docs/mobile", FakeResponse::json(answer));
    harness.open();
    QVERIFY(Harness::loaded(*harness.page->state()));

    QVERIFY(!harness.page->findChild<QLabel *>(u"developer-docs-group-0"_s));
    QVERIFY(harness.page->findChild<QPushButton *>(u"developer-docs-tile-intro"_s));
    QVERIFY(harness.page->findChild<QPushButton *>(u"developer-docs-tile-billing"_s));
}

// Covers both sides of the limit: a table of contents with a single entry is still hidden, and two
// entries are the smallest number that shows it.
void TestDeveloperDocsPage::tableOfContentsNeedsTwoEntries_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("shown");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("two") << 2 << true;
}

void TestDeveloperDocsPage::tableOfContentsNeedsTwoEntries()
{
    QFETCH(int, entries);
    QFETCH(bool, shown);
    Harness harness;
    harness.fixture.service.route(
        "GET", "/api/docs/mobile", FakeResponse::json(docAnswer(entries, false, false)));
    harness.open(u"intro"_s);
    DeveloperDocDetailPage *document = harness.page->initialDocument();
    QVERIFY(Harness::loaded(document->state()));

    QCOMPARE(bool(document->findChild<QWidget *>(u"developer-doc-toc"_s)), shown);
    // The answer names neither neighbour, so the pager as a whole must be missing, not just its
    // buttons.
    QVERIFY(!document->findChild<QWidget *>(u"developer-doc-pager"_s));
    if (!shown)
        return;
    // At a height of 200 the content overflows, which gives the scroll bar a range. Without one
    // the bar would already stand at 0 and the last check would hold even if the click did
    // nothing.
    document->resize(500, 200);
    QScrollBar *bar = document->scrollArea()->verticalScrollBar();
    // The new layout may come in a later event loop turn, so the range has to be awaited before
    // the bar is moved to its end.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTest::mouseClick(document->findChild<QPushButton *>(u"developer-doc-toc-1"_s), Qt::LeftButton);
    // The click must bring the view back to the very top; polling for up to 2000 ms leaves room
    // for a scroll that takes time.
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 0, 2000);
}

// Only "next" is in the answer. The button for the missing side must not exist at all, and
// following the other one pushes a new document while the starting page stays below it.
void TestDeveloperDocsPage::pagerHalves()
{
    Harness harness;
    harness.fixture.service.route(
        "GET", "/api/docs/mobile", FakeResponse::json(docAnswer(0, false, true)));
    harness.open(u"intro"_s);
    DeveloperDocDetailPage *document = harness.page->initialDocument();
    QVERIFY(Harness::loaded(document->state()));

    QVERIFY(!document->findChild<QPushButton *>(u"developer-doc-previous"_s));
    auto *next = document->findChild<QPushButton *>(u"developer-doc-next"_s);
    QVERIFY(next);
    QVERIFY(next->text().contains(u"Billing"_s));
    QTest::mouseClick(next, Qt::LeftButton);
    // Comparing with the starting document makes sure that the page inspected next is the pushed
    // one.
    QTRY_VERIFY(harness.top() && harness.top() != document);
    QCOMPARE(harness.top()->target().slug, u"billing"_s);
    QCOMPARE(harness.navigator->depth(), 2);
}

// The path decides, not the host: a docs path on another host still opens in the app. Other https
// links go to the external opener. The file link, the custom scheme and the path outside the docs
// are dropped: no page is pushed and the opener is not asked.
void TestDeveloperDocsPage::linkRouting_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("inApp");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("externalAsked");

    QTest::newRow("docs root") << u"/dashboard/docs"_s << true << QString() << u"Developer docs"_s
                               << false;
    QTest::newRow("billing") << u"/dashboard/docs/billing"_s << true << u"billing"_s << u"Billing"_s
                             << false;
    QTest::newRow("guide") << u"/dashboard/docs/api-key/integration-guide"_s << true
                           << u"api-key/integration-guide"_s << u"Integration guide"_s << false;
    QTest::newRow("other host, docs path") << u"https://elsewhere.example/dashboard/docs/billing"_s
                                           << true << u"billing"_s << u"Billing"_s << false;
    QTest::newRow("outside https")
        << u"https://example.com/status"_s << false << QString() << QString() << true;
    QTest::newRow("file scheme") << u"file:///etc/passwd"_s << false << QString() << QString()
                                 << false;
    QTest::newRow("custom scheme")
        << u"kestrin://auth/callback"_s << false << QString() << QString() << false;
    QTest::newRow("other path") << u"/dashboard/usage"_s << false << QString() << QString()
                                << false;
}

// The fake answer titles every document "Intro", so the titles in the rows can only come from the
// link handling.
void TestDeveloperDocsPage::linkRouting()
{
    QFETCH(QString, link);
    QFETCH(bool, inApp);
    QFETCH(QString, slug);
    QFETCH(QString, title);
    QFETCH(bool, externalAsked);
    QList<QUrl> opened;
    // Records the address and reports success, so no browser is started. The capture is by
    // reference and valid only while this function runs.
    setExternalLinkOpenerForTesting([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    Harness harness;
    harness.fixture.service.route(
        "GET", "/api/docs/mobile", FakeResponse::json(docAnswer(0, false, false)));
    harness.open(u"intro"_s);
    DeveloperDocDetailPage *document = harness.page->initialDocument();
    QVERIFY(Harness::loaded(document->state()));

    document->openMarkdownLink(QUrl(link));

    // Compared without polling: the push must have happened by the time openMarkdownLink()
    // returns.
    QCOMPARE(harness.navigator->depth(), inApp ? 2 : 1);
    QCOMPARE(opened.size(), externalAsked ? 1 : 0);
    if (externalAsked)
        QCOMPARE(opened.constFirst(), QUrl(link));
    // No document was pushed for these rows, so there is nothing on top to inspect.
    if (!inApp)
        return;
    QCOMPARE(harness.top()->target().slug, slug);
    QCOMPARE(harness.top()->title(), title);
    QCOMPARE(harness.top()->target().locale, u"en"_s);
    QTRY_COMPARE(harness.fixture.service.requests().size(), 2);
    // The docs root row has an empty slug, and its request must carry none.
    QCOMPARE(harness.fixture.service.requests().constLast().queryValue(u"slug"),
             slug.isEmpty() ? QString() : slug);
}

// The integration guide has a title of its own from the start, while another slug gets the general
// one. This differs from a followed link, where billing is titled "Billing".
void TestDeveloperDocsPage::initialSlugOpensTheDocumentDirectly_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("title");
    QTest::newRow("guide") << u"api-key/integration-guide"_s << u"Integration guide"_s;
    QTest::newRow("other") << u"billing"_s << u"Developer docs"_s;
}

// The 404 makes the built-in documents step in, so the page is complete even though the service
// has none.
void TestDeveloperDocsPage::initialSlugOpensTheDocumentDirectly()
{
    QFETCH(QString, slug);
    QFETCH(QString, title);
    Harness harness;
    harness.fixture.service.route(
        "GET", "/api/docs/mobile", FakeResponse::error(404, u"not_found"_s, u"none"_s));
    harness.open(slug);

    DeveloperDocDetailPage *document = harness.page->initialDocument();
    QVERIFY(document);
    // Starting on a document means that no list state is created. The single request counted below
    // confirms that the list is not loaded behind it.
    QVERIFY(!harness.page->state());
    QVERIFY(Harness::loaded(document->state()));
    QCOMPARE(document->title(), title);
    // An initial slug leads to "/docs/billing", whereas documents opened from the list use the
    // "/dashboard/docs/billing" path given by their href.
    QCOMPARE(document->target().webUrl.path(), u"/docs/"_s + slug);
    QCOMPARE(harness.fixture.service.requests().size(), 1);
    QCOMPARE(harness.fixture.service.requests().constFirst().queryValue(u"slug"), slug);
    // The built-in documents: the fallback note, no contents, a pager with one button.
    QVERIFY(document->findChild<QWidget *>(u"developer-doc-locale-fallback"_s));
    QVERIFY(!document->findChild<QWidget *>(u"developer-doc-toc"_s));
    const bool previous = document->findChild<QPushButton *>(u"developer-doc-previous"_s);
    const bool next = document->findChild<QPushButton *>(u"developer-doc-next"_s);
    // The guide comes first and billing second, so either of them has exactly one neighbour.
    QVERIFY(previous != next);
}

void TestDeveloperDocsPage::languageChangeReloadsTheList()
{
    Harness harness;
    harness.fixture.service.route("GET", "/api/docs/mobile", FakeResponse::json(listAnswer()));
    Json chinese = listAnswer();
    chinese["pages"] = Json::array({item("zh-only", "Only")});
    chinese["sidebar"] = Json::array();
    // This route matches only locale zh; the English request gets the first one. The 300 ms delay
    // keeps the second load pending long enough for the checks on the loading state and the old
    // list.
    harness.fixture.service.route("GET",
                                  "/api/docs/mobile",
                                  FakeRouteMatch{.query = {{u"locale"_s, u"zh"_s}}},
                                  FakeResponse::json(chinese).withDelay(300));
    harness.open();
    QVERIFY(Harness::loaded(*harness.page->state()));
    QCOMPARE(harness.page->locale(), u"en"_s);

    // Changing the strings is the only trigger; the test never asks the page to reload.
    harness.window.setStrings(AppStrings::chinese());

    QTRY_COMPARE(harness.fixture.service.requests().size(), 2);
    QCOMPARE(harness.fixture.service.requests().constLast().queryValue(u"locale"), u"zh"_s);
    QVERIFY(harness.page->state()->isLoading());
    // The old list stays until the new one arrives.
    QVERIFY(harness.page->findChild<QPushButton *>(u"developer-docs-tile-intro"_s));
    QTRY_VERIFY(harness.page->findChild<QPushButton *>(u"developer-docs-tile-zh-only"_s));
    QCOMPARE(harness.page->findChild<PageAppBar *>()->title(), u"\u5f00\u53d1\u6587\u6863"_s);
}

// The answers are used in order: the first request fails with 500 and the one sent by the retry
// button gets the list. The message shown is built from the status and the error text "Broken";
// the code "boom" does not appear in it.
void TestDeveloperDocsPage::failureShowsItsTextAndRetries()
{
    Harness harness;
    harness.fixture.service.routeSequence(
        "GET",
        "/api/docs/mobile",
        {FakeResponse::error(500, u"boom"_s, u"Broken"_s), FakeResponse::json(listAnswer())});
    harness.open();
    QVERIFY(Harness::loaded(*harness.page->state()));

    auto *message = harness.page->findChild<QLabel *>(u"developer-docs-error-message"_s);
    QVERIFY(message);
    QCOMPARE(message->text(), u"ApiRequestException(500): Broken"_s);
    QTest::mouseClick(harness.page->findChild<QPushButton *>(u"developer-docs-error-retry"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(harness.page->findChild<QPushButton *>(u"developer-docs-tile-intro"_s));
}

// Scheme, host and port are kept from the base, while its path, query and fragment are dropped. So
// "/v1?x=1#top" leaves no trace, port 8443 survives, and an empty path becomes "/dashboard/docs".
void TestDeveloperDocsPage::webUrlRule_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty path") << u"https://api.example.com/v1?x=1#top"_s << QString()
                                << u"https://api.example.com/dashboard/docs"_s;
    QTest::newRow("href") << u"https://api.example.com:8443/"_s << u"/dashboard/docs/billing"_s
                          << u"https://api.example.com:8443/dashboard/docs/billing"_s;
}

void TestDeveloperDocsPage::webUrlRule()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(DeveloperDocsLinks::webUrl(QUrl(base), path).toString(), expected);
}

// The tests show widgets, so they need the main function that creates a full application object.
// The moc file has to be included because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(TestDeveloperDocsPage)
#include "tst_developer_docs_page.moc"
