/*
 * Checks the API client over real local connections: requests go out through HttpClient to a test
 * server, and the tests judge them by what the server recorded and what the call returned or
 * threw. Routes are set up before the call, and awaiting the task turns the asynchronous call into
 * a plain result or exception. Repeats, token refreshes and refusals are largely proved by
 * counting requests. The fake session supplies token and organisation, and some tests change it
 * during a call to create a race.
 */
#include "fake_api_session.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/atomic_file.h"
#include "core/http/http_stream.h"
#include "core/http/network_adapter.h"

#include "support/await_task.h"
#include "support/closing_server.h"
#include "support/debug_print_capture.h"
#include "support/fake_service.h"
#include "support/json_compare.h"
#include "support/test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kTlsFolder = TestPaths::source(KESTRIN_TEST_TLS_DIR);

// A client on a fresh transport against one fake service.
struct Fixture
{
    explicit Fixture(AppEnvironment environment = AppEnvironment::dev, bool verbose = false)
    {
        AppConfig config = envDevConfig();
        config.environment = environment;
        config.verboseLogging = verbose;
        // Points the client at this fixture's own service, so request counts of one test can't
        // leak into another.
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    // Declared last and so destroyed first, ahead of the session and transport it was built on.
    std::unique_ptr<ApiClient> client;
};

// Fails the test unless task throws E; returns what it threw.
template <typename E, typename T> E expectFailure(QCoro::Task<T> task)
{
    // An exception of another type passes straight through to the caller, and a call that succeeds
    // falls out of the try block to the throw below. A type derived from E is accepted too, but
    // the returned copy is sliced to E; use failureOf() where the exact type matters.
    try {
        awaitTask(std::move(task), 20000);
    } catch (const E &error) {
        return error;
    }
    throw std::runtime_error("the call did not fail with the expected exception");
}

QCoro::Task<HttpResponse>
callBy(ApiClient &client, const QString &method, const QString &path, ApiCallOptions options)
{
    if (method == u"GET")
        return client.get(path, std::move(options));
    if (method == u"POST")
        return client.post(path, std::move(options));
    if (method == u"PUT")
        return client.put(path, std::move(options));
    if (method == u"PATCH")
        return client.patch(path, std::move(options));
    // The fallback for whatever name is left, so a misspelt method in a data row would be sent as
    // a DELETE.
    return client.deleteResource(path, std::move(options));
}

// What task threw, for tests that tell the exception kinds apart.
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    // Keeps the exception with its full dynamic type, which kindOf() and asRequestException() can
    // then examine one after the other. A task that succeeds gives a null pointer.
    try {
        awaitTask(std::move(task), 20000);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// "credits", "billing", "login" or "plain" by the most derived kind thrown.
QString kindOf(const std::exception_ptr &failure)
{
    // Handlers are tried from the top, so the general ApiRequestException has to stay below its
    // specialisations or it would swallow them all as "plain". failure must hold an exception,
    // since rethrowing a null pointer is undefined.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiInsufficientCreditsException &) {
        return QStringLiteral("credits");
    } catch (const ApiBillingRequiredException &) {
        return QStringLiteral("billing");
    } catch (const ApiLoginRequiredException &) {
        return QStringLiteral("login");
    } catch (const ApiRequestException &) {
        return QStringLiteral("plain");
    } catch (...) {
    }
    return QStringLiteral("other");
}

// Gives access to the fields that all API failures share, whatever the specialised type. An
// exception of any other kind escapes to the caller.
ApiRequestException asRequestException(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &error) {
        return error;
    }
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once for each row, with a new server and client each time.
class TestApiClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendsTheSessionHeaders();
    void connectionRepeats_data();
    void connectionRepeats();
    void closedConnectionIsRepeatedOnlyByTheClient_data();
    void closedConnectionIsRepeatedOnlyByTheClient();
    void concurrent401sShareOneRefresh_data();
    void concurrent401sShareOneRefresh();
    void repeatsAtOnceWhenTokenAlreadyChanged();
    void repeatThatGets401AgainFails();
    void errorBodies_data();
    void errorBodies();
    void deeplyNestedAnswers_data();
    void deeplyNestedAnswers();
    void streamedErrorCarriesUndecodedBody();
    void consentIsAwaitedForAiWrites();
    void sessionBoundPostNoticesOrganisationSwitch();
    void multipartRepeatSendsFreshForm();
    void sessionHeadersStayOnApiOrigin();
    void qaLogsLifecycleAndVerboseLoginText();
    void streamsAndBytes();
    void downloadsToFile();
};

void TestApiClient::sendsTheSessionHeaders()
{
    Fixture f;
    f.service.route("GET", "/api/me", FakeResponse::json({{"ok", true}}));

    // The caller's X-Org-Id has to win over the session's "org-current", while the authorization
    // header still comes from the session.
    const HttpResponse response = awaitTask(
        f.client->get(QStringLiteral("/api/me"),
                      {.queryParameters = {{"page", 2}},
                       .headers = {{QStringLiteral("X-Org-Id"), QStringLiteral("org-override")}}}));

    QCOMPARE_JSON(response.json(), Json({{"ok", true}}));
    const RecordedRequest request = f.service.lastRequest();
    QCOMPARE(request.header("x-vantle-client"), QByteArray("app"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer old"));
    QCOMPARE(request.header("x-org-id"), QByteArray("org-override"));
    QCOMPARE(request.header("accept"), QByteArray("application/json"));
    QCOMPARE(request.queryValue(u"page"), QStringLiteral("2"));

    // Without a current organisation the personal one goes; signed out, neither header.
    f.session.currentOrg.clear();
    // currentOrg is now empty and personalOrg still set, so the fallback is what gets sent.
    awaitTask(f.client->get(QStringLiteral("/api/me")));
    QCOMPARE(f.service.lastRequest().header("x-org-id"), QByteArray("org-personal"));
    // Both organisations and the token are empty from here on. The headers must then be absent
    // altogether, not sent with an empty value, which is why hasHeader() is used below.
    f.session.token.clear();
    f.session.personalOrg.clear();
    awaitTask(f.client->get(QStringLiteral("/api/me")));
    QVERIFY(!f.service.lastRequest().hasHeader("authorization"));
    QVERIFY(!f.service.lastRequest().hasHeader("x-org-id"));
    QCOMPARE(f.client->origin(), f.service.baseUrl().toString());
}

void TestApiClient::connectionRepeats_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("slow");
    // How many requests the service should see in total: 1 means no repeat, 2 means the first
    // attempt and one repeat.
    QTest::addColumn<int>("sent");

    // The blanks around op-1 are deliberate: an id with blanks around it still counts as one,
    // while the last row's id of blanks alone counts as none.
    const QByteArray turn = R"({"clientOperationId":" op-1 ","message":"hi"})";
    QTest::newRow("GET after a connection error") << "GET"
                                                  << "/api/items" << QByteArray() << false << 2;
    QTest::newRow("POST elsewhere") << "POST"
                                    << "/api/items" << QByteArray("{}") << false << 1;
    QTest::newRow("PUT") << "PUT"
                         << "/api/items" << QByteArray("{}") << false << 1;
    QTest::newRow("PATCH") << "PATCH"
                           << "/api/items" << QByteArray("{}") << false << 1;
    QTest::newRow("DELETE") << "DELETE"
                            << "/api/items" << QByteArray() << false << 1;
    // Unlike a dropped connection, a time-out doesn't make a plain GET repeatable. Of these rows,
    // only the default-room turn with an operation id is repeated after one.
    QTest::newRow("GET after a receive time-out") << "GET"
                                                  << "/api/items" << QByteArray() << true << 1;
    QTest::newRow("default-room turn, connection error")
        << "POST"
        << "/api/chat/rooms/default" << turn << false << 2;
    QTest::newRow("default-room turn, receive time-out")
        << "POST"
        << "/api/chat/rooms/default" << turn << true << 2;
    QTest::newRow("default-room turn without an operation id")
        << "POST"
        << "/api/chat/rooms/default" << QByteArray(R"({"clientOperationId":"  "})") << true << 1;
}

void TestApiClient::connectionRepeats()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, slow);
    QFETCH(int, sent);
    Fixture f;
    // The connection drops after the headers (closedConnectionIsRepeatedOnlyByTheClient
    // covers one that closes before any byte).
    const FakeResponse failing = slow ? FakeResponse::json({}).withDelay(1500)
                                      : FakeResponse::droppedAfter({"{\"partial\":"});
    // The same failing answer serves every attempt, so a repeated call fails again and its error
    // can be examined in the repeated rows too.
    f.service.route(method, path, failing);
    // Shorter than the 1500 ms delay of the slow answer, so those rows end by the client's own
    // time-out and not by an answer.
    ApiCallOptions options{.receiveTimeout = 300ms};
    // An empty column leaves data unset, so GET and DELETE go out without a body.
    if (!body.isEmpty())
        options.data = Json::parse(body.constData());
    QElapsedTimer clock;
    clock.start();

    const ApiRequestException error =
        expectFailure<ApiRequestException>(callBy(*f.client, method, path, std::move(options)));

    QCOMPARE(f.service.requests(method, path).size(), sent);
    // A failed connection has no status to report, even though the headers had already arrived in
    // the dropped case; the underlying error is kept as the cause instead.
    QCOMPARE(error.statusCode(), std::nullopt);
    QVERIFY(error.cause());
    if (slow)
        QCOMPARE(error.message(), QStringLiteral("Connection timed out"));
    // Proves that the client pauses before it repeats after a connection error. Slow rows are left
    // out because two time-outs of 300 ms would pass the 250 ms limit without any pause.
    if (sent == 2 && !slow)
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
}

void TestApiClient::closedConnectionIsRepeatedOnlyByTheClient_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("call");
    // call chooses the client function to use, and method is the HTTP verb that should arrive:
    // "GET stream" and "GET" are different calls with the same verb.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("sent");

    const QList<std::tuple<const char *, QByteArray, int>> calls{
        {"GET", "GET", 2},
        {"POST", "POST", 1},
        {"PUT", "PUT", 1},
        {"PATCH", "PATCH", 1},
        {"DELETE", "DELETE", 1},
        {"GET stream", "GET", 2},
        {"POST stream", "POST", 1},
        {"multipart upload", "POST", 1},
        {"default-room turn", "POST", 2},
    };
    // Nine calls under two schemes make 18 rows, named like "https GET stream". Running both shows
    // that encryption doesn't change the repeat rule.
    for (const char *scheme : {"http", "https"}) {
        for (const auto &[call, method, sent] : calls) {
            QTest::addRow("%s %s", scheme, call)
                << QString::fromLatin1(scheme) << QString::fromLatin1(call) << method << sent;
        }
    }
}

void TestApiClient::closedConnectionIsRepeatedOnlyByTheClient()
{
    QFETCH(QString, scheme);
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(int, sent);
    // Left empty for http, which makes the server speak plain text.
    std::optional<ClosingServer::Tls> tls;
    if (scheme == u"https") {
        tls = ClosingServer::Tls{kTlsFolder + QStringLiteral("/test_certificate.pem"),
                                 kTlsFolder + QStringLiteral("/test_key.pem")};
    }
    ClosingServer server(tls);
    FakeApiSession session;
    HttpClient transport;
    // The server presents the test certificate, which the system's authorities don't vouch for.
    // Naming it as the authority lets the handshake pass, so that the https rows reach the stage
    // where a request line can be counted.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.setCaCertificates(
        QSslCertificate::fromPath(kTlsFolder + QStringLiteral("/test_certificate.pem")));
    // Has to be in place before the first request, since a connection takes its TLS settings when
    // it is opened.
    transport.adapter().setSslConfiguration(trusting);
    AppConfig config = envDevConfig();
    config.apiBaseUrl = server.baseUrl();
    ApiClient client(session, config, transport);
    const QString path = QStringLiteral("/api/items");
    const Json body{{"name", "value"}};

    // Called on the spot, and not a coroutine itself: it just returns the task that the client
    // made. Adding a co_await here would turn it into one that outlives its own temporary closure,
    // and the captured references would then dangle.
    QCoro::Task<HttpResponse> task = [&]() -> QCoro::Task<HttpResponse> {
        if (call == u"GET stream")
            return client.getStream(path);
        if (call == u"POST stream")
            return client.postStream(QStringLiteral("/api/assistant/chat"), body);
        if (call == u"default-room turn") {
            // The operation id is what makes this POST repeatable. Without it the row would behave
            // like the other POST rows and send one request.
            return client.post(QStringLiteral("/api/chat/rooms/default"),
                               {.data = Json{{"clientOperationId", "op-1"}}});
        }
        if (call == u"multipart upload") {
            MultipartForm form;
            form.addField(QStringLiteral("title"), QStringLiteral("Cat"));
            form.addFile({QStringLiteral("file"),
                          QStringLiteral("cat.png"),
                          QStringLiteral("image/png"),
                          QByteArray(5000, 'p'),
                          {}});
            return client.post(QStringLiteral("/api/files"), {.data = form});
        }
        ApiCallOptions options;
        // GET and DELETE go without a body, as in connectionRepeats().
        if (method != "GET" && method != "DELETE")
            options.data = body;
        return callBy(client, call, path, std::move(options));
    }();
    const ApiRequestException error = expectFailure<ApiRequestException>(std::move(task));

    QCOMPARE(error.statusCode(), std::nullopt);
    // The total and the count for the expected verb must both match, so an extra request under
    // another verb would show up too. A repeat made by the network layer on its own would push the
    // numbers above what the client's rule allows.
    QCOMPARE(server.requestLines().size(), sent);
    QCOMPARE(server.requestCount(method), sent);
}

void TestApiClient::concurrent401sShareOneRefresh_data()
{
    QTest::addColumn<bool>("refreshSucceeds");
    QTest::newRow("refresh succeeds") << true;
    QTest::newRow("refresh fails") << false;
}

void TestApiClient::concurrent401sShareOneRefresh()
{
    QFETCH(bool, refreshSucceeds);
    Fixture f;
    f.session.refreshSucceeds = refreshSucceeds;
    // Answers by the token it sees rather than by order, so it doesn't matter which of the two
    // calls arrives first.
    f.service.route("GET", "/api/a", [](const RecordedRequest &request) {
        return request.header("authorization") == "Bearer new"
                   ? FakeResponse::json({{"ok", true}})
                   : FakeResponse::error(401, QStringLiteral("expired"), QStringLiteral("Expired"));
    });

    // A QCoro task starts running when it is created, so both calls are under way with "Bearer
    // old" before either is awaited. Awaiting the first before making the second would remove the
    // overlap.
    QCoro::Task<HttpResponse> first = f.client->get(QStringLiteral("/api/a"));
    QCoro::Task<HttpResponse> second = f.client->get(QStringLiteral("/api/a"));
    if (refreshSucceeds) {
        QCOMPARE(awaitTask(std::move(first)).statusCode, 200);
        QCOMPARE(awaitTask(std::move(second)).statusCode, 200);
        // Two answers of 401 and two repeats with the new token.
        QCOMPARE(f.service.requestCount(), 4);
    } else {
        const auto error = expectFailure<ApiLoginRequiredException>(std::move(first));
        QCOMPARE(error.message(), QStringLiteral("Login required"));
        QCOMPARE(error.statusCode(), 401);
        expectFailure<ApiLoginRequiredException>(std::move(second));
        // Just the two answers of 401: after a failed refresh neither call is repeated.
        QCOMPARE(f.service.requestCount(), 2);
    }
    // Holds for both rows. The refresh takes 100 ms, which leaves time for the second 401 to
    // arrive and join it, so a failure is shared just as a success is.
    QCOMPARE(f.session.refreshCount, 1);
}

void TestApiClient::repeatsAtOnceWhenTokenAlreadyChanged()
{
    Fixture f;
    f.service.route("GET", "/api/slow", [](const RecordedRequest &request) {
        if (request.header("authorization") == "Bearer new")
            return FakeResponse::json({{"ok", true}});
        // The delay leaves a gap in which the token can change: the request leaves with "old", the
        // timer below sets "new" after 100 ms, and the 401 comes back at about 300 ms.
        return FakeResponse::error(401, QStringLiteral("expired"), QStringLiteral("Expired"))
            .withDelay(300);
    });

    QCoro::Task<HttpResponse> call = f.client->get(QStringLiteral("/api/slow"));
    // Another request refreshed the session while this one waited for its answer.
    QTimer::singleShot(100, [&f] { f.session.token = QStringLiteral("new"); });

    QCOMPARE(awaitTask(std::move(call)).statusCode, 200);
    // The client must notice that the token it sent is no longer the session's and repeat with the
    // current one. A refresh here would needlessly replace a token that is already new.
    QCOMPARE(f.session.refreshCount, 0);
    QCOMPARE(f.service.lastRequest().header("authorization"), QByteArray("Bearer new"));
}

void TestApiClient::repeatThatGets401AgainFails()
{
    Fixture f;
    // Refuses every token, so the refresh succeeds but doesn't help. A client without a limit
    // would refresh and repeat forever.
    f.service.route("GET",
                    "/api/a",
                    FakeResponse::error(401, QStringLiteral("expired"), QStringLiteral("Expired")));

    const auto error =
        expectFailure<ApiLoginRequiredException>(f.client->get(QStringLiteral("/api/a")));

    QCOMPARE(error.message(), QStringLiteral("Login required"));
    QCOMPARE(f.session.refreshCount, 1);
    const QList<RecordedRequest> requests = f.service.requests();
    // The first attempt and one repeat, after which the second 401 is final.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[1].header("authorization"), QByteArray("Bearer new"));
}

void TestApiClient::errorBodies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // A name as returned by kindOf(). It is checked apart from the message because two kinds can
    // carry the same text, as the first two rows show.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // The code decides the kind, and the message is a fixed text: the server's "Top up" isn't
    // passed on.
    QTest::newRow("402 insufficient credits")
        << 402 << QByteArray(R"({"error":{"code":"insufficient_credits","message":"Top up"}})")
        << "credits"
        << "Billing required";
    QTest::newRow("402 billing code at top level")
        << 402 << QByteArray(R"({"code":"billing_required"})") << "billing"
        << "Billing required";
    QTest::newRow("402 balance via error type")
        << 402 << QByteArray(R"({"error":{"type":"insufficient_balance"}})") << "billing"
        << "Billing required";
    // Status 402 alone doesn't make a billing error. Without a known code the failure stays plain
    // and shows the server's own text.
    QTest::newRow("402 error text quota") << 402 << QByteArray(R"({"error":"quota"})") << "plain"
                                          << "quota";
    // An empty message inside the error object is skipped and the search goes on to the top level.
    // Compare the row with an empty top-level message below, where the empty text is kept.
    QTest::newRow("400 empty error message, top-level message")
        << 400 << QByteArray(R"({"error":{"message":""},"message":"Bad input"})") << "plain"
        << "Bad input";
    QTest::newRow("400 error map with only a code")
        << 400 << QByteArray(R"({"error":{"code":"invalid_name"}})") << "plain"
        << "invalid_name";
    // A message that isn't text leads straight to the general wording: "why" isn't used here,
    // although the next row shows that a reason counts when there is no message.
    QTest::newRow("400 numeric message and a reason")
        << 400 << QByteArray(R"({"message":5,"reason":"why"})") << "plain"
        << "Request failed";
    QTest::newRow("400 reason alone") << 400 << QByteArray(R"({"reason":"why"})") << "plain"
                                      << "why";
    // A message that is present as text ends the search even when it is empty, so "x" is never
    // reached.
    QTest::newRow("400 empty message text")
        << 400 << QByteArray(R"({"message":"","error":"x"})") << "plain"
        << "";
    // A consent code outranks the message next to it, which is why "ignored" must not appear.
    QTest::newRow("403 consent required")
        << 403 << QByteArray(R"({"error":"ai_sharing_consent_required","message":"ignored"})")
        << "plain"
        << "Please review and allow AI data sharing before using this feature.";
    QTest::newRow("409 consent disclosure changed")
        << 409 << QByteArray(R"({"error":{"code":"ai_sharing_disclosure_changed"}})") << "plain"
        << "AI sharing information has changed. Please try again to review it.";
    // Valid JSON that isn't an object has no fields to search, so the general wording is used.
    QTest::newRow("500 not an object") << 500 << QByteArray(R"(["boom"])") << "plain"
                                       << "Request failed";
}

void TestApiClient::errorBodies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    f.service.route("GET", "/api/x", FakeResponse::json(Json::parse(body.constData()), status));

    const std::exception_ptr failure = failureOf(f.client->get(QStringLiteral("/api/x")));

    QCOMPARE(kindOf(failure), kind);
    const ApiRequestException error = asRequestException(failure);
    QCOMPARE(error.message(), message);
    QCOMPARE(error.statusCode(), status);
    QVERIFY(error.body());
    // The decoded body stays available on the exception even where the message was replaced by a
    // fixed text.
    QCOMPARE_JSON(*error.body(), Json::parse(body.constData()));
    // For example "ApiRequestException(400): Bad input".
    QCOMPARE(error.toString(),
             QStringLiteral("ApiRequestException(%1): %2").arg(status).arg(message));
}

void TestApiClient::deeplyNestedAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");

    // Valid JSON in form, but so deep that a parser calling itself once per level could run out of
    // stack.
    QTest::newRow("200000 arrays")
        << QByteArray(200000, '[') + "1" + QByteArray(200000, ']') << false;
    QTest::newRow("200000 objects")
        << QByteArray("{\"a\":").repeated(200000) + "1" + QByteArray(200000, '}') << false;
    // Moderate nesting has to keep working, so the limit can't simply be set very low.
    QTest::newRow("100 objects") << QByteArray("{\"a\":").repeated(100) + "1" + QByteArray(100, '}')
                                 << true;
}

// An answer nested too deeply is a malformed answer, not a crash.
void TestApiClient::deeplyNestedAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    Fixture f;
    f.service.route("GET", "/api/deep", FakeResponse::bytes(body, "application/json"));

    std::optional<HttpResponse> response;
    // Written out instead of using failureOf(), which would drop the response that the readable
    // row needs.
    const std::exception_ptr failure = [&]() -> std::exception_ptr {
        try {
            response = awaitTask(f.client->get(QStringLiteral("/api/deep")), 20000);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }();

    QCOMPARE(bool(response), readable);
    if (readable) {
        QVERIFY(response->json().is_object());
        // Writing the parsed value out again must give the same bytes, which shows that no level
        // was lost or cut off.
        QCOMPARE(toJsonBytes(response->json()), body);
    } else {
        // The failure has to be an ordinary API exception that callers already handle, not one
        // that leaks out of the parser.
        QCOMPARE(kindOf(failure), QStringLiteral("plain"));
    }
}

void TestApiClient::streamedErrorCarriesUndecodedBody()
{
    Fixture f;
    // Status 402 with this code gives "credits" in errorBodies(). Here it must stay "plain",
    // because stream and byte calls don't decode the body and so never see the code.
    const Json body = {{"error", {{"code", "insufficient_credits"}}}};
    f.service.route("GET", "/api/run/events", FakeResponse::json(body, 402));
    f.service.route("GET", "/api/file", FakeResponse::json(body, 402));

    const std::exception_ptr streamed =
        failureOf(f.client->getStream(QStringLiteral("/api/run/events")));
    const std::exception_ptr bytes = failureOf(f.client->getBytes(QStringLiteral("/api/file")));

    for (const std::exception_ptr &failure : {streamed, bytes}) {
        QCOMPARE(kindOf(failure), QStringLiteral("plain"));
        const ApiRequestException error = asRequestException(failure);
        QCOMPARE(error.message(), QStringLiteral("Request failed"));
        QCOMPARE(error.statusCode(), 402);
        // body() stays empty and the bytes are handed over in rawBody(), so a caller who wants the
        // details has to parse them.
        QVERIFY(!error.body());
        QCOMPARE_JSON(Json::parse(error.rawBody().toStdString()), body);
    }
    QCOMPARE(f.service.requests("GET", "/api/run/events").first().header("accept"),
             QByteArray("text/event-stream"));
}

void TestApiClient::consentIsAwaitedForAiWrites()
{
    Fixture f;
    f.service.route("POST", "/api/chat/rooms/r1/turns", FakeResponse::json({}));
    f.service.route("GET", "/api/chat/rooms", FakeResponse::json({}));
    f.service.route("POST", "/api/chat/runs/r1/cancel", FakeResponse::json({}));
    int asked = 0;
    bool allow = false;
    // The pause makes the answer arrive later than the call. A client that started the authorizer
    // without awaiting it would already have sent the request, and the zero count below would
    // fail.
    f.client->setAiSharingAuthorizer([&asked, &allow]() -> QCoro::Task<> {
        ++asked;
        co_await QCoro::sleepFor(20ms);
        if (!allow)
            throw ApiRequestException(
                QStringLiteral("AI data sharing was not allowed. Nothing was sent."));
    });

    const auto refused = expectFailure<ApiRequestException>(
        f.client->post(QStringLiteral("/api/chat/rooms/r1/turns"), {.data = Json{{"text", "hi"}}}));
    QCOMPARE(refused.message(),
             QStringLiteral("AI data sharing was not allowed. Nothing was sent."));
    // The refusal must come before any network traffic, as its message promises.
    QCOMPARE(f.service.requestCount(), 0);

    allow = true;
    awaitTask(
        f.client->post(QStringLiteral("/api/chat/rooms/r1/turns"), {.data = Json{{"text", "hi"}}}));
    awaitTask(f.client->get(QStringLiteral("/api/chat/rooms")));
    awaitTask(f.client->post(QStringLiteral("/api/chat/runs/r1/cancel")));
    // One question for the refused turn and one for the allowed turn. Reading rooms and cancelling
    // a run don't ask, and consent given once isn't remembered by the client.
    QCOMPARE(asked, 2);
    // The allowed turn, the GET and the cancel; the refused turn never arrived.
    QCOMPARE(f.service.requestCount(), 3);
}

void TestApiClient::sessionBoundPostNoticesOrganisationSwitch()
{
    Fixture f;
    f.service.route("POST", "/api/chat/rooms", FakeResponse::json({}));
    // Used as a hook here, not as a consent check: it runs between the start of the call and the
    // sending of the request, just when an organisation switch would do harm.
    f.client->setAiSharingAuthorizer([&f]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(20ms);
        f.session.currentOrg = QStringLiteral("org-other");
    });

    // bindToSession ties the call to the organisation it started under. That was "org-current" and
    // is "org-other" once the authorizer returns, so the call is given up.
    const auto error = expectFailure<ApiRequestException>(f.client->post(
        QStringLiteral("/api/chat/rooms"), {.data = Json{{"name", "x"}}, .bindToSession = true}));

    QCOMPARE(error.message(), QStringLiteral("request_scope_changed"));
    QCOMPARE(error.statusCode(), std::nullopt);
    QCOMPARE(f.service.requestCount(), 0);
    // Unbound, the same call goes out with the new organisation.
    awaitTask(f.client->post(QStringLiteral("/api/chat/rooms"), {.data = Json{{"name", "x"}}}));
    QCOMPARE(f.service.lastRequest().header("x-org-id"), QByteArray("org-other"));
}

void TestApiClient::multipartRepeatSendsFreshForm()
{
    Fixture f;
    // The first answer forces a refresh and a repeat, and the second accepts the repeated upload.
    f.service.routeSequence(
        "POST",
        "/api/files",
        {FakeResponse::error(401, QStringLiteral("expired"), QStringLiteral("Expired")),
         FakeResponse::json({{"id", "f1"}})});
    MultipartForm form;
    form.addField(QStringLiteral("folder"), QStringLiteral("docs"));
    form.addFile({QStringLiteral("file"),
                  QStringLiteral("a.txt"),
                  QStringLiteral("text/plain"),
                  QByteArray("hello"),
                  {}});

    awaitTask(f.client->post(QStringLiteral("/api/files"), {.data = form}));

    const QList<RecordedRequest> requests = f.service.requests("POST", "/api/files");
    QCOMPARE(requests.size(), 2);
    // Both attempts must be complete: a form body that was used up by the first attempt would
    // leave the second one empty or short.
    for (const RecordedRequest &request : requests) {
        QCOMPARE(request.formParts.size(), 2);
        // Files are sent ahead of fields, whatever the order in which they were added: the folder
        // field was added first but arrives second.
        QCOMPARE(request.formParts[0].content, QByteArray("hello"));
        QCOMPARE(request.formParts[1].content, QByteArray("docs"));
    }
    QCOMPARE(requests[1].header("authorization"), QByteArray("Bearer new"));
}

void TestApiClient::sessionHeadersStayOnApiOrigin()
{
    Fixture f;
    // Another service means another origin, to which the session's token must not travel.
    FakeService elsewhere;
    elsewhere.route("GET", "/x", FakeResponse::json({}));
    // Written in lower case and with the caller's own values, to show that these two names are
    // dropped for a foreign origin even when the session didn't supply them. The third header
    // shows that the others still pass.
    const HttpHeaders callerHeaders{
        {QStringLiteral("authorization"), QStringLiteral("Bearer mine")},
        {QStringLiteral("x-org-id"), QStringLiteral("org-mine")},
        {QStringLiteral("x-trace"), QStringLiteral("t")}};

    awaitTask(f.client->get(elsewhere.url(u"/x").toString(), {.headers = callerHeaders}));
    // A network-path reference names a host, not a path on the API.
    awaitTask(f.client->get(QStringLiteral("//127.0.0.1:%1/x").arg(elsewhere.port()),
                            {.headers = callerHeaders}));

    const QList<RecordedRequest> requests = elsewhere.requests("GET", "/x");
    QCOMPARE(requests.size(), 2);
    for (const RecordedRequest &request : requests) {
        QVERIFY(!request.hasHeader("authorization"));
        QVERIFY(!request.hasHeader("x-org-id"));
        QCOMPARE(request.header("x-trace"), QByteArray("t"));
    }
    // Shows that both addresses were really followed to the other service. Had the second been
    // joined to the API's base as a path, it would have been counted here.
    QCOMPARE(f.service.requestCount(), 0);
}

void TestApiClient::qaLogsLifecycleAndVerboseLoginText()
{
    Fixture f(AppEnvironment::qa, true);
    // Makes the second call end at its 401, so no repeat adds lines to the log.
    f.session.refreshSucceeds = false;
    f.service.routeSequence(
        "GET", "/api/items", {FakeResponse::droppedAfter({"{"}), FakeResponse::json({})});
    f.service.route("GET",
                    "/api/secret",
                    FakeResponse::error(401, QStringLiteral("expired"), QStringLiteral("Expired")));
    // Has to exist before the calls, as it can collect just what is printed during its lifetime.
    DebugPrintCapture capture;

    awaitTask(f.client->get(QStringLiteral("/api/items?signature=abc")));
    const auto error = expectFailure<ApiLoginRequiredException>(
        f.client->get(QStringLiteral("/api/secret?token=abc")));

    QStringList lifecycle;
    // Other debug output may be captured as well, so the lifecycle lines are picked out by their
    // prefix before they are counted by position.
    for (const QString &line : capture.lines()) {
        if (line.startsWith(u"[api] "))
            lifecycle.append(line);
    }
    const QString base = f.service.baseUrl().toString();
    QCOMPARE(lifecycle.size(), 7);
    // The path is logged without its query, and token and organisation appear only as yes or no.
    QCOMPARE(lifecycle[0],
             QStringLiteral("[api] GET /api/items -> request auth=yes org=yes base=") + base);
    QVERIFY2(lifecycle[1].startsWith(QStringLiteral("[api] GET /api/items <- network_error (")),
             qPrintable(lifecycle[1]));
    QVERIFY(lifecycle[1].contains(QStringLiteral("type=connectionError cause=QNetworkReply::")));
    QCOMPARE(lifecycle[2], QStringLiteral("[api] GET /api/items -> retry after connection error"));
    QVERIFY(lifecycle[4].startsWith(QStringLiteral("[api] GET /api/items <- 200 (")));
    QVERIFY(lifecycle[6].contains(QStringLiteral("<- 401 (")));
    QVERIFY(lifecycle[6].endsWith(QStringLiteral("ms) type=badResponse")));
    // In this setup the message also names the request, while the dev fixtures with verbose
    // logging off give the bare "Login required".
    QCOMPARE(error.message(),
             QStringLiteral("Login required (GET /api/secret auth=yes org=yes base=") + base +
                 QLatin1Char(')'));
    // Searches everything captured, not just the lifecycle lines: both requests carried abc in
    // their query, and it must not show up anywhere in the log.
    QVERIFY(!capture.lines().join(u'\n').contains(QStringLiteral("abc")));
}

void TestApiClient::streamsAndBytes()
{
    Fixture f;
    // Sent in two pieces with a pause between them, so the reader has to go on after the first
    // piece to get the whole text.
    f.service.route(
        "POST",
        "/api/assistant/chat",
        FakeResponse::eventStream({"event: delta\ndata: a\n\n", "event: done\ndata: b\n\n"}, 50));
    // The byte 0x89 can't begin a UTF-8 character, so treating the answer as text anywhere on the
    // way would damage it.
    f.service.route("POST",
                    "/api/media/icon-exports",
                    FakeResponse::bytes(QByteArray("\x89PNG", 4), "image/png"));

    const HttpResponse stream =
        awaitTask(f.client->postStream(QStringLiteral("/api/assistant/chat"),
                                       {{"message", "hi"}},
                                       {{QStringLiteral("x-request-id"), QStringLiteral("r1")}}));
    // The response is handed over with its body still unread. readAll() joins the pieces exactly
    // as sent, without splitting or interpreting the events.
    QCOMPARE(awaitTask(stream.stream()->readAll()),
             QByteArray("event: delta\ndata: a\n\nevent: done\ndata: b\n\n"));
    const RecordedRequest request = f.service.requests("POST", "/api/assistant/chat").first();
    QCOMPARE(request.header("x-request-id"), QByteArray("r1"));
    QCOMPARE_JSON(request.json(), Json({{"message", "hi"}}));

    const HttpResponse bytes =
        awaitTask(f.client->postBytes(QStringLiteral("/api/media/icon-exports"), {{"size", 64}}));
    QCOMPARE(bytes.bytes(), QByteArray("\x89PNG", 4));
}

void TestApiClient::downloadsToFile()
{
    Fixture f;
    f.service.route(
        "GET", "/api/usage/recent-transactions", FakeResponse::eventStream({"a,b\n", "1,2\n"}));
    f.service.route("GET", "/api/usage/broken", FakeResponse::droppedAfter({"a,b\n"}));
    QTemporaryDir folder;
    // The exports folder doesn't exist yet, so the download has to create it.
    const QString destination = folder.filePath(QStringLiteral("exports/transactions.csv"));

    awaitTask(f.client->downloadToFile(
        QStringLiteral("/api/usage/recent-transactions"), destination, {{"days", 30}}));

    QFile file(destination);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a,b\n1,2\n"));
    QCOMPARE(f.service.lastRequest().queryValue(u"days"), QStringLiteral("30"));
    // The file is to hold the server's bytes, not a decoding of them.
    QCOMPARE(f.service.lastRequest().header("accept-encoding"), QByteArray("identity"));

    const QString broken = folder.filePath(QStringLiteral("broken.csv"));
    expectFailure<ApiRequestException>(
        f.client->downloadToFile(QStringLiteral("/api/usage/broken"), broken));
    // Part of the body had arrived before the connection dropped, and none of it may be left under
    // the final name.
    QVERIFY(!QFile::exists(broken));

    // A broken download over an earlier export leaves that export as it was, and no sibling.
    QVERIFY(writeFileAtomically(destination, QByteArrayLiteral("old\n")));
    expectFailure<ApiRequestException>(
        f.client->downloadToFile(QStringLiteral("/api/usage/broken"), destination));
    QFile kept(destination);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArrayLiteral("old\n"));
    // The file name alone in the listing shows that no partly written helper file stayed next to
    // it.
    QCOMPARE(QDir(QFileInfo(destination).absolutePath()).entryList(QDir::Files),
             QStringList{QStringLiteral("transactions.csv")});
    // The listing asks for files alone, so the exports folder isn't in it. Anything found here
    // would be left over from the broken download to a new name.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
}

// Runs on a QCoreApplication, which provides the event loop that network and timers need without
// requiring a display.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
