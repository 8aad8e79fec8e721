/*
 * Checks the report service end to end: real HTTP requests go to a local fake service, whose
 * recorded requests and scripted answers show what was sent and how replies are judged. A test
 * builds a Fixture, sets a route before calling the service, then either awaits the result or
 * turns the thrown ApiRequestException into its message with failureOf. Submitting is covered by
 * one POST per row of answers, and loading by GET pages chained through a cursor. The last test
 * changes the session while a page is still on its way.
 */
#include "core/api/fake_api_session.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/reporting/content_report_service.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/json_compare.h"

#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Json)

namespace {

// The members are declared in order of need, and C++ destroys them in reverse, so reports and
// client go before the transport, session and service they were built from. The client is made in
// the constructor body because its configuration needs the base URL of the service, which exists
// by then.
struct Fixture
{
    Fixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        reports = std::make_unique<ContentReportService>(*client);
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ContentReportService> reports;
};

// Awaits the task, drops its result and returns the message of an ApiRequestException. A null
// string stands for success, which is why rows that expect no failure hold QString(). An exception
// of another type is not caught here and reaches the caller.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const ApiRequestException &error) {
        return error.message();
    }
    return {};
}

ContentReportTarget imageTarget()
{
    ContentReportTarget target;
    target.surface = u"image_result"_s;
    target.reference = u"job-1"_s;
    target.content = Json{{"prompt", "a cat"}};
    target.storageKeys = {u"img/1.png"_s};
    return target;
}

} // namespace

class TestContentReportService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void submitPostsThePayload_data();
    void submitPostsThePayload();
    void hiddenKeysFollowEveryCursor();
    void hiddenKeysRejectMalformedPages_data();
    void hiddenKeysRejectMalformedPages();
    void hiddenKeysRejectARepeatedCursor();
    void hiddenKeysNoticeASessionChange();
};

void TestContentReportService::submitPostsThePayload_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QString>("failure");

    const QString rejected = u"Content report was not accepted"_s;
    QTest::newRow("reported") << Json{{"reported", true}} << QString();
    QTest::newRow("reported false") << Json{{"reported", false}} << rejected;
    // Only the JSON boolean true counts as accepted: the text "true" and the number 1 are rejected
    // like false, so no conversion to bool may creep in.
    QTest::newRow("reported as a text") << Json{{"reported", "true"}} << rejected;
    QTest::newRow("reported as a number") << Json{{"reported", 1}} << rejected;
    QTest::newRow("missing") << Json::object() << rejected;
    QTest::newRow("not an object") << Json::array({true}) << rejected;
}

void TestContentReportService::submitPostsThePayload()
{
    QFETCH(Json, answer);
    QFETCH(QString, failure);
    Fixture f;
    f.service.route("POST", "/api/content-reports", FakeResponse::json(answer));

    const ContentReportTarget target = imageTarget();
    const QString id = u"id-7"_s;
    const QString reason = u"other"_s;
    const QString details = u" why "_s;
    QCOMPARE(failureOf(f.reports->submit(target, id, reason, details)), failure);

    const QList<RecordedRequest> posted = f.service.requests("POST", "/api/content-reports");
    // This holds for the rejected rows too: the report is sent once, and a refused answer does not
    // lead to a second POST.
    QCOMPARE(posted.size(), 1);
    QCOMPARE_JSON(posted.first().json(), imageTarget().payload(u"id-7"_s, u"other"_s, u" why "_s));
}

void TestContentReportService::hiddenKeysFollowEveryCursor()
{
    Fixture f;
    // The handler picks the page by the cursor it receives: none gives a and b, c1 gives b and c,
    // and c2 gives d with a null cursor that ends the loop. Key b comes twice but is expected
    // once, at its first position.
    f.service.route("GET", "/api/content-reports", [](const RecordedRequest &request) {
        const QString cursor = request.queryValue(u"cursor");
        if (cursor.isNull())
            return FakeResponse::json({{"keys", Json::array({"a", "b"})}, {"next_cursor", "c1"}});
        if (cursor == u"c1"_s)
            return FakeResponse::json({{"keys", Json::array({"b", "c"})}, {"next_cursor", "c2"}});
        return FakeResponse::json({{"keys", Json::array({"d"})}, {"next_cursor", nullptr}});
    });

    QCOMPARE(awaitTask(f.reports->loadHiddenKeys()), QStringList({u"a"_s, u"b"_s, u"c"_s, u"d"_s}));

    const QList<RecordedRequest> pages = f.service.requests("GET", "/api/content-reports");
    QCOMPARE(pages.size(), 3);
    // The first request carries no query at all, not even an empty cursor parameter.
    QVERIFY(pages[0].query.isEmpty());
    QCOMPARE(pages[1].queryValue(u"cursor"), u"c1"_s);
    QCOMPARE(pages[2].queryValue(u"cursor"), u"c2"_s);
}

void TestContentReportService::hiddenKeysRejectMalformedPages_data()
{
    QTest::addColumn<Json>("page");

    QTest::newRow("no keys") << Json{{"next_cursor", nullptr}};
    QTest::newRow("keys not a list") << Json{{"keys", "a"}};
    // One wrong element spoils the whole page; the valid "a" before it is not returned.
    QTest::newRow("a key that is no text") << Json{{"keys", Json::array({"a", 2})}};
    QTest::newRow("cursor that is no text")
        << Json{{"keys", Json::array({"a"})}, {"next_cursor", 5}};
    QTest::newRow("not an object") << Json::array({"a"});
}

void TestContentReportService::hiddenKeysRejectMalformedPages()
{
    QFETCH(Json, page);
    Fixture f;
    f.service.route("GET", "/api/content-reports", FakeResponse::json(page));

    QCOMPARE(failureOf(f.reports->loadHiddenKeys()), u"Invalid hidden content response"_s);
}

void TestContentReportService::hiddenKeysRejectARepeatedCursor()
{
    Fixture f;
    f.service.route("GET", "/api/content-reports", [](const RecordedRequest &request) {
        if (request.queryValue(u"cursor").isNull())
            return FakeResponse::json({{"keys", Json::array({"a"})}, {"next_cursor", "c1"}});
        // The second page names c1 again, the cursor it was fetched with. Following it would fetch
        // the same page without end, so the load must fail after two requests.
        return FakeResponse::json({{"keys", Json::array({"b"})}, {"next_cursor", "c1"}});
    });

    QCOMPARE(failureOf(f.reports->loadHiddenKeys()), u"Repeated hidden content cursor"_s);
    QCOMPARE(f.service.requests("GET", "/api/content-reports").size(), 2);
}

void TestContentReportService::hiddenKeysNoticeASessionChange()
{
    Fixture f;
    f.service.route("GET", "/api/content-reports", [](const RecordedRequest &) {
        // Holds the answer back for 150 ms, which leaves time to change the organisation while the
        // request is still open.
        QThread::msleep(150);
        return FakeResponse::json({{"keys", Json::array({"a"})}});
    });

    QCoro::Task<QStringList> loading = f.reports->loadHiddenKeys();
    // The change must come after the request has reached the service; made earlier, it would be
    // part of the session the load began with.
    QVERIFY(f.service.waitForRequests(1));
    f.session.currentOrg = u"org-other"_s;

    QCOMPARE(failureOf(std::move(loading)), u"Invalid hidden content response"_s);
}

QTEST_GUILESS_MAIN(TestContentReportService)
#include "tst_content_report_service.moc"
