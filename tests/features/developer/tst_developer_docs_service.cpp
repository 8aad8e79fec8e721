/*
 * Checks loading of the developer docs against a fake service, together with the readers that turn
 * JSON into documents. A usable answer is read leniently; a 404 for an empty slug or a built-in
 * document is replaced by the built-in documents; other failures reach the caller unchanged. Tests
 * that load register their route first, run the task to its end with awaitTask or apiFailureOf,
 * and then look at the result or the recorded request. The remaining ones call the readers
 * directly and need no fixture.
 */
#include "developer_docs_fixture.h"

#include "features/developer/developer_docs_bundled.h"
#include "features/developer/docs/developer_doc_page.h"
#include "features/developer/docs/developer_docs_response.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDeveloperDocsService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notFoundFallsBackToBundled_data();
    void notFoundFallsBackToBundled();
    void unknownSlugKeepsTheNotFound();
    void otherFailuresNeverFallBack_data();
    void otherFailuresNeverFallBack();
    void answerIsRead();
    void emptySlugSendsNoSlug();
    void readersAreLenient_data();
    void readersAreLenient();
    void bundledTableOfContents();
    void missingPageReadsEmpty();
};

// An empty previous, next or special column means that the response must have none. The two
// built-in documents are ordered guide, then billing, so the guide has only a next and billing
// only a previous. No slug selects the guide, spaces and tabs around a slug are ignored in the
// lookup, and a locale such as fr gets the English texts.
void TestDeveloperDocsService::notFoundFallsBackToBundled_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("slugPath");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("special");

    QTest::newRow("no slug") << u"en"_s << QString() << u"api-key/integration-guide"_s
                             << u"API key integration"_s << QString() << u"billing"_s
                             << u"api-key-integration-guide"_s;
    QTest::newRow("billing with spaces")
        << u"en"_s << u"  billing \t"_s << u"billing"_s << u"Usage and billing"_s
        << u"api-key/integration-guide"_s << QString() << QString();
    QTest::newRow("chinese") << u"zh"_s << QString() << u"api-key/integration-guide"_s
                             << u"\u96c6\u6210\u6307\u5357"_s << QString() << u"billing"_s
                             << u"api-key-integration-guide"_s;
    QTest::newRow("chinese billing")
        << u"zh"_s << u"billing"_s << u"billing"_s << u"\u7528\u91cf\u4e0e\u8ba1\u8d39"_s
        << u"api-key/integration-guide"_s << QString() << QString();
    QTest::newRow("other locale is english")
        << u"fr"_s << QString() << u"api-key/integration-guide"_s << u"API key integration"_s
        << QString() << u"billing"_s << u"api-key-integration-guide"_s;
}

// The service answers 404 in each row, so everything in the response comes from the built-in
// documents.
void TestDeveloperDocsService::notFoundFallsBackToBundled()
{
    QFETCH(QString, locale);
    QFETCH(QString, slug);
    QFETCH(QString, slugPath);
    QFETCH(QString, title);
    QFETCH(QString, previous);
    QFETCH(QString, next);
    QFETCH(QString, special);
    DeveloperDocsFixture fixture;
    fixture.service.route(
        "GET", "/api/docs/mobile", FakeResponse::error(404, u"not_found"_s, u"none"_s));

    const DeveloperDocsResponse response = awaitTask(fixture.docs->loadDocs(locale, slug));

    QCOMPARE(response.page.slugPath, slugPath);
    QCOMPARE(response.page.title, title);
    // Set for each built-in document, even when its text is in the requested language, as in the
    // en and zh rows.
    QVERIFY(response.page.localeFallback);
    QVERIFY(response.page.body.endsWith(u'\n'));
    QCOMPARE(response.pages.size(), 2);
    // Two groups of one document each, so the sidebar covers the same two documents as "pages".
    QCOMPARE(response.sidebar.size(), 2);
    QCOMPARE(response.sidebar.at(0).items.size(), 1);
    // With a single entry, the document page shows no table of contents for these documents.
    QCOMPARE(response.toc.size(), 1);
    QCOMPARE(response.toc.at(0).level, 2);
    QCOMPARE(response.previous ? response.previous->slugPath : QString(), previous);
    QCOMPARE(response.next ? response.next->slugPath : QString(), next);
    QCOMPARE(response.specialSection, special);
    const RecordedRequest request = fixture.service.requests().constLast();
    // The request keeps the caller's locale: "fr" is sent as "fr", although English texts are
    // returned for it.
    QCOMPARE(request.queryValue(u"locale"), locale);
    // Sent as given, untrimmed.
    QCOMPARE(request.queryValue(u"slug"), slug.isEmpty() ? QString() : slug);
}

// "api-key/other" shares its first part with the built-in guide, but the whole slug has to match.
// With no match, the service's own 404 and its message must come through rather than some
// unrelated document.
void TestDeveloperDocsService::unknownSlugKeepsTheNotFound()
{
    DeveloperDocsFixture fixture;
    fixture.service.route(
        "GET", "/api/docs/mobile", FakeResponse::error(404, u"not_found"_s, u"no such page"_s));

    const ApiRequestException failure =
        apiFailureOf(fixture.docs->loadDocs(u"en"_s, u"api-key/other"_s));

    QCOMPARE(failure.statusCode(), std::optional<int>(404));
    QCOMPARE(failure.message(), u"no such page"_s);
}

// A dropped connection never yields an HTTP status, so its expected value is an empty optional
// rather than 0.
void TestDeveloperDocsService::otherFailuresNeverFallBack_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<std::optional<int>>("status");
    QTest::newRow("500") << false << std::optional<int>(500);
    QTest::newRow("connection") << true << std::optional<int>();
}

// The slug is empty, for which a 404 would have produced the built-in guide. Only the kind of
// failure therefore decides that nothing is substituted here.
void TestDeveloperDocsService::otherFailuresNeverFallBack()
{
    QFETCH(bool, dropped);
    QFETCH(std::optional<int>, status);
    DeveloperDocsFixture fixture;
    fixture.service.route("GET",
                          "/api/docs/mobile",
                          dropped ? FakeResponse::dropped()
                                  : FakeResponse::error(500, u"boom"_s, u"broken"_s));

    const ApiRequestException failure = apiFailureOf(fixture.docs->loadDocs(u"en"_s, QString()));

    QCOMPARE(failure.statusCode(), status);
}

// Mixes good values with values of the wrong type. A wrong type must cost only its own field or
// list entry; the rest of the answer still has to be read.
void TestDeveloperDocsService::answerIsRead()
{
    DeveloperDocsFixture fixture;
    fixture.service.route(
        "GET",
        "/api/docs/mobile",
        FakeResponse::json({
            {"pages", Json::array({{{"slug", {"guide", "start"}}, {"title", "Start"}}, 3})},
            {"sidebar", Json::array({{{"label", "Guide"}, {"items", "nope"}}})},
            {"page",
             {{"slugPath", "guide/start"},
              {"title", "Start"},
              {"body", "## A\n"},
              {"localeFallback", true}}},
            {"toc", Json::array({{{"level", 2.6}, {"text", "A"}}})},
            {"previous", nullptr},
            {"next", {{"slugPath", "guide/next"}}},
            {"specialSection", 7},
        }));

    const DeveloperDocsResponse response =
        awaitTask(fixture.docs->loadDocs(u"en"_s, u"guide/start"_s));

    // The number 3 is not an object and is skipped. The entry that remains has no slugPath, so its
    // path is joined from the slug list: "guide" and "start" give "guide/start".
    QCOMPARE(response.pages.size(), 1);
    QCOMPARE(response.pages.at(0).slugPath, u"guide/start"_s);
    QCOMPARE(response.sidebar.size(), 1);
    // "items" is text here, not a list: the group itself is kept, with no items.
    QVERIFY(response.sidebar.at(0).items.isEmpty());
    QCOMPARE(response.page.title, u"Start"_s);
    QVERIFY(response.page.localeFallback);
    // Levels are rounded to the nearest whole number, so 2.6 becomes 3.
    QCOMPARE(response.toc.at(0).level, 3);
    // An explicit null counts as no neighbour, while an object holding nothing but a slugPath is
    // enough to make one.
    QVERIFY(!response.previous);
    QCOMPARE(response.next->slugPath, u"guide/next"_s);
    QVERIFY(response.specialSection.isEmpty());
}

// An empty slug must leave the parameter out altogether instead of sending it with an empty value,
// so locale is the only query entry. The empty object returned by the service is still accepted as
// an answer.
void TestDeveloperDocsService::emptySlugSendsNoSlug()
{
    DeveloperDocsFixture fixture;
    fixture.service.route("GET", "/api/docs/mobile", FakeResponse::json(Json::object()));

    awaitTask(fixture.docs->loadDocs(u"zh"_s, QString()));

    const RecordedRequest request = fixture.service.requests().constLast();
    QCOMPARE(request.query.size(), 1);
    QCOMPARE(request.queryValue(u"locale"), u"zh"_s);
}

// Each row gives only the fields it is about; the others must take their defaults, which are empty
// text, 0 and false.
void TestDeveloperDocsService::readersAreLenient_data()
{
    QTest::addColumn<QByteArray>("pageJson");
    QTest::addColumn<QString>("slugPath");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("localeFallback");

    QTest::newRow("slug list, no slugPath")
        << QByteArray(R"({"slug":["api-key","integration-guide"]})")
        << u"api-key/integration-guide"_s << 0 << false;
    // A slugPath that is not text is ignored as if it were absent, and the path is built from the
    // slug list.
    QTest::newRow("numeric slugPath falls back")
        << QByteArray(R"({"slug":["api-key","integration-guide"],"slugPath":12})")
        << u"api-key/integration-guide"_s << 0 << false;
    QTest::newRow("order text half up")
        << QByteArray(R"({"order":"12.5"})") << QString() << 13 << false;
    // Halves are rounded away from zero: "-2.5" gives -3, just as "12.5" gives 13.
    QTest::newRow("order text negative half")
        << QByteArray(R"({"order":"-2.5"})") << QString() << -3 << false;
    QTest::newRow("order not a number")
        << QByteArray(R"({"order":"twelve"})") << QString() << 0 << false;
    QTest::newRow("order integer text")
        << QByteArray(R"({"order":" 42 "})") << QString() << 42 << false;
    QTest::newRow("order decimal") << QByteArray(R"({"order":1.5})") << QString() << 2 << false;
    // Only a JSON true switches the flag on; the text "true" does not.
    QTest::newRow("fallback as text")
        << QByteArray(R"({"localeFallback":"true"})") << QString() << 0 << false;
    QTest::newRow("fallback true")
        << QByteArray(R"({"localeFallback":true})") << QString() << 0 << true;
    // The 1 is dropped before joining, so no empty part or double slash is left: "a/b".
    QTest::newRow("non-text slug elements dropped")
        << QByteArray(R"({"slug":["a",1,"b"]})") << u"a/b"_s << 0 << false;
}

void TestDeveloperDocsService::readersAreLenient()
{
    QFETCH(QByteArray, pageJson);
    QFETCH(QString, slugPath);
    QFETCH(int, order);
    QFETCH(bool, localeFallback);

    const DeveloperDocPage page = DeveloperDocPage::fromJson(Json::parse(pageJson.toStdString()));

    QCOMPARE(page.slugPath, slugPath);
    QCOMPARE(page.order, order);
    QCOMPARE(page.localeFallback, localeFallback);
}

// Only levels 2 and 3 count, so "# Title" and "#### Deep" are left out. Spaces around a heading
// line are trimmed, and the marks must be followed by a space, which rules out "##NoSpace". Code
// fences are not taken into account: "## In code" is listed although it stands between two of
// them.
void TestDeveloperDocsService::bundledTableOfContents()
{
    DeveloperDocPage page;
    page.body =
        u"# Title\n  ### Word  \n#### Deep\n## Two words\n##NoSpace\n```\n## In code\n```\n"_s;

    const QList<DeveloperDocTocItem> toc = DeveloperDocsBundled::tocForPage(page);

    const QList<DeveloperDocTocItem> expected{
        {3, u"Word"_s}, {2, u"Two words"_s}, {2, u"In code"_s}};
    QCOMPARE(toc, expected);
}

// An answer without "page" still gives a usable response with default values, so callers can read
// its fields without first checking that a page was sent.
void TestDeveloperDocsService::missingPageReadsEmpty()
{
    const DeveloperDocsResponse response = DeveloperDocsResponse::fromJson(Json::object());

    QVERIFY(response.page.title.isEmpty());
    QVERIFY(response.page.slug.isEmpty());
    QCOMPARE(response.page.order, 0);
    QVERIFY(!response.page.localeFallback);
    QVERIFY(!response.previous && !response.next);
}

// No widgets are involved, so an application object without a GUI is enough; it still supplies the
// event loop for the network tasks.
QTEST_GUILESS_MAIN(TestDeveloperDocsService)
#include "tst_developer_docs_service.moc"
