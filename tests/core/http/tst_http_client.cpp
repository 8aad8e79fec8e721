/*
 * Runs HttpClient against small local servers and checks how it merges options, streams, follows
 * redirects, times out, uses TLS and sorts failures into HttpFailureKind. Most tests give a
 * FakeService canned routes, point the client's base URL at it, send through awaitTask and inspect
 * the answer or the recorded request. Other listeners take its place where the connection itself
 * must stall, stay silent or close. failureKind turns a thrown HttpException into a value to
 * compare, and closedConnectionRequest builds requests shared by two table tests. Several checks
 * compare elapsed time with configured delays, so changing one number means rechecking the others
 * in that test.
 */
#include "core/cancel_token.h"
#include "core/http/http_client.h"
#include "core/http/http_stream.h"
#include "core/http/network_adapter.h"

#include "support/await_task.h"
#include "support/closing_server.h"
#include "support/fake_service.h"
#include "support/full_listener.h"
#include "support/json_compare.h"
#include "support/silent_listener.h"
#include "support/test_paths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Set during static initialisation, before main creates the application object, so
// TestPaths::source has to work without one.
const QString kTlsFolder = TestPaths::source(KESTRIN_TEST_TLS_DIR);

// Sends the request and gives back the kind of the HttpException it throws. A request that
// succeeds yields unknown, so comparing with any other kind also proves that the request failed.
// Other exception types are not caught here and reach the caller.
HttpFailureKind failureKind(HttpClient &client, HttpRequestOptions options)
{
    try {
        awaitTask(client.request(std::move(options)), 20000);
    } catch (const HttpException &error) {
        return error.kind();
    }
    return HttpFailureKind::unknown;
}

// Leaves the method at its default, which the GET routes in these tests rely on. Tests that send
// something else set the method and body on the result. The path may also be a full address when
// the client has no base URL.
HttpRequestOptions get(const QString &path)
{
    HttpRequestOptions options;
    options.path = path;
    return options;
}

// setCaCertificates replaces the list, so a client with this configuration trusts the test
// certificate and not the system's authorities. fromPath gives an empty list if the file is not
// found, and then the handshake with the local TLS servers would fail.
QSslConfiguration trustingTestCertificate()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(
        QSslCertificate::fromPath(kTlsFolder + QStringLiteral("/test_certificate.pem")));
    return configuration;
}

// The server presents the same certificate that trustingTestCertificate accepts, so the two must
// be replaced together.
FakeService::Tls testTls()
{
    return {kTlsFolder + QStringLiteral("/test_certificate.pem"),
            kTlsFolder + QStringLiteral("/test_key.pem")};
}

// The request of one row of the closed-connection table: a plain call of each method, a
// streamed answer and a multipart upload.
HttpRequestOptions closedConnectionRequest(const QString &kind)
{
    HttpRequestOptions options = get(QStringLiteral("/api/items"));
    if (kind == u"stream") {
        options.method = "POST";
        options.body = Json{{"message", "hi"}};
        options.responseType = HttpResponseType::stream;
    } else if (kind == u"multipart") {
        options.method = "POST";
        MultipartForm form;
        form.addField(QStringLiteral("title"), QStringLiteral("Cat"));
        form.addFile({QStringLiteral("file"),
                      QStringLiteral("cat.png"),
                      QStringLiteral("image/png"),
                      QByteArray(5000, 'p'),
                      {}});
        options.body = form;
    } else {
        // Any other kind is taken as the method name itself. GET and DELETE go out without a body;
        // POST, PUT and PATCH carry a small JSON one.
        options.method = kind.toLatin1();
        if (kind != u"GET" && kind != u"DELETE")
            options.body = Json{{"name", "value"}};
    }
    return options;
}

} // namespace

// Declares the enum to Qt's meta-type system, through which the data tables store and fetch their
// column values. The macro belongs outside any namespace, which is why it follows the unnamed one.
Q_DECLARE_METATYPE(HttpFailureKind)

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesJsonAndMergesBaseOptions();
    void failureClassification_data();
    void failureClassification();
    void refusedPortIsConnectionError();
    void silentServerTimesOut_data();
    void silentServerTimesOut();
    void fullAcceptQueueIsConnectTimeout_data();
    void fullAcceptQueueIsConnectTimeout();
    void sendTimeoutWhileUploadStalls();
    void statusIsLookedAtFirst();
    void streamsChunksAsTheyArrive();
    void stalledReaderHoldsOnlyTheReadBuffer();
    void streamWhoseDecoderGivesUpFails();
    void streamOutlivesReceiveTimeoutWhileData();
    void cancellationEndsWaitingStream();
    void redirects_data();
    void redirects();
    void redirectChangesMethod_data();
    void redirectChangesMethod();
    void httpsToHttpRedirectIsRefused();
    void untrustedCertificateIsBadCertificate();
    void keepsNoCookies();
    void multipartFormIsSentAgainWhole();
    void multipartFileRangeIsReadFromDisk_data();
    void multipartFileRangeIsReadFromDisk();
    void closedConnectionIsNotResent_data();
    void closedConnectionIsNotResent();
};

void TestHttpClient::decodesJsonAndMergesBaseOptions()
{
    FakeService service;
    service.route("GET", "/api/items", FakeResponse::json({{"items", {1, 2}}}));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    client.baseOptions().headers.set(QStringLiteral("accept"), QStringLiteral("application/json"));
    HttpRequestOptions options = get(QStringLiteral("/api/items"));
    // Each kind of value tests one rule. The space and the ampersand in q must be encoded, or the
    // server would split the value at the ampersand. The array under tag becomes one query item
    // per element, so two in all. The null entry is left out entirely, rather than sent as an
    // empty value.
    options.queryParameters = {{"q", "a b&c"}, {"tag", {"x", "y"}}, {"none", nullptr}};
    options.headers.set(QStringLiteral("Accept"), QStringLiteral("text/plain"));

    const HttpResponse response = awaitTask(client.request(options));

    QCOMPARE(response.statusCode, 200);
    QCOMPARE_JSON(response.json(), Json({{"items", {1, 2}}}));
    const RecordedRequest request = service.lastRequest();
    QCOMPARE(request.queryValue(QStringLiteral("q")), QStringLiteral("a b&c"));
    // Counts the items because a lookup by name could not show that tag arrived twice.
    QCOMPARE(std::count_if(request.query.begin(),
                           request.query.end(),
                           [](const auto &item) { return item.first == u"tag"; }),
             2);
    QVERIFY(!request.hasQueryItem(u"none"));
    // The request's header replaces the base one of the same name, whatever its case.
    QCOMPARE(request.header("accept"), QByteArray("text/plain"));
}

void TestHttpClient::failureClassification_data()
{
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<HttpFailureKind>("kind");

    QTest::newRow("dropped before answering")
        << FakeResponse::dropped() << HttpFailureKind::connectionError;
    // Part of the body has arrived when the connection ends. That must count as a broken
    // connection and not as an answer with a short body.
    QTest::newRow("dropped mid-body")
        << FakeResponse::droppedAfter({"{\"partial\":"}) << HttpFailureKind::connectionError;
    QTest::newRow("404 with a JSON body")
        << FakeResponse::error(404, QStringLiteral("not_found"), QStringLiteral("Nope"))
        << HttpFailureKind::badResponse;
    QTest::newRow("500 with a JSON body")
        << FakeResponse::error(500, QStringLiteral("boom"), QStringLiteral("Broken"))
        << HttpFailureKind::badResponse;
    // For this status QNetworkReply reports a protocol error, though the server did answer. The
    // kind has to follow from the status that arrived, as it does for 404 and 500.
    QTest::newRow("400 (Qt calls it a protocol error)")
        << FakeResponse::error(400, QStringLiteral("bad"), QStringLiteral("Bad"))
        << HttpFailureKind::badResponse;
}

void TestHttpClient::failureClassification()
{
    QFETCH(FakeResponse, response);
    QFETCH(HttpFailureKind, kind);
    FakeService service;
    service.route("GET", "/x", response);
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();

    QCOMPARE(failureKind(client, get(QStringLiteral("/x"))), kind);
}

void TestHttpClient::streamWhoseDecoderGivesUpFails()
{
    // A body that says it is gzip and is not: Qt's decoder gives up after the status came.
    QTcpServer server;
    // A plain QTcpServer is used because the answer has to be written byte by byte as the test
    // wants it. Listening without a port number lets the system choose a free one.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            // The blank line marks the end of the request head, so the answer is not sent on data
            // that does not contain it.
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            // The length is honest: 4096 bytes are announced and 4096 are sent. Only the encoding
            // is false, so the failure must come from decoding and not from a body that was cut
            // short.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\n"
                          "Content-Encoding: gzip\r\nContent-Length: 4096\r\n"
                          "Connection: close\r\n\r\n" +
                          QByteArray(4096, 'x'));
            // Closes only after the pending bytes are written, so the client does get the full
            // body.
            socket->disconnectFromHost();
        });
    });
    HttpClient client;
    HttpRequestOptions options =
        get(QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()));
    options.responseType = HttpResponseType::stream;
    // A success status is no success when the body cannot be read to its end.
    std::optional<HttpFailureKind> kind;
    // Both waits are inside the try block, since the decoder may give up before the answer is
    // handed out or later, while the stream is read. If neither throws, kind stays empty and the
    // comparison fails.
    try {
        const HttpResponse answer = awaitTask(client.request(options), 20000);
        awaitTask(answer.stream()->readAll(), 20000);
    } catch (const HttpException &error) {
        kind = error.kind();
    }
    QCOMPARE(kind, std::optional(HttpFailureKind::connectionError));
}

void TestHttpClient::refusedPortIsConnectionError()
{
    // Listening and closing again yields a port number that was free a moment ago, so a connection
    // to it is refused at once instead of running into a time limit.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    HttpClient client;

    QCOMPARE(failureKind(client, get(QStringLiteral("http://127.0.0.1:%1/x").arg(port))),
             HttpFailureKind::connectionError);
}

void TestHttpClient::silentServerTimesOut_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<HttpFailureKind>("kind");

    // Over http the request goes out and no answer comes; over https the handshake never ends.
    QTest::newRow("receive") << QStringLiteral("http") << HttpFailureKind::receiveTimeout;
    // The handshake counts as part of connecting, so over TLS the 300 ms connect limit runs out
    // first. Over plain http the connection is made, and the 600 ms wait for an answer decides.
    QTest::newRow("connect") << QStringLiteral("https") << HttpFailureKind::connectionTimeout;
}

void TestHttpClient::silentServerTimesOut()
{
    QFETCH(QString, scheme);
    QFETCH(HttpFailureKind, kind);
    SilentListener listener;
    HttpClient client;
    HttpRequestOptions options =
        get(QStringLiteral("%1://127.0.0.1:%2/x").arg(scheme).arg(listener.port()));
    options.connectTimeout = 300ms;
    options.receiveTimeout = 600ms;
    QElapsedTimer clock;
    clock.start();

    QCOMPARE(failureKind(client, options), kind);
    // The bound lies far above the 300 and 600 ms limits, which leaves room for a slow machine but
    // still fails if the options are ignored and a much longer wait applies.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

void TestHttpClient::fullAcceptQueueIsConnectTimeout_data()
{
    QTest::addColumn<QString>("kind");
    // These names are handed to closedConnectionRequest, so the connect limit is tested with and
    // without a body.
    for (const char *kind : {"GET", "DELETE", "POST", "multipart"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestHttpClient::fullAcceptQueueIsConnectTimeout()
{
    QFETCH(QString, kind);
    // The listener's queue of waiting connections is full, so the client's attempt to connect does
    // not complete.
    FullListener listener;
    HttpClient client;
    client.baseOptions().baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(listener.port()));
    HttpRequestOptions options = closedConnectionRequest(kind);
    // The two limits are far apart so that the elapsed time tells which one ended the request: 400
    // ms for connecting fits under the bound of 1500 ms, 5000 ms for receiving does not.
    options.connectTimeout = 400ms;
    options.receiveTimeout = 5000ms;
    QElapsedTimer clock;
    clock.start();

    QCOMPARE(failureKind(client, options), HttpFailureKind::connectionTimeout);
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    // Once the server takes connections again, nothing of the request reaches it.
    QCOMPARE(listener.drain(1500), QByteArray());
}

void TestHttpClient::sendTimeoutWhileUploadStalls()
{
    SilentListener listener;
    HttpClient client;
    HttpRequestOptions options =
        get(QStringLiteral("http://127.0.0.1:%1/upload").arg(listener.port()));
    options.method = "POST";
    // 64 MiB is far more than the socket buffers on both ends hold. As the listener does not read,
    // writing stops partway and the 300 ms send limit has to end the request.
    options.body = QByteArray(64 * 1024 * 1024, 'x');
    options.sendTimeout = 300ms;

    QCOMPARE(failureKind(client, options), HttpFailureKind::sendTimeout);
}

void TestHttpClient::statusIsLookedAtFirst()
{
    FakeService service;
    service.route("GET",
                  "/missing",
                  FakeResponse::error(404, QStringLiteral("gone"), QStringLiteral("Gone")));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();

    // QFAIL records the failure and returns from the test, so a request that succeeds does not
    // slip past the catch block.
    try {
        awaitTask(client.request(get(QStringLiteral("/missing"))));
        QFAIL("a 404 must fail");
    } catch (const HttpException &error) {
        QCOMPARE(error.kind(), HttpFailureKind::badResponse);
        // Checked before the lines below read through it. A badResponse error carries the server's
        // answer, so callers can still get at the error code in its JSON body.
        QVERIFY(error.response());
        QCOMPARE(error.response()->statusCode, 404);
        QCOMPARE_JSON(error.response()->json()["error"]["code"], "gone");
    }

    // A caller may accept other statuses as answers.
    HttpRequestOptions options = get(QStringLiteral("/missing"));
    // The predicate decides what counts as success, so the same 404 that threw above is now
    // returned as a normal answer.
    options.validateStatus = [](int status) {
        return status == 404;
    };
    QCOMPARE(awaitTask(client.request(options)).statusCode, 404);
}

void TestHttpClient::streamsChunksAsTheyArrive()
{
    FakeService service;
    // Three events with pauses of 250 ms put about 500 ms between the first and the last. The
    // check below asks for at least 400 ms, while a client that collected the whole body first
    // would show a gap near zero.
    service.route("GET", "/events", FakeResponse::eventStream({"one", "two", "three"}, 250));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    HttpRequestOptions options = get(QStringLiteral("/events"));
    options.responseType = HttpResponseType::stream;
    QElapsedTimer clock;
    clock.start();

    const HttpResponse response = awaitTask(client.request(options));
    const std::shared_ptr<HttpStream> stream = response.stream();
    QVERIFY(stream);
    QList<std::pair<QByteArray, qint64>> chunks;
    // next() gives an empty optional at the end of the stream, which ends the loop. The time is
    // taken as soon as each chunk is handed out.
    while (const std::optional<QByteArray> chunk = awaitTask(stream->next()))
        chunks.append({*chunk, clock.elapsed()});

    QByteArray body;
    // Where one chunk ends and the next begins depends on the network, so the joined body is
    // compared and not the single chunks.
    for (const auto &chunk : chunks)
        body += chunk.first;
    QCOMPARE(body, QByteArray("onetwothree"));
    QVERIFY(chunks.size() >= 3);
    // The first chunk was handed out long before the server sent the last one.
    QVERIFY2(chunks.last().second - chunks.first().second >= 400,
             qPrintable(QString::number(chunks.last().second - chunks.first().second)));
}

void TestHttpClient::stalledReaderHoldsOnlyTheReadBuffer()
{
    const QByteArray body(40 * 1024 * 1024, 'x');
    FakeService service;
    service.route("GET", "/large", FakeResponse::bytes(body, "application/octet-stream"));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    HttpRequestOptions options = get(QStringLiteral("/large"));
    options.responseType = HttpResponseType::stream;

    const HttpResponse response = awaitTask(client.request(options));
    const std::shared_ptr<HttpStream> stream = response.stream();
    QVERIFY(stream);
    // Events run while nobody reads: without back-pressure the whole body arrives meanwhile.
    QTest::qWait(400);
    // Counted in 64 bits and compared with the body size, since holding back the server must not
    // cost any data once reading starts.
    qint64 received = 0;
    qsizetype largest = 0;
    while (const std::optional<QByteArray> chunk = awaitTask(stream->next(), 20000)) {
        received += chunk->size();
        largest = qMax(largest, chunk->size());
    }
    QCOMPARE(received, qint64(body.size()));
    // The size of a chunk shows how much was waiting. Had the whole body of 40 MiB been taken in
    // during the pause, a chunk could be far larger than two read buffers.
    QVERIFY2(largest <= 2 * NetworkAdapter::kStreamBufferBytes,
             qPrintable(QString::number(largest)));
}

void TestHttpClient::streamOutlivesReceiveTimeoutWhileData()
{
    FakeService service;
    // Six events with pauses of 150 ms take about 750 ms, longer than the receive limit of 400 ms,
    // but each pause is well below it. The stream can only finish if the limit applies to the
    // silence between data and not to the whole answer.
    service.route("GET", "/events", FakeResponse::eventStream({"a", "b", "c", "d", "e", "f"}, 150));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    HttpRequestOptions options = get(QStringLiteral("/events"));
    options.responseType = HttpResponseType::stream;
    options.receiveTimeout = 400ms;

    const HttpResponse response = awaitTask(client.request(options));
    QCOMPARE(awaitTask(response.stream()->readAll()), QByteArray("abcdef"));
}

void TestHttpClient::cancellationEndsWaitingStream()
{
    FakeService service;
    // The second event is due after 3000 ms and the cancellation comes after 50 ms. The bound of
    // 2000 ms at the end therefore shows that the cancellation, not the late event, ended the
    // wait.
    service.route("GET", "/events", FakeResponse::eventStream({"first", "late"}, 3000));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    HttpRequestOptions options = get(QStringLiteral("/events"));
    options.responseType = HttpResponseType::stream;
    options.cancelToken = CancelToken::create();

    const HttpResponse response = awaitTask(client.request(options));
    const std::shared_ptr<HttpStream> stream = response.stream();
    // Taking the first event beforehand makes sure that the next call has nothing to return and
    // really waits.
    QCOMPARE(awaitTask(stream->next()), std::optional<QByteArray>("first"));
    // The timer needs the event loop, which runs while the test waits on the stream. The lambda
    // holds its own copy of the shared pointer, so the token is still there when the timer fires.
    QTimer::singleShot(50, options.cancelToken.get(), [token = options.cancelToken] {
        token->cancel(QStringLiteral("stop"));
    });
    QElapsedTimer clock;
    clock.start();
    // The error must carry the text given to cancel as its message, not only the kind.
    try {
        awaitTask(stream->next());
        QFAIL("the stream must end with the cancellation");
    } catch (const HttpException &error) {
        QCOMPARE(error.kind(), HttpFailureKind::cancel);
        QCOMPARE(error.message(), QStringLiteral("stop"));
    }
    QVERIFY(clock.elapsed() < 2000);
}

void TestHttpClient::redirects_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("keepsSessionHeaders");

    // Five statuses with three targets each give 15 rows. The session headers may go along only if
    // host and port both stay the same.
    for (const int status : {301, 302, 303, 307, 308}) {
        const QByteArray code = QByteArray::number(status);
        QTest::newRow(code + " same origin") << status << QStringLiteral("same") << true;
        QTest::newRow(code + " other port") << status << QStringLiteral("port") << false;
        QTest::newRow(code + " other host name") << status << QStringLiteral("host") << false;
    }
}

void TestHttpClient::redirects()
{
    QFETCH(int, status);
    QFETCH(QString, target);
    QFETCH(bool, keepsSessionHeaders);
    FakeService origin;
    FakeService other;
    // The relative address keeps the request on its own origin. The other two targets need a full
    // address: one names the second service, the other the same service and port under the name
    // localhost. That last case shows that origins are compared by name, not by the machine they
    // lead to.
    QString location = QStringLiteral("/landing?x=1");
    FakeService *landing = &origin;
    if (target == u"port") {
        location = other.url(u"/landing?x=1").toString();
        landing = &other;
    } else if (target == u"host") {
        location = QStringLiteral("http://localhost:%1/landing?x=1").arg(origin.port());
    }
    // withStatus turns the empty answer into the redirect of this row.
    origin.route(
        "GET",
        "/start",
        FakeResponse::noContent().withStatus(status).withHeader("Location", location.toUtf8()));
    landing->route("GET", "/landing", FakeResponse::json({{"landed", true}}));
    HttpClient client;
    client.baseOptions().baseUrl = origin.baseUrl();
    HttpRequestOptions options = get(QStringLiteral("/start"));
    // The first three belong to the session and must not reach another origin. The fourth is an
    // ordinary header that has to survive each redirect, so a client that simply dropped all
    // headers would fail too.
    options.headers = {{QStringLiteral("authorization"), QStringLiteral("Bearer secret")},
                       {QStringLiteral("x-org-id"), QStringLiteral("org-1")},
                       {QStringLiteral("cookie"), QStringLiteral("a=b")},
                       {QStringLiteral("x-vantle-client"), QStringLiteral("app")}};

    const HttpResponse response = awaitTask(client.request(options));

    QCOMPARE_JSON(response.json(), Json({{"landed", true}}));
    // The request must land exactly once, and on the service that the Location header names.
    const QList<RecordedRequest> landed = landing->requests("GET", "/landing");
    QCOMPARE(landed.size(), 1);
    const RecordedRequest &request = landed.first();
    QCOMPARE(request.queryValue(QStringLiteral("x")), QStringLiteral("1"));
    QCOMPARE(request.header("x-vantle-client"), QByteArray("app"));
    for (const char *name : {"authorization", "x-org-id", "cookie"}) {
        QCOMPARE(request.hasHeader(name), keepsSessionHeaders);
    }
}

void TestHttpClient::redirectChangesMethod_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("keepsBody");

    // After 303 the client asks for the new address with GET and sends no body. 307 and 308 repeat
    // the request as it was, with method and body.
    QTest::newRow("303") << 303 << QStringLiteral("GET") << false;
    QTest::newRow("307") << 307 << QStringLiteral("POST") << true;
    QTest::newRow("308") << 308 << QStringLiteral("POST") << true;
}

void TestHttpClient::redirectChangesMethod()
{
    QFETCH(int, status);
    QFETCH(QString, method);
    QFETCH(bool, keepsBody);
    FakeService service;
    service.route("POST",
                  "/start",
                  FakeResponse::noContent().withStatus(status).withHeader("Location", "/landing"));
    // The landing route is registered only for the method that the row expects.
    service.route(method, "/landing", FakeResponse::json({{"ok", true}}));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    HttpRequestOptions options = get(QStringLiteral("/start"));
    options.method = "POST";
    options.body = Json{{"name", "value"}};

    awaitTask(client.request(options));

    const RecordedRequest request = service.lastRequest();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, QStringLiteral("/landing"));
    // The body is checked for being there first; its content is compared only in the rows that
    // keep it.
    QCOMPARE(!request.body.isEmpty(), keepsBody);
    if (keepsBody)
        QCOMPARE_JSON(request.json(), Json({{"name", "value"}}));
}

void TestHttpClient::httpsToHttpRedirectIsRefused()
{
    FakeService secure(testTls());
    FakeService plain;
    secure.route("GET",
                 "/start",
                 FakeResponse::noContent().withStatus(302).withHeader(
                     "Location", plain.url(u"/landing").toString().toUtf8()));
    secure.route("GET", "/fine", FakeResponse::json({{"secure", true}}));
    HttpClient client;
    // The configuration is set before the first request, so both the plain fetch and the redirect
    // below run over an accepted TLS connection. A failure of the second can then be put down to
    // its target.
    client.adapter().setSslConfiguration(trustingTestCertificate());
    client.baseOptions().baseUrl = secure.baseUrl();

    // The trusted certificate itself works.
    QCOMPARE_JSON(awaitTask(client.request(get(QStringLiteral("/fine")))).json(),
                  Json({{"secure", true}}));
    QCOMPARE(failureKind(client, get(QStringLiteral("/start"))), HttpFailureKind::unknown);
    // The unencrypted service must not see a request at all; an error raised after contacting it
    // would be too late.
    QCOMPARE(plain.requestCount(), 0);
}

void TestHttpClient::untrustedCertificateIsBadCertificate()
{
    // The same certificate as in the redirect test, but this client is not told to trust it. The
    // failure must be reported as its own kind and not as a general connection error.
    FakeService secure(testTls());
    secure.route("GET", "/x", FakeResponse::json({}));
    HttpClient client;
    client.baseOptions().baseUrl = secure.baseUrl();

    QCOMPARE(failureKind(client, get(QStringLiteral("/x"))), HttpFailureKind::badCertificate);
}

void TestHttpClient::keepsNoCookies()
{
    FakeService service;
    // Path=/ makes the cookie valid for /next too, so a client with a cookie store would send it
    // back there.
    service.route(
        "GET", "/set", FakeResponse::json({}).withHeader("Set-Cookie", "session=abc; Path=/"));
    service.route("GET", "/next", FakeResponse::json({}));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();

    awaitTask(client.request(get(QStringLiteral("/set"))));
    awaitTask(client.request(get(QStringLiteral("/next"))));

    QVERIFY(!service.lastRequest().hasHeader("cookie"));
}

void TestHttpClient::multipartFormIsSentAgainWhole()
{
    FakeService service;
    service.route("POST", "/upload", FakeResponse::json({}));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    MultipartForm form;
    form.addField(QStringLiteral("title"), QStringLiteral("Cat"));
    form.addFile({QStringLiteral("file"),
                  QStringLiteral("cat.png"),
                  QStringLiteral("image/png"),
                  QByteArray(10000, 'p'),
                  {}});
    HttpRequestOptions options = get(QStringLiteral("/upload"));
    options.method = "POST";
    options.body = form;

    awaitTask(client.request(options));
    // The second request gets a clone of a form that has already been sent. It must hold the full
    // content again, however far the first upload had read.
    options.body = form.clone();
    awaitTask(client.request(options));

    const QList<RecordedRequest> requests = service.requests("POST", "/upload");
    QCOMPARE(requests.size(), 2);
    for (const RecordedRequest &request : requests) {
        // Only the start is compared because the boundary differs from form to form.
        QVERIFY(request.header("content-type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(request.formParts.size(), 2);
        // The file is expected first although the title was added before it, so this order is part
        // of what the test fixes.
        const RecordedRequest::FormPart &file = request.formParts[0];
        QCOMPARE(file.name, QStringLiteral("file"));
        QCOMPARE(file.fileName, QStringLiteral("cat.png"));
        QCOMPARE(file.contentType, QByteArray("image/png"));
        QCOMPARE(file.content, QByteArray(10000, 'p'));
        QCOMPARE(request.formParts[1].name, QStringLiteral("title"));
        QCOMPARE(request.formParts[1].content, QByteArray("Cat"));
    }
}

void TestHttpClient::multipartFileRangeIsReadFromDisk_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QByteArray>("expected");
    // The end is exclusive: 3 to 7 gives the four bytes 3456. An end of -1 means up to the end of
    // the file, and an end beyond it is cut back, so 6 to 100 gives 6789.
    QTest::newRow("middle") << qint64(3) << qint64(7) << QByteArray("3456");
    QTest::newRow("to the end") << qint64(8) << qint64(-1) << QByteArray("89");
    QTest::newRow("past the end") << qint64(6) << qint64(100) << QByteArray("6789");
    QTest::newRow("whole") << qint64(0) << qint64(-1) << QByteArray("0123456789");
}

void TestHttpClient::multipartFileRangeIsReadFromDisk()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QByteArray, expected);
    // The folder is deleted when this object goes out of scope, so it has to live until the upload
    // is done.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("digits.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    // Closing flushes the data, so the client finds all ten bytes when it opens the path.
    file.close();
    FakeService service;
    service.route("POST", "/upload", FakeResponse::json({}));
    HttpClient client;
    client.baseOptions().baseUrl = service.baseUrl();
    MultipartForm form;
    // bytes stays empty because the content comes from filePath. Designated initialisers must
    // follow the order in which the fields are declared.
    form.addFile({.field = QStringLiteral("part"),
                  .fileName = QStringLiteral("digits.bin"),
                  .contentType = QStringLiteral("application/octet-stream"),
                  .bytes = {},
                  .filePath = path,
                  .rangeStart = start,
                  .rangeEnd = end});
    // The length must be right before anything is sent and must match the bytes that follow. For
    // the range 6 to 100 of a ten-byte file that is 4, not 94.
    QCOMPARE(form.files().constFirst().length(), expected.size());
    HttpRequestOptions options = get(QStringLiteral("/upload"));
    options.method = "POST";
    options.body = form;
    awaitTask(client.request(options));
    const RecordedRequest request = service.lastRequest();
    QCOMPARE(request.formParts.size(), 1);
    QCOMPARE(request.formParts.constFirst().content, expected);
}

void TestHttpClient::closedConnectionIsNotResent_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("kind");

    // Two schemes with seven kinds each give 14 rows. All of them expect the same outcome, whether
    // or not the method would be harmless to repeat.
    for (const char *scheme : {"http", "https"}) {
        for (const char *kind : {"GET", "POST", "PUT", "PATCH", "DELETE", "stream", "multipart"})
            QTest::addRow("%s %s", scheme, kind)
                << QString::fromLatin1(scheme) << QString::fromLatin1(kind);
    }
}

void TestHttpClient::closedConnectionIsNotResent()
{
    QFETCH(QString, scheme);
    QFETCH(QString, kind);
    // Stays empty for http, which makes the server speak plain TCP.
    std::optional<ClosingServer::Tls> tls;
    if (scheme == u"https")
        tls = ClosingServer::Tls{testTls().certificatePath, testTls().keyPath};
    ClosingServer server(tls);
    HttpClient client;
    // Only the https rows use this; plain connections ignore it.
    client.adapter().setSslConfiguration(trustingTestCertificate());
    client.baseOptions().baseUrl = server.baseUrl();
    const HttpRequestOptions options = closedConnectionRequest(kind);

    try {
        awaitTask(client.request(options), 20000);
        QFAIL("the request must fail");
    } catch (const HttpException &error) {
        QCOMPARE(error.kind(), HttpFailureKind::connectionError);
        // There is no answer to attach, since the server closed before sending one. The cause
        // keeps the name of Qt's own error, which tells this case from a refused connection of the
        // same kind.
        QVERIFY(!error.response());
        QCOMPARE(error.cause()->typeName, QStringLiteral("QNetworkReply::RemoteHostClosedError"));
    }

    // Qt's own resend would reach the server again on a new connection.
    QCOMPARE(server.requestLines().size(), 1);
    // Together with the total above, this shows that the one request that arrived had the method
    // the row asked for.
    QCOMPARE(server.requestCount(options.method), 1);
}

// The client and servers need an event loop but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
