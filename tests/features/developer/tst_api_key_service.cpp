/*
 * Tests how ApiKeyService lists, creates and revokes keys, how ApiKeyRecord reads its JSON, and
 * how apiKeyErrorMessage words a failure. The request tests route an answer on the fake service,
 * run a service call to its end with awaitTask, and then compare the result or the recorded
 * request. The record and error tests need no service and feed JSON in directly. Each request test
 * builds its service and client anew, so recorded requests do not carry over between rows.
 */
#include "developer_docs_fixture.h"

#include "core/api/api_request_exception.h"
#include "core/strings/app_strings.h"
#include "features/developer/api_key_error_message.h"
#include "features/developer/api_key_service.h"
#include "features/developer/keys/api_key_error.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/debug_print_capture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The service on the documentation fixture's client, which has the request log switched off;
// logClient has it on.
struct KeysFixture : DeveloperDocsFixture
{
    ApiKeyService keys{*client};
};

} // namespace

class TestApiKeyService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listingReadsLeniently();
    void recordReaders_data();
    void recordReaders();
    void creationBodyAsReceived();
    void creationAnswerWithoutKey();
    void revocationIsOneSegment_data();
    void revocationIsOneSegment();
    void dotSegmentsAreNeverSent_data();
    void dotSegmentsAreNeverSent();
    void errorCodes_data();
    void errorCodes();
    void newKeyNeverReachesTheLog();
};

// Of the six entries only the first and the last become keys: the number, the text, the empty id
// and the numeric id are dropped without failing the listing. "Expired" with its capital letter is
// read as active.
void TestApiKeyService::listingReadsLeniently()
{
    KeysFixture fixture;
    fixture.service.route(
        "GET",
        "/api/api-keys",
        FakeResponse::json(Json::array({{{"id", "a"}, {"name", "A"}, {"status", "revoked"}},
                                        5,
                                        "text",
                                        {{"id", ""}},
                                        {{"id", 7}},
                                        {{"id", "b"}, {"status", "Expired"}}})));
    const QList<ApiKeyRecord> keys = awaitTask(fixture.keys.loadKeys());
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.at(0).id, u"a"_s);
    QCOMPARE(keys.at(0).status, ApiKeyStatus::revoked);
    QCOMPARE(keys.at(1).id, u"b"_s);
    QCOMPARE(keys.at(1).status, ApiKeyStatus::active);

    // Routing the same path again replaces the answer above. A reply without a body must give an
    // empty list, not a failure.
    fixture.service.route("GET", "/api/api-keys", FakeResponse::noContent());
    QVERIFY(awaitTask(fixture.keys.loadKeys()).isEmpty());
}

// Each row is a record with an id plus the fields under test. The other columns hold what an
// absent field reads as: 0, 0.0, an empty prefix, no description, no date.
void TestApiKeyService::recordReaders_data()
{
    QTest::addColumn<Json>("json");
    QTest::addColumn<qint64>("usage");
    QTest::addColumn<double>("cost");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<std::optional<QString>>("description");
    QTest::addColumn<bool>("hasCreated");

    const auto row = [](Json extra) {
        Json json = {{"id", "k"}};
        json.update(extra);
        return json;
    };
    // Counts are rounded, not cut: 12.5 gives 13, as a number and as text. Text that is no number
    // gives 0.
    QTest::newRow("count 12.5") << row({{"usage_count", 12.5}}) << qint64(13) << 0.0 << QString()
                                << std::optional<QString>() << false;
    QTest::newRow("count text 12") << row({{"usage_count", "12"}}) << qint64(12) << 0.0 << QString()
                                   << std::optional<QString>() << false;
    QTest::newRow("count text 12.5") << row({{"usageCount", "12.5"}}) << qint64(13) << 0.0
                                     << QString() << std::optional<QString>() << false;
    QTest::newRow("count text abc") << row({{"usage_count", "abc"}}) << qint64(0) << 0.0
                                    << QString() << std::optional<QString>() << false;
    QTest::newRow("cost text") << row({{"cost_mtd_usd", "0.25"}}) << qint64(0) << 0.25 << QString()
                               << std::optional<QString>() << false;
    QTest::newRow("cost true") << row({{"costMtdUsd", true}}) << qint64(0) << 0.0 << QString()
                               << std::optional<QString>() << false;
    // The snake case name wins when both are present. A null there lets the camel case name take
    // over, but a value of the wrong type, here 5, still blocks it and the prefix stays empty.
    QTest::newRow("both prefixes")
        << row({{"display_prefix", "snake"}, {"displayPrefix", "camel"}}) << qint64(0) << 0.0
        << u"snake"_s << std::optional<QString>() << false;
    QTest::newRow("null snake prefix")
        << row({{"display_prefix", nullptr}, {"displayPrefix", "camel"}}) << qint64(0) << 0.0
        << u"camel"_s << std::optional<QString>() << false;
    QTest::newRow("mistyped snake prefix")
        << row({{"display_prefix", 5}, {"displayPrefix", "camel"}}) << qint64(0) << 0.0 << QString()
        << std::optional<QString>() << false;
    // Descriptions are trimmed, and a blank one counts as absent, not as empty text.
    QTest::newRow("blank description") << row({{"description", "   "}}) << qint64(0) << 0.0
                                       << QString() << std::optional<QString>() << false;
    QTest::newRow("padded description")
        << row({{"description", "  two words "}}) << qint64(0) << 0.0 << QString()
        << std::optional<QString>(u"two words"_s) << false;
    QTest::newRow("empty date") << row({{"created_at", ""}}) << qint64(0) << 0.0 << QString()
                                << std::optional<QString>() << false;
    QTest::newRow("bad date") << row({{"created_at", "yesterday"}}) << qint64(0) << 0.0 << QString()
                              << std::optional<QString>() << false;
    QTest::newRow("date with offset")
        << row({{"createdAt", "2026-03-04T10:00:00+02:00"}}) << qint64(0) << 0.0 << QString()
        << std::optional<QString>() << true;
}

void TestApiKeyService::recordReaders()
{
    QFETCH(Json, json);
    const ApiKeyRecord record = ApiKeyRecord::fromJson(json);
    QTEST(record.usageCount, "usage");
    QTEST(record.costMtdUsd, "cost");
    QTEST(record.displayPrefix, "prefix");
    QTEST(record.description, "description");
    QFETCH(bool, hasCreated);
    QCOMPARE(record.createdAt.has_value(), hasCreated);
    // Only the row with an offset has a date: 10:00 at +02:00 is 08:00 UTC.
    if (hasCreated)
        QCOMPARE(record.createdAt->toUTC(), QDateTime(QDate(2026, 3, 4), QTime(8, 0), Qt::UTC));
}

// The body is compared as a whole, so member order and the fixed providerScope are checked too. A
// null QString as description goes out as an empty string, neither as null nor left out.
void TestApiKeyService::creationBodyAsReceived()
{
    KeysFixture fixture;
    fixture.service.route(
        "POST", "/api/api-keys", FakeResponse::json({{"id", "n"}, {"key", "pzk-secret"}}, 201));
    const CreatedApiKey created = awaitTask(fixture.keys.createKey(u"CI"_s, QString()));
    QCOMPARE(created.key, u"pzk-secret"_s);
    const RecordedRequest request = fixture.service.lastRequest();
    QCOMPARE(request.body, R"({"name":"CI","description":"","providerScope":"kestrin_platform"})");
    QCOMPARE(request.header("content-type"), "application/json");
}

// An answer without the key is no failure for createKey(), so its caller has to expect an empty
// key.
void TestApiKeyService::creationAnswerWithoutKey()
{
    KeysFixture fixture;
    fixture.service.route("POST", "/api/api-keys", FakeResponse::json({{"id", "n"}}));
    QCOMPARE(awaitTask(fixture.keys.createKey(u"a"_s, u"b"_s)).key, QString());
}

// The target is the path as sent. Encoded, a/b stays one segment, a%2Fb, and ? or # cannot start a
// query or fragment; ../users becomes ..%2Fusers and stays below /api/api-keys/.
void TestApiKeyService::revocationIsOneSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("plain") << u"key-1"_s << QByteArray("/api/api-keys/key-1");
    QTest::newRow("slash") << u"a/b"_s << QByteArray("/api/api-keys/a%2Fb");
    QTest::newRow("query") << u"a?b=1"_s << QByteArray("/api/api-keys/a%3Fb%3D1");
    QTest::newRow("fragment") << u"a#b"_s << QByteArray("/api/api-keys/a%23b");
    QTest::newRow("dots up") << u"../users"_s << QByteArray("/api/api-keys/..%2Fusers");
    QTest::newRow("blank") << u" "_s << QByteArray("/api/api-keys/%20");
}

void TestApiKeyService::revocationIsOneSegment()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, target);
    KeysFixture fixture;
    fixture.service.route("DELETE", "/api/api-keys/*", FakeResponse::json({{"ok", true}}));
    awaitTask(fixture.keys.revokeKey(id));
    const RecordedRequest request = fixture.service.lastRequest();
    QCOMPARE(request.method, u"DELETE"_s);
    QCOMPARE(request.target, target);
    QVERIFY(request.body.isEmpty());
}

// Percent-encoding cannot help with these ids: dots are unreserved and stay as they are, so
// resolving the URL would remove the segment or climb a level, and an empty id names no key at
// all.
void TestApiKeyService::dotSegmentsAreNeverSent_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("two dots") << u".."_s;
    QTest::newRow("empty") << QString();
}

void TestApiKeyService::dotSegmentsAreNeverSent()
{
    QFETCH(QString, id);
    KeysFixture fixture;
    fixture.service.route("DELETE", "/api/api-keys/*", FakeResponse::json({{"ok", true}}));
    // With the bare collection path answering success as well, a request that did go out could not
    // pass for the expected failure. The count of 0 below shows that the exception came before any
    // sending.
    fixture.service.route("DELETE", "/api/api-keys", FakeResponse::json({{"ok", true}}));
    const ApiRequestException failure = apiFailureOf(fixture.keys.revokeKey(id));
    QCOMPARE(failure.message(), u"api_key_not_found"_s);
    QCOMPARE(fixture.service.requestCount(), 0);
}

// The code is found as plain error text, in error.code, in error.error when code is null, or as a
// top-level code. A text or list body yields no code, even if its content equals a known one; the
// message then stands unchanged, spaces included.
void TestApiKeyService::errorCodes_data()
{
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("english");
    QTest::newRow("error text") << Json{{"error", "api_key_not_found"}} << u"x"_s
                                << u"The API key was not found."_s;
    QTest::newRow("error object code") << Json{{"error", {{"code", "no_organization"}}}} << u"x"_s
                                       << u"Select an organization first."_s;
    QTest::newRow("error object error")
        << Json{{"error", {{"code", nullptr}, {"error", "api_key_name_required"}}}} << u"x"_s
        << u"Enter a key name."_s;
    QTest::newRow("top code") << Json{{"code", "api_key_list_failed"}} << u"x"_s
                              << u"Could not load API keys."_s;
    QTest::newRow("unauthorized") << Json{{"error", "unauthorized"}} << u"x"_s
                                  << u"Login or create an account to send messages."_s;
    // The figures are read from beside the code, at the top or inside the error object. A missing
    // one becomes a question mark, so a limit of 5 without a count reads ?/5.
    QTest::newRow("limit") << Json{{"error", "resource_limit_exceeded"},
                                   {"used", 10},
                                   {"limit", 10}}
                           << u"x"_s << u"The API key limit has been reached (10/10)."_s;
    QTest::newRow("limit in object")
        << Json{{"error", {{"code", "resource_limit_exceeded"}, {"limit", 5}}}} << u"x"_s
        << u"The API key limit has been reached (?/5)."_s;
    QTest::newRow("text body") << Json("api_key_not_found") << u" Server said no "_s
                               << u" Server said no "_s;
    QTest::newRow("list body") << Json::array({"api_key_not_found"}) << u"m"_s << u"m"_s;
    QTest::newRow("unknown code") << Json{{"error", "weird"}} << u"weird thing"_s
                                  << u"weird thing"_s;
    QTest::newRow("blank message")
        << Json::object() << u"   "_s << u"The API key request failed. Try again."_s;
}

void TestApiKeyService::errorCodes()
{
    QFETCH(Json, body);
    QFETCH(QString, message);
    QFETCH(QString, english);
    // The status is 400 in every row, so the wording follows the code in the body: unauthorized
    // gives the login text without a 401.
    const ApiRequestException failure(message, 400, body);
    QCOMPARE(apiKeyErrorMessage(AppStrings::english(), failure), english);
    // Chinese for every row but the server's own words.
    const QString chinese = apiKeyErrorMessage(AppStrings::chinese(), failure);
    // Equal texts mean the message was passed through, which must happen in both languages. The
    // blank row is not among them, since its spaces are replaced by the generic text.
    if (english == message)
        QCOMPARE(chinese, message);
    else
        QVERIFY(chinese != english);
}

// Builds its own client from envQaConfig(), because the absence of the key proves nothing unless
// requests are being logged.
void TestApiKeyService::newKeyNeverReachesTheLog()
{
    FakeService service;
    const QString secret = u"pzk-s3cr3tV4lu3-abcdefghijklmnop"_s;
    service.route("POST",
                  "/api/api-keys",
                  FakeResponse::json({{"id", "n"},
                                      {"name", "CI"},
                                      {"display_prefix", "pzk-s3cr3t"},
                                      {"key", secret.toStdString()}},
                                     201));
    FakeApiSession session;
    HttpClient transport;
    AppConfig config = envQaConfig();
    config.apiBaseUrl = service.baseUrl();
    DebugPrintCapture capture;
    ApiClient client(session, config, transport);
    ApiKeyService keys(client);
    QCOMPARE(awaitTask(keys.createKey(u"CI"_s, QString())).key, secret);
    const QString log = capture.lines().join(u'\n');
    // These two checks come first: in an empty log the key would be missing as well.
    QVERIFY2(log.contains(u"[api:details]"_s), "the request log was not on");
    QVERIFY(log.contains(u"[redacted]"_s));
    // Not the key, nor any part of it past the prefix the service shows anyway.
    QVERIFY(!log.contains(secret));
    // The key is pzk-s3cr3t followed by V4lu3 and the rest, so this also finds a key cut off
    // shortly after its prefix, which the check above would miss.
    QVERIFY(!log.contains(u"V4lu3"_s));
}

// No GUI application is created, as these tests use no widgets.
QTEST_GUILESS_MAIN(TestApiKeyService)
#include "tst_api_key_service.moc"
