/*
 * Pins down what the API log may print: which keys are hidden, how bodies, headers and forms are
 * rendered, how long texts are cut and how each line is worded. The static helpers are tested with
 * plain values. Two further tests send real requests from HttpClient to a FakeService while
 * DebugPrintCapture collects the output, to show that the installed hooks redact in the same way
 * and print nothing when the log is switched off. The capture has to exist before the requests are
 * sent, or their lines are missed.
 */
#include "core/http/api_request_log.h"
#include "core/http/http_client.h"

#include "support/await_task.h"
#include "support/debug_print_capture.h"
#include "support/fake_service.h"
#include "support/json_compare.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestApiRequestLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void redactsSecretKeys_data();
    void redactsSecretKeys();
    void redactsBodiesHeadersAndForms();
    void splitsLongDumps_data();
    void splitsLongDumps();
    void lifecycleLines_data();
    void lifecycleLines();
    void requestContext();
    void hooksDumpRequestsAndAnswers();
    void silentOutsideQa();
};

void TestApiRequestLog::redactsSecretKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("redacted");

    // The rows show where the line runs. Case and separators do not matter, so apiKey, api-key,
    // api_key and X-API-KEY are all hidden. Sharing some letters is not enough: auth is hidden but
    // author is not, and a bare key, storageKey or idempotency-key stays readable. A change that
    // widens the match too far shows up in the false rows.
    const QList<std::pair<const char *, bool>> cases{
        {"password", true},      {"newPassword", true},
        {"access_token", true},  {"refreshToken", true},
        {"client_secret", true}, {"captcha_token", true},
        {"Authorization", true}, {"cookie", true},
        {"set-cookie", true},    {"apiKey", true},
        {"api-key", true},       {"api_key", true},
        {"X-API-KEY", true},     {"auth", true},
        {"AUTH", true},          {"access_key", true},
        {"private key", true},   {"secretKey", true},
        {"signature", true},     {"credentials", true},
        {"passcode", true},      {"challenge", true},
        {"confirmation", true},  {"x-org-id", false},
        {"key", false},          {"idempotency-key", false},
        {"storageKey", false},   {"author", false},
        {"name", false},
    };
    for (const auto &[key, redacted] : cases)
        QTest::newRow(key) << QString::fromLatin1(key) << redacted;
}

void TestApiRequestLog::redactsSecretKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, redacted);
    QCOMPARE(ApiRequestLog::shouldRedactLogKey(key), redacted);
}

void TestApiRequestLog::redactsBodiesHeadersAndForms()
{
    // Hidden values sit in three places: at the top, in a nested object and in an object inside an
    // array. Redaction replaces the value but keeps the key, and leaves the neighbours "name" and
    // 5 untouched, so the log still shows the shape of the body.
    const Json body = {{"password", "hunter2"},
                       {"profile", {{"apiKey", "k-123"}, {"name", "Ada"}}},
                       {"items", Json::array({Json{{"token", "t"}}, 5})}};
    QCOMPARE_JSON(ApiRequestLog::redactForLog(HttpBody(body)),
                  Json({{"password", "[redacted]"},
                        {"profile", {{"apiKey", "[redacted]"}, {"name", "Ada"}}},
                        {"items", Json::array({Json{{"token", "[redacted]"}}, 5})}}));

    const HttpHeaders headers{{QStringLiteral("authorization"), QStringLiteral("Bearer abc")},
                              {QStringLiteral("x-org-id"), QStringLiteral("org-7")}};
    // debugPayload does the redaction itself: headers.toJson() is passed in with no redaction call
    // around it.
    QCOMPARE(ApiRequestLog::debugPayload(headers.toJson()),
             QStringLiteral(R"({"authorization":"[redacted]","x-org-id":"org-7"})"));

    // A field is hidden by its name, as captcha_token is here, while title keeps its value. A file
    // is reduced to its field name and byte count, 42 here, so neither its content nor the name
    // cat.png reaches the log.
    MultipartForm form;
    form.addField(QStringLiteral("title"), QStringLiteral("Cat"));
    form.addField(QStringLiteral("captcha_token"), QStringLiteral("c-1"));
    form.addFile({QStringLiteral("file"), QStringLiteral("cat.png"), {}, QByteArray(42, 'x'), {}});
    QCOMPARE_JSON(
        ApiRequestLog::redactForLog(HttpBody(form)),
        Json({{"fields",
               Json::array({Json{{"title", "Cat"}}, Json{{"captcha_token", "[redacted]"}}})},
              {"files", Json::array({Json{{"field", "file"}, {"bytes", 42}}})}}));

    QCOMPARE_JSON(ApiRequestLog::redactForLog(HttpBody(QByteArray(3, 'b'))),
                  "[binary body: 3 bytes]");
    // The stream pointer is null here, so the note must be made without touching the stream.
    QCOMPARE_JSON(ApiRequestLog::redactForLog(HttpResponse::Data(std::shared_ptr<HttpStream>())),
                  "[stream body]");
    // A request without a body is logged as JSON null.
    QCOMPARE_JSON(ApiRequestLog::redactForLog(HttpBody()), nullptr);
    // Text that is not UTF-8 cannot be JSON-encoded and is printed with replacements.
    QVERIFY(ApiRequestLog::debugPayload(Json(std::string("\xff\xfe"))).startsWith(u'"'));
}

void TestApiRequestLog::splitsLongDumps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("lengths");

    // A piece holds at most 800 UTF-16 units, so 2000 units split into 800, 800 and 400.
    QTest::newRow("2,000 units") << QString(2000, u'a') << QList<int>{800, 800, 400};
    QTest::newRow("exactly 800") << QString(800, u'a') << QList<int>{800};
    // An empty text gives no pieces at all, not one empty piece.
    QTest::newRow("empty") << QString() << QList<int>{};
    // This character takes two UTF-16 units, which must stay together. After 799 letters its
    // halves are units 800 and 801, so a cut at 800 would fall between them. The first piece
    // therefore ends at 799 and the second holds 2 + 10 = 12 units. After 798 letters the pair
    // ends exactly at 800 and stays in the first piece.
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("emoji across the boundary")
        << QString(799, u'a') + emoji + QString(10, u'b') << QList<int>{799, 12};
    QTest::newRow("emoji ending the text") << QString(798, u'a') + emoji << QList<int>{800};
}

void TestApiRequestLog::splitsLongDumps()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, lengths);
    const QStringList pieces = ApiRequestLog::splitForLog(text);
    QList<int> actual;
    for (const QString &piece : pieces)
        actual.append(int(piece.size()));
    // The lengths show where the cuts fall; joining the pieces shows that nothing is lost,
    // repeated or added between them.
    QCOMPARE(actual, lengths);
    QCOMPARE(pieces.join(QString()), text);
}

void TestApiRequestLog::lifecycleLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    // The expected lines end this path at /api/files: they drop the whole query, the plain
    // "expires" part as well as the signature.
    const QString path = QStringLiteral("/api/files?signature=abc&expires=9");
    // The address also appears inside the message text. Cutting the query from the path alone
    // would not be enough, so the expected detail has it removed there too.
    const HttpException refused(
        HttpFailureKind::connectionError,
        "GET",
        QUrl(QStringLiteral("http://h/api/files")),
        QStringLiteral("Connection refused by http://h/api/files?signature=abc"),
        HttpFailureCause{QStringLiteral("QNetworkReply::ConnectionRefusedError"), {}});
    // With neither message nor cause, the line says cause=none and an unquoted detail=null, which
    // cannot be confused with a message that reads "null".
    const HttpException bare(HttpFailureKind::receiveTimeout, "GET", QUrl());

    QTest::newRow("request") << ApiRequestLog::requestLine("GET", path, QStringLiteral("auth=no"))
                             << QStringLiteral("GET /api/files -> request auth=no");
    QTest::newRow("answer") << ApiRequestLog::answerLine("POST", QStringLiteral("/api/x"), 201, 35)
                            << QStringLiteral("POST /api/x <- 201 (35ms)");
    QTest::newRow("network error")
        << ApiRequestLog::networkErrorLine("GET", path, 12, refused)
        << QStringLiteral("GET /api/files <- network_error (12ms) type=connectionError "
                          "cause=QNetworkReply::ConnectionRefusedError "
                          "detail=\"Connection refused by http://h/api/files\"");
    QTest::newRow("network error without cause")
        << ApiRequestLog::networkErrorLine("GET", QStringLiteral("/a"), 0, bare)
        << QStringLiteral("GET /a <- network_error (0ms) type=receiveTimeout cause=none "
                          "detail=null");
    QTest::newRow("connection retry")
        << ApiRequestLog::connectionRetryLine("GET", path)
        << QStringLiteral("GET /api/files -> retry after connection error");
    QTest::newRow("error answer") << ApiRequestLog::errorAnswerLine(
                                         "GET", path, 404, 7, HttpFailureKind::badResponse)
                                  << QStringLiteral("GET /api/files <- 404 (7ms) type=badResponse");
    // A failure may come without a status; the word "unknown" then stands in the place of the
    // number.
    QTest::newRow("error answer without status")
        << ApiRequestLog::errorAnswerLine(
               "GET", path, std::nullopt, 7, HttpFailureKind::badResponse)
        << QStringLiteral("GET /api/files <- unknown (7ms) type=badResponse");
    QTest::newRow("auth retry") << ApiRequestLog::authRetryLine("DELETE", QStringLiteral("/api/y"))
                                << QStringLiteral("DELETE /api/y -> retry after auth refresh");
}

void TestApiRequestLog::lifecycleLines()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(line, expected);
}

void TestApiRequestLog::requestContext()
{
    // Query and body are passed by pointer, and null means there is none. The first call gives
    // both, and the password is hidden inside the body. In the second call the null body and the
    // empty query object are left out, rather than printed as null or {}.
    const Json query = {{"page", 2}};
    const HttpBody body = Json{{"password", "x"}, {"title", "t"}};
    QCOMPARE(ApiRequestLog::requestDebugContext(
                 true, false, QStringLiteral("http://api"), &body, &query),
             QStringLiteral(R"(auth=yes org=no base=http://api query={"page":2} )"
                            R"(body={"password":"[redacted]","title":"t"})"));
    const Json emptyQuery = Json::object();
    QCOMPARE(ApiRequestLog::requestDebugContext(
                 false, true, QStringLiteral("http://api"), nullptr, &emptyQuery),
             QStringLiteral("auth=no org=yes base=http://api"));
}

void TestApiRequestLog::hooksDumpRequestsAndAnswers()
{
    FakeService service;
    service.route("POST",
                  "/api/login",
                  FakeResponse::json({{"access_token", "secret-token"}, {"user", "ada"}})
                      .withHeader("Set-Cookie", "sid=1"));
    service.route("GET",
                  "/api/missing",
                  FakeResponse::error(404, QStringLiteral("gone"), QStringLiteral("Gone")));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    // The log object is a temporary and is gone at the end of this statement, so the hooks must
    // carry what they need themselves.
    ApiRequestLog(true).installHooks(client);
    DebugPrintCapture capture;

    HttpRequestOptions login;
    login.method = "POST";
    // The invite value travels in the path and not in queryParameters. It must not show up in the
    // output, which the search over all captured lines below checks.
    login.path = QStringLiteral("/api/login?invite=s3cr3t");
    login.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer abc"));
    login.body = Json{{"email", "a@b.c"}, {"password", "pw"}};
    awaitTask(client.request(login));
    HttpRequestOptions missing;
    missing.path = QStringLiteral("/api/missing");
    // The 404 makes the request throw, yet its answer must still be dumped, so failed answers are
    // covered too.
    QVERIFY_THROWS_EXCEPTION(HttpException, awaitTask(client.request(missing)));

    const QStringList lines = capture.lines();
    // Two requests give two lines each, one when sent and one when answered.
    QCOMPARE(lines.size(), 4);
    const QString base = service.baseUrl().toString();
    // The dump says query={} although the path carried a query: it prints the address without the
    // part after the question mark.
    QCOMPARE(lines[0],
             u"[api:details] POST "_s + base + u"/api/login -> query={} baseUrl="_s + base +
                 QStringLiteral(R"( headers={"authorization":"[redacted]"} )") +
                 QStringLiteral(R"(body={"email":"a@b.c","password":"[redacted]"})"));
    // Only the start, the end and one header are compared, since the rest of the answer's headers
    // are up to the server.
    QVERIFY2(lines[1].startsWith(u"[api:details] POST "_s + base + u"/api/login <- 200 baseUrl="_s),
             qPrintable(lines[1]));
    // The service sends Set-Cookie; the dump has the name in lower case.
    QVERIFY(lines[1].contains(uR"("set-cookie":"[redacted]")"));
    QVERIFY(lines[1].endsWith(uR"(body={"access_token":"[redacted]","user":"ada"})"));
    QVERIFY(!lines.join(u'\n').contains(u"s3cr3t"));
    QVERIFY(lines[2].startsWith(u"[api:details] GET "_s + base + u"/api/missing -> query={}"_s));
    QVERIFY2(
        lines[3].startsWith(u"[api:details] GET "_s + base + u"/api/missing <- 404 baseUrl="_s),
        qPrintable(lines[3]));
    QVERIFY(lines[3].endsWith(uR"(body={"error":{"code":"gone","message":"Gone"}})"));
}

void TestApiRequestLog::silentOutsideQa()
{
    FakeService service;
    service.route("GET", "/x", FakeResponse::json({}));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    // The hooks are installed although the log is off. Neither they nor the direct calls below may
    // print anything.
    const ApiRequestLog log(false);
    log.installHooks(client);
    DebugPrintCapture capture;

    awaitTask(client.request(HttpRequestOptions{.path = QStringLiteral("/x")}));
    log.logRequestLifecycle(QStringLiteral("GET /x <- 200 (1ms)"));
    log.logDetails(QStringLiteral("dump"));

    QVERIFY(capture.lines().isEmpty());
    // The same capture now receives a line from a log that is switched on. Without this, the empty
    // list above could also mean that the capture was not working.
    const ApiRequestLog qa(true);
    qa.logRequestLifecycle(QStringLiteral("GET /x <- 200 (1ms)"));
    QCOMPARE(capture.lines(), QStringList{QStringLiteral("[api] GET /x <- 200 (1ms)")});
}

// No widgets are used, so a QCoreApplication is enough; the network code still needs its event
// loop.
QTEST_GUILESS_MAIN(TestApiRequestLog)
#include "tst_api_request_log.moc"
