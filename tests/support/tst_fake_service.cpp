/*
 * Runs a scriptable HTTP server and real client requests against each other, and checks both what
 * the client receives and what the server recorded. A test that needs a server builds its own,
 * adds routes, sends requests through the shared network manager, and then compares status,
 * headers, body and recorded request. Slots ending in _data fill the rows that QtTest hands, one
 * run per row, to the slot of the same name without that ending. Tests that must act while an
 * answer is still pending hold the QNetworkReply themselves instead of using the exchange and get
 * helpers, which hand back a completed result.
 */
#include "client_exchange.h"
#include "fake_service.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// The same limit the client helper uses, so waits written out in this file give up after the same
// time as those in the helper.
constexpr int kTimeoutMs = ClientExchange::kTimeoutMs;

using QueryItems = QList<std::pair<QString, QString>>;

// The answer to a GET written byte for byte, so that its target reaches the server exactly as
// given (a QUrl would normalise its encoding).
QByteArray rawGet(quint16 port, const QByteArray &target)
{
    // The blocking waitFor calls process no events on the test thread. That works because the
    // server answers from a thread of its own.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(kTimeoutMs))
        return {};
    // "Connection: close" makes the server end the connection after its answer, and that ends the
    // read loop below. On a kept-alive connection the loop would sit out a full timeout after the
    // last byte. The target is pasted in as it is, so callers must pass it already encoded,
    // without spaces.
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // The limit applies to each wait for more data, not to the answer as a whole.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(kTimeoutMs))
        answer += socket.readAll();
    // Bytes that arrived together with the close can still sit in the socket's buffer when the
    // loop ends, so they are collected here.
    return answer + socket.readAll();
}

} // namespace

// QtTest finds the tests through the private slots and runs them in the order declared, so a new
// test has to be declared among them to run at all.
class TestFakeService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonRouteRecordsRequest_data();
    void jsonRouteRecordsRequest();
    void unmatchedRequestAnswers404_data();
    void unmatchedRequestAnswers404();
    void routesMatchExactlyThenByLongestPrefix_data();
    void routesMatchExactlyThenByLongestPrefix();
    void laterRouteReplacesEarlier();
    void headIsAnsweredByGetRoute();
    void rangeRequestGetsCannedBodyWhole();
    void sequenceAnswersInTurnThenRepeatsLast();
    void dynamicRouteRunsOnServerThread();
    void errorStatus_data();
    void errorStatus();
    void eventStreamArrivesChunkByChunk();
    void sseEventFormatting_data();
    void sseEventFormatting();
    void delayedAnswer();
    void droppedConnectionHasNoStatus();
    void droppedAfterChunksFailsMidBody();
    void stopsPromptlyWhileAnswering_data();
    void stopsPromptlyWhileAnswering();
    void clientHangingUpMidStreamIsHarmless();
    void fixedPortInUseThrows();
    void rawTargetIsRecordedAsSent_data();
    void rawTargetIsRecordedAsSent();
    void routeMatchChoosesAmongRoutesOfAPath_data();
    void routeMatchChoosesAmongRoutesOfAPath();
    void sameConditionsInAnyOrderReplaceARoute();
    void sequenceOfAMatchedRouteCountsItsOwnRequests();
    void byteRangesAnswerThePartAskedFor_data();
    void byteRangesAnswerThePartAskedFor();

private:
    // Shared by the tests and used from the test thread. Replies belong to the manager as
    // children, but the tests that hold one in a unique_ptr delete it first, which Qt allows.
    QNetworkAccessManager m_manager;
};

void TestFakeService::jsonRouteRecordsRequest_data()
{
    // QFETCH looks a column up by its name and expects exactly this type, so a change here needs
    // the same change in the test below.
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("body");

    // The empty bodies of GET and DELETE also choose a path in the test: no Content-Type is sent,
    // and the recorded JSON is expected to be null.
    QTest::newRow("GET") << QByteArray("GET") << QByteArray();
    QTest::newRow("POST") << QByteArray("POST") << QByteArray(R"({"name":"draft","n":2})");
    QTest::newRow("PUT") << QByteArray("PUT") << QByteArray(R"({"name":"final"})");
    QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray(R"([1,2,3])");
    QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray();
}

void TestFakeService::jsonRouteRecordsRequest()
{
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, body);
    FakeService service;
    // Json is the ordered variant, for which two objects are equal only if their keys also come in
    // the same order.
    const Json answer = {{"id", "item-1"}, {"count", 3}, {"ok", true}};
    service.route(QString::fromLatin1(verb), "/api/items/7", FakeResponse::json(answer, 201));

    // The name "a" occurs twice and its second value is escaped: %C3%A9%20x must be recorded as "é
    // x", after a=1 and in the order sent.
    QNetworkRequest request(service.url("/api/items/7?b=2&a=1&a=%C3%A9%20x"));
    request.setRawHeader("X-Kestrin-Trace", "trace-1");
    request.setRawHeader("Authorization", "Bearer secret");
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    const ClientExchange reply = exchange(m_manager, request, verb, body);

    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::NoError);
    QCOMPARE(reply.status.toInt(), 201);
    QCOMPARE(reply.contentType, "application/json"_ba);
    QCOMPARE(reply.json(), answer);

    QCOMPARE(service.requestCount(), 1);
    const RecordedRequest recorded = service.lastRequest();
    QCOMPARE(recorded.method, QString::fromLatin1(verb));
    QCOMPARE(recorded.path, u"/api/items/7"_s);
    const QList<std::pair<QString, QString>> query = {
        {u"b"_s, u"2"_s}, {u"a"_s, u"1"_s}, {u"a"_s, u"é x"_s}};
    QCOMPARE(recorded.query, query);
    // For a repeated name the first value is returned, here "1" and not "é x". A missing name
    // gives a null string, which can be told from a value that is present but empty.
    QCOMPARE(recorded.queryValue(u"a"), u"1"_s);
    QVERIFY(recorded.queryValue(u"missing").isNull());
    // Lookup ignores case in both directions: one header is asked for in lower case and the other
    // in upper case, and neither was sent that way.
    QCOMPARE(recorded.header("x-kestrin-trace"), "trace-1"_ba);
    QCOMPARE(recorded.header("AUTHORIZATION"), "Bearer secret"_ba);
    for (const auto &[name, value] : recorded.headers)
        QCOMPARE(name, name.toLower());
    // The client sent no such header, so finding it would mean the server side had mixed an entry
    // of its own into the client's headers.
    QVERIFY(!recorded.hasHeader("remote_addr"));
    QCOMPARE(recorded.body, body);
    // An empty body is expected as a null value. Json::parse would throw on empty text, hence the
    // separate case.
    QCOMPARE(recorded.json(), body.isEmpty() ? Json() : Json::parse(body.toStdString()));
    // Recorded requests are looked up by path alone, so the query string sent above is left out.
    QCOMPARE(service.requests(QString::fromLatin1(verb), "/api/items/7").size(), 1);
    QCOMPARE(service.requests("GET", "/elsewhere").size(), 0);
}

void TestFakeService::unmatchedRequestAnswers404_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");

    QTest::newRow("no route") << QByteArray("GET") << u"/api/unknown"_s;
    QTest::newRow("other method") << QByteArray("POST") << u"/api/health"_s;
    // The route has no trailing star, so it covers /api/health and nothing beneath it.
    QTest::newRow("longer path") << QByteArray("GET") << u"/api/health/deep"_s;
}

void TestFakeService::unmatchedRequestAnswers404()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    FakeService service;
    service.route("GET", "/api/health", FakeResponse::json({{"status", "ok"}}));

    const ClientExchange reply = exchange(m_manager, QNetworkRequest(service.url(path)), verb);

    QVERIFY(reply.finished);
    QCOMPARE(reply.status.toInt(), 404);
    QCOMPARE(reply.error, QNetworkReply::ContentNotFoundError);
    // Here "error" is a plain string, while FakeResponse::error produces an object with code and
    // message. A test can thereby tell a missing route from a scripted 404.
    const Json expected = {
        {"error", "not_found"},
        {"message", "No fake route for " + verb.toStdString() + " " + path.toStdString()}};
    QCOMPARE(reply.json(), expected);
    // A request that finds no route is recorded as well.
    QCOMPARE(service.lastRequest().path, path);
}

void TestFakeService::routesMatchExactlyThenByLongestPrefix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("exact") << u"/api/items"_s << 200 << "exact"_ba;
    QTest::newRow("short prefix") << u"/api/other"_s << 200 << "api"_ba;
    // Both "/api/" and "/api/items/" are prefixes of this path. The second is longer, 11
    // characters against 5, so it answers.
    QTest::newRow("long prefix") << u"/api/items/7"_s << 200 << "items"_ba;
    // The star may stand for nothing at all.
    QTest::newRow("prefix itself") << u"/api/items/"_s << 200 << "items"_ba;
    QTest::newRow("outside") << u"/apix"_s << 404 << QByteArray();
}

void TestFakeService::routesMatchExactlyThenByLongestPrefix()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FakeService service;
    // The broad prefix is added first, so a lookup that simply took the first match in order of
    // adding would answer "api" for /api/items/7.
    service.route("GET", "/api/*", FakeResponse::text(u"api"_s));
    service.route("GET", "/api/items/*", FakeResponse::text(u"items"_s));
    service.route("GET", "/api/items", FakeResponse::text(u"exact"_s));

    const ClientExchange reply = get(m_manager, service.url(path));

    QVERIFY(reply.finished);
    QCOMPARE(reply.status.toInt(), status);
    if (!body.isEmpty())
        QCOMPARE(reply.body(), body);
}

void TestFakeService::laterRouteReplacesEarlier()
{
    FakeService service;
    service.route("GET", "/api/me", FakeResponse::text(u"first"_s));
    // The lower-case method must name the same route as "GET" above, otherwise this call would add
    // a second route and the first would still answer.
    service.route("get", "/api/me", FakeResponse::text(u"second"_s, 202));

    const ClientExchange reply = get(m_manager, service.url("/api/me"));
    QCOMPARE(reply.status.toInt(), 202);
    QCOMPARE(reply.body(), "second"_ba);

    // Replaced means gone: after the removal the first answer does not come back, and the path
    // gives 404.
    service.removeRoute("GET", "/api/me");
    QCOMPARE(get(m_manager, service.url("/api/me")).status.toInt(), 404);
}

void TestFakeService::headIsAnsweredByGetRoute()
{
    FakeService service;
    service.route("GET", "/api/file", FakeResponse::bytes("0123456789"_ba, "image/png"));

    std::unique_ptr<QNetworkReply> reply(m_manager.head(QNetworkRequest(service.url("/api/file"))));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kTimeoutMs);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // The answer to HEAD has no body, yet it states the 10 bytes a GET would deliver. The request
    // is still recorded as HEAD, although the GET route served it.
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toInt(), 10);
    QCOMPARE(reply->rawHeader("Content-Type"), "image/png"_ba);
    QCOMPARE(service.lastRequest().method, u"HEAD"_s);
}

void TestFakeService::rangeRequestGetsCannedBodyWhole()
{
    FakeService service;
    service.route("GET", "/api/file", FakeResponse::bytes("0123456789"_ba));
    QNetworkRequest request(service.url("/api/file"));
    // Ranges have to be switched on with withByteRanges. Without it the header is recorded but has
    // no effect, and the status stays 200 instead of 206.
    request.setRawHeader("Range", "bytes=4-");

    const ClientExchange reply = exchange(m_manager, request);

    QCOMPARE(reply.status.toInt(), 200);
    QCOMPARE(reply.body(), "0123456789"_ba);
    QCOMPARE(service.lastRequest().header("range"), "bytes=4-"_ba);
}

void TestFakeService::sequenceAnswersInTurnThenRepeatsLast()
{
    FakeService service;
    // Three answers meet four requests: 503, then job 1, then job 2, then job 2 again.
    service.routeSequence("POST",
                          "/api/jobs",
                          {FakeResponse::error(503, u"busy"_s, u"Try again"_s),
                           FakeResponse::json({{"job", 1}}),
                           FakeResponse::json({{"job", 2}})});
    const QNetworkRequest request(service.url("/api/jobs"));

    QCOMPARE(exchange(m_manager, request, "POST").status.toInt(), 503);
    QCOMPARE(exchange(m_manager, request, "POST").json(), Json({{"job", 1}}));
    QCOMPARE(exchange(m_manager, request, "POST").json(), Json({{"job", 2}}));
    QCOMPARE(exchange(m_manager, request, "POST").json(), Json({{"job", 2}}));
    QCOMPARE(service.requests("POST", "/api/jobs").size(), 4);
}

void TestFakeService::dynamicRouteRunsOnServerThread()
{
    FakeService service;
    // Starts as true so that the check below also fails if the handler never runs. It is atomic
    // because the handler writes it on another thread.
    std::atomic<bool> onTestThread = true;
    QThread *testThread = QThread::currentThread();
    service.route("GET", "/api/echo", [&](const RecordedRequest &request) {
        onTestThread = QThread::currentThread() == testThread;
        return FakeResponse::json({{"q", request.queryValue(u"q").toStdString()},
                                   {"auth", request.header("authorization").toStdString()}});
    });
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void. The exception must not escape the server: it becomes a 500 with its text as the error
    // message.
    service.route("GET", "/api/throws", [](const RecordedRequest &) -> FakeResponse {
        throw std::runtime_error("handler broke");
    });

    QNetworkRequest request(service.url("/api/echo?q=hello"));
    request.setRawHeader("Authorization", "Bearer t");
    QCOMPARE(exchange(m_manager, request).json(), Json({{"q", "hello"}, {"auth", "Bearer t"}}));
    QVERIFY(!onTestThread);

    const ClientExchange failed = get(m_manager, service.url("/api/throws"));
    QCOMPARE(failed.status.toInt(), 500);
    QCOMPARE(failed.json()["error"]["message"], Json("handler broke"));
}

void TestFakeService::errorStatus_data()
{
    QTest::addColumn<int>("status");
    // This is Qt's own translation of the HTTP status, which is what client code sees in
    // QNetworkReply::error().
    QTest::addColumn<QNetworkReply::NetworkError>("error");

    QTest::newRow("400") << 400 << QNetworkReply::ProtocolInvalidOperationError;
    QTest::newRow("401") << 401 << QNetworkReply::AuthenticationRequiredError;
    QTest::newRow("403") << 403 << QNetworkReply::ContentAccessDenied;
    QTest::newRow("409") << 409 << QNetworkReply::ContentConflictError;
    QTest::newRow("500") << 500 << QNetworkReply::InternalServerError;
    QTest::newRow("503") << 503 << QNetworkReply::ServiceUnavailableError;
}

void TestFakeService::errorStatus()
{
    QFETCH(int, status);
    QFETCH(QNetworkReply::NetworkError, error);
    FakeService service;
    service.route("GET", "/api/fails", FakeResponse::error(status, u"quota"_s, u"额度已用完"_s));

    const ClientExchange reply = get(m_manager, service.url("/api/fails"));

    QVERIFY(reply.finished);
    QCOMPARE(reply.status.toInt(), status);
    QCOMPARE(reply.error, error);
    // The body stays readable although the reply reports an error, and the non-ASCII message has
    // to survive the trip as UTF-8.
    QCOMPARE(reply.json(), Json({{"error", {{"code", "quota"}, {"message", "额度已用完"}}}}));
}

void TestFakeService::eventStreamArrivesChunkByChunk()
{
    FakeService service;
    // The middle event contains a line break and no id, so it goes out as two data lines and
    // without an id line.
    const QList<QByteArray> chunks = {FakeResponse::sseEvent("start", R"({"n":1})", "1"),
                                      FakeResponse::sseEvent("delta", "two\nlines"),
                                      FakeResponse::sseEvent("done", "[DONE]", "3")};
    service.route("POST", "/api/chat/stream", FakeResponse::eventStream(chunks, 80));

    const ClientExchange reply = exchange(
        m_manager, QNetworkRequest(service.url("/api/chat/stream")), "POST", R"({"prompt":"hi"})");

    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::NoError);
    QCOMPARE(reply.contentType, "text/event-stream"_ba);
    // The client must see the chunks simply run together, with no trace of how they were framed
    // for transfer.
    QCOMPARE(reply.body(), chunks.join());
    // 80 ms apart, the chunks reach the client in separate reads (a loaded machine may
    // still merge two of them).
    QCOMPARE_GE(reply.reads.size(), 2);
}

void TestFakeService::sseEventFormatting_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("all fields") << "delta"_ba
                                << "hello"_ba
                                << "7"_ba
                                << "id: 7\nevent: delta\ndata: hello\n\n"_ba;
    // An empty event name or id leaves its whole line out.
    QTest::newRow("data only") << QByteArray() << "x"_ba << QByteArray() << "data: x\n\n"_ba;
    // Both \n and \r\n end a line and the \r is dropped, so "a\nb\r\nc" gives three data lines.
    QTest::newRow("multi-line") << "m"_ba
                                << "a\nb\r\nc"_ba << QByteArray()
                                << "event: m\ndata: a\ndata: b\ndata: c\n\n"_ba;
    // The data line stays even when it has no content, because an event stream client discards an
    // event that has no data line.
    QTest::newRow("empty data") << "ping"_ba << QByteArray() << QByteArray()
                                << "event: ping\ndata: \n\n"_ba;
}

void TestFakeService::sseEventFormatting()
{
    QFETCH(QByteArray, event);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, expected);
    QCOMPARE(FakeResponse::sseEvent(event, data, id), expected);
}

void TestFakeService::delayedAnswer()
{
    FakeService service;
    service.route("GET", "/api/slow", FakeResponse::json({{"slow", true}}).withDelay(300));

    QElapsedTimer timer;
    // Started before the request is sent, so the measured time contains the whole delay and cannot
    // fall below 300 ms when the delay is kept.
    timer.start();
    std::unique_ptr<QNetworkReply> reply(m_manager.get(QNetworkRequest(service.url("/api/slow"))));
    // The request is recorded on arrival, while its answer still waits.
    QVERIFY(service.waitForRequests(1, kTimeoutMs));
    // Relies on the delay being much longer than the gap between the request's arrival and this
    // line, so shortening the 300 ms could make the check fail.
    QVERIFY(!reply->isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kTimeoutMs);
    QCOMPARE_GE(timer.elapsed(), 300);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(Json::parse(reply->readAll().toStdString()), Json({{"slow", true}}));
}

void TestFakeService::droppedConnectionHasNoStatus()
{
    FakeService service;
    service.route("GET", "/api/gone", FakeResponse::dropped());

    const ClientExchange reply = get(m_manager, service.url("/api/gone"));

    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::RemoteHostClosedError);
    // No status line ever arrived, so the attribute is unset. Checking toInt() alone would show 0
    // and hide that difference.
    QVERIFY(!reply.status.isValid());
    QVERIFY(reply.body().isEmpty());
    // Qt resends a request whose connection closed before any answer byte.
    QCOMPARE_GE(service.requests("GET", "/api/gone").size(), 1);
}

void TestFakeService::droppedAfterChunksFailsMidBody()
{
    FakeService service;
    const QList<QByteArray> chunks = {FakeResponse::sseEvent("delta", "par"),
                                      FakeResponse::sseEvent("delta", "tial")};
    service.route("GET", "/api/stream", FakeResponse::droppedAfter(chunks, 50));

    const ClientExchange reply = get(m_manager, service.url("/api/stream"));

    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::RemoteHostClosedError);
    // The headers went out before the drop, so the status is a normal 200 and both chunks are
    // delivered. Only the error reveals that the answer was never completed.
    QCOMPARE(reply.status.toInt(), 200);
    QCOMPARE(reply.body(), chunks.join());
    // Exactly one request this time: Qt does not resend once part of an answer has arrived.
    QCOMPARE(service.requestCount(), 1);
}

void TestFakeService::stopsPromptlyWhileAnswering_data()
{
    // QtTest copies the values of a row, so FakeResponse has to stay copyable to be used as a
    // column.
    QTest::addColumn<FakeResponse>("response");

    // The 60 second waits are far beyond the 1 second allowed in the test, so these rows pass only
    // if stopping interrupts a wait in progress.
    QTest::newRow("delayed") << FakeResponse::json({{"late", true}}).withDelay(60000);
    QTest::newRow("streaming") << FakeResponse::eventStream({"data: 1\n\n"_ba, "data: 2\n\n"_ba},
                                                            60000);
    // This answer is complete before the stop, which leaves at most an open connection for the
    // server to deal with.
    QTest::newRow("idle keep-alive") << FakeResponse::text(u"quick"_s);
}

void TestFakeService::stopsPromptlyWhileAnswering()
{
    QFETCH(FakeResponse, response);
    // Held by pointer so that its destruction happens at a chosen point and can be timed.
    auto service = std::make_unique<FakeService>();
    service->route("GET", "/api/wait", response);
    std::unique_ptr<QNetworkReply> reply(m_manager.get(QNetworkRequest(service->url("/api/wait"))));
    QVERIFY(service->waitForRequests(1, kTimeoutMs));
    // Arrival is recorded before the answer is sent. Running the event loop a little longer lets
    // the quick answer finish and the stream get under way.
    QTest::qWait(50);

    QElapsedTimer timer;
    timer.start();
    service.reset();
    QCOMPARE_LT(timer.elapsed(), 1000);
    // The client must not be left hanging either. Whether the reply ends with an error depends on
    // the row, so that is not compared.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kTimeoutMs);
}

void TestFakeService::clientHangingUpMidStreamIsHarmless()
{
    FakeService service;
    // Fifty chunks 10 ms apart take about half a second, so the stream is still running when the
    // client aborts after the first data.
    service.route(
        "GET", "/api/stream", FakeResponse::eventStream(QList<QByteArray>(50, "data: x\n\n"), 10));
    service.route("GET", "/api/after", FakeResponse::text(u"alive"_s));
    std::unique_ptr<QNetworkReply> reply(
        m_manager.get(QNetworkRequest(service.url("/api/stream"))));
    // Connected before the event loop runs again, so the first readyRead cannot be missed.
    QSignalSpy readyRead(reply.get(), &QNetworkReply::readyRead);
    QVERIFY(readyRead.wait(kTimeoutMs));
    reply->abort();
    // The server's next writes hit a closed socket.
    QTest::qWait(100);

    // A second request to the same server shows that it survived the broken stream.
    QCOMPARE(get(m_manager, service.url("/api/after")).body(), "alive"_ba);
}

void TestFakeService::fixedPortInUseThrows()
{
    FakeService taken;
    // A port that is already taken has to fail loudly instead of falling back to another one.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FakeService(taken.port()));
    // Port 0 asks for any free port, and port() must then report the real number.
    FakeService again(0);
    QVERIFY(again.port() != 0);
    QVERIFY(again.port() != taken.port());
}

void TestFakeService::rawTargetIsRecordedAsSent_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QueryItems>("query");

    QTest::newRow("plain") << "/api/files/readme"_ba << u"/api/files/readme"_s << QueryItems();
    QTest::newRow("space and slash")
        << "/api/files/a%20b?x=1%2F2"_ba << u"/api/files/a b"_s << QueryItems{{u"x"_s, u"1/2"_s}};
    // Once decoded, an escaped slash looks like a separator and %3F is a question mark that starts
    // no query. Only the recorded target still shows the difference.
    QTest::newRow("encoded slash in the path")
        << "/api/files/a%2Fb%3F"_ba << u"/api/files/a/b?"_s << QueryItems();
    QTest::newRow("lower-case escapes")
        << "/api/files/a%2fb?x=%7e"_ba << u"/api/files/a/b"_s << QueryItems{{u"x"_s, u"~"_s}};
    // A plus sign stays a plus sign and is not read as a space, so "a+b" is unchanged and %2B
    // gives "+".
    QTest::newRow("plus and UTF-8") << "/api/files/caf%C3%A9?q=a+b&q=%2B"_ba << u"/api/files/café"_s
                                    << QueryItems{{u"q"_s, u"a+b"_s}, {u"q"_s, u"+"_s}};
}

void TestFakeService::rawTargetIsRecordedAsSent()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, path);
    QFETCH(QueryItems, query);
    FakeService service;
    service.route("GET", "/api/files/*", FakeResponse::text(u"found"_s));

    const QByteArray answer = rawGet(service.port(), target);

    // The raw answer includes the status line and headers, so only its beginning and end are
    // compared. On failure the whole answer is printed.
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
    QVERIFY(answer.endsWith("found"));
    const RecordedRequest recorded = service.lastRequest();
    QCOMPARE(recorded.target, target);
    QCOMPARE(recorded.path, path);
    QCOMPARE(recorded.query, query);
}

void TestFakeService::routeMatchChoosesAmongRoutesOfAPath_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<QByteArray>("body");
    // The text of the route expected to answer, or "404" where none should match.
    QTest::addColumn<QByteArray>("answer");

    const QByteArray post = "POST";
    QTest::newRow("no conditions") << post << u"/api/jobs"_s << QByteArray() << "plain"_ba;
    QTest::newRow("query value") << post << u"/api/jobs?kind=image"_s << QByteArray() << "image"_ba;
    QTest::newRow("other query value falls through")
        << post << u"/api/jobs?kind=audio"_s << QByteArray() << "plain"_ba;
    // Two conditions met beat one, and the order of the query items makes no difference.
    QTest::newRow("most conditions win")
        << post << u"/api/jobs?size=large&kind=image"_s << QByteArray() << "image-large"_ba;
    QTest::newRow("other query items are ignored")
        << post << u"/api/jobs?kind=image&page=2"_s << QByteArray() << "image"_ba;
    QTest::newRow("body key present") << post << u"/api/jobs"_s << R"({"prompt":"hi"})"_ba
                                      << "prompt"_ba;
    // The key only has to exist; its value may be null.
    QTest::newRow("present when null") << post << u"/api/jobs"_s << R"({"prompt":null})"_ba
                                       << "prompt"_ba;
    QTest::newRow("body value") << post << u"/api/jobs"_s << R"({"mode":"fast"})"_ba
                                << "fast"_ba;
    QTest::newRow("other body value falls through")
        << post << u"/api/jobs"_s << R"({"mode":"slow"})"_ba
        << "plain"_ba;
    // An array that contains "fast" is not equal to the string "fast", so the condition is not
    // met.
    QTest::newRow("value of another type") << post << u"/api/jobs"_s << R"({"mode":["fast"]})"_ba
                                           << "plain"_ba;
    QTest::newRow("value and key")
        << post << u"/api/jobs"_s << R"({"prompt":"hi","mode":"fast"})"_ba
        << "fast-prompt"_ba;
    // The route is set up with n before seed and the body sends them the other way round. Plain
    // Json comparison would call these different, so matching has to ignore key order.
    QTest::newRow("object value in any key order")
        << post << u"/api/jobs"_s << R"({"options":{"seed":2,"n":1}})"_ba
        << "options"_ba;
    // The key sits in an object inside an array. Conditions look at the top-level object only, so
    // none is met here.
    QTest::newRow("body not an object") << post << u"/api/jobs"_s << R"([{"prompt":"hi"}])"_ba
                                        << "plain"_ba;
    // The query route and the body key route each have one condition met. The tie goes to "image"
    // because it was added before "prompt".
    QTest::newRow("equal conditions: the first added")
        << post << u"/api/jobs?kind=image"_s << R"({"prompt":"hi"})"_ba
        << "image"_ba;
    // The path is decided before the conditions: the exact route without any wins over the prefix
    // route whose one condition is met.
    QTest::newRow("exact path before a matching prefix")
        << post << u"/api/jobs?kind=video"_s << QByteArray() << "plain"_ba;
    QTest::newRow("prefix with conditions")
        << post << u"/api/other?kind=video"_s << QByteArray() << "prefix-video"_ba;
    QTest::newRow("prefix conditions unmet")
        << post << u"/api/other?kind=image"_s << QByteArray() << "404"_ba;
    QTest::newRow("method decides first")
        << "GET"_ba << u"/api/jobs?kind=image"_s << QByteArray() << "get-image"_ba;
    // The general route for this path belongs to POST, and the GET route needs kind=image, so
    // nothing is left to answer.
    QTest::newRow("no general route for the method")
        << "GET"_ba << u"/api/jobs"_s << QByteArray() << "404"_ba;
}

void TestFakeService::routeMatchChoosesAmongRoutesOfAPath()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, pathAndQuery);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, answer);
    FakeService service;
    const auto text = [](const char *name) {
        return FakeResponse::text(QString::fromLatin1(name));
    };
    service.route("POST", "/api/jobs", text("plain"));
    // The order of these calls matters: "image" must stay ahead of "prompt" for the row that tests
    // a tie.
    service.route("POST", "/api/jobs", {.query = {{u"kind"_s, u"image"_s}}}, text("image"));
    service.route("POST",
                  "/api/jobs",
                  {.query = {{u"kind"_s, u"image"_s}, {u"size"_s, u"large"_s}}},
                  text("image-large"));
    service.route("POST", "/api/jobs", {.bodyKeys = {u"prompt"_s}}, text("prompt"));
    service.route("POST", "/api/jobs", {.body = {{u"mode"_s, "fast"}}}, text("fast"));
    // C++ requires designated initialisers in the order the members are declared, so .body has to
    // come before .bodyKeys.
    service.route("POST",
                  "/api/jobs",
                  {.body = {{u"mode"_s, "fast"}}, .bodyKeys = {u"prompt"_s}},
                  text("fast-prompt"));
    service.route("POST",
                  "/api/jobs",
                  {.body = {{u"options"_s, Json{{"n", 1}, {"seed", 2}}}}},
                  text("options"));
    service.route("POST", "/api/*", {.query = {{u"kind"_s, u"video"_s}}}, text("prefix-video"));
    service.route("GET", "/api/jobs", {.query = {{u"kind"_s, u"image"_s}}}, text("get-image"));

    QNetworkRequest request(service.url(pathAndQuery));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    const ClientExchange reply = exchange(m_manager, request, verb, body);

    QVERIFY(reply.finished);
    // The body of a 404 is the server's own message, so the marker is checked against the status
    // only.
    if (answer == "404") {
        QCOMPARE(reply.status.toInt(), 404);
    } else {
        QCOMPARE(reply.status.toInt(), 200);
        QCOMPARE(reply.body(), answer);
    }
}

void TestFakeService::sameConditionsInAnyOrderReplaceARoute()
{
    FakeService service;
    service.route("GET", "/api/me", FakeResponse::text(u"general"_s));
    service.route("GET",
                  "/api/me",
                  {.query = {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}}},
                  FakeResponse::text(u"first"_s));
    service.route("GET",
                  "/api/me",
                  {.query = {{u"b"_s, u"2"_s}, {u"a"_s, u"1"_s}}},
                  FakeResponse::text(u"second"_s));

    // If the second route had been added beside the first, both would match with two conditions
    // each and the earlier one would win. Getting "second" shows that it was replaced.
    QCOMPARE(get(m_manager, service.url("/api/me?a=1&b=2")).body(), "second"_ba);
    // One of two conditions is not enough, so the general route answers.
    QCOMPARE(get(m_manager, service.url("/api/me?a=1")).body(), "general"_ba);

    // Removing a path removes its routes of every match.
    service.removeRoute("GET", "/api/me");
    QCOMPARE(get(m_manager, service.url("/api/me?a=1&b=2")).status.toInt(), 404);
    QCOMPARE(get(m_manager, service.url("/api/me")).status.toInt(), 404);
}

void TestFakeService::sequenceOfAMatchedRouteCountsItsOwnRequests()
{
    FakeService service;
    // Only bodies whose part is the number 1 draw from this sequence. The general route added next
    // has different conditions, so it stands beside the sequence and does not replace it.
    service.routeSequence("POST",
                          "/api/uploads",
                          {.body = {{u"part"_s, 1}}},
                          {FakeResponse::error(500, u"storage"_s, u"Try again"_s),
                           FakeResponse::json({{"stored", 1}})});
    service.route("POST", "/api/uploads", FakeResponse::json({{"stored", "other"}}));
    QNetworkRequest request(service.url("/api/uploads"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    const auto post = [this, &request](const QByteArray &body) {
        return exchange(m_manager, request, "POST", body);
    };

    QCOMPARE(post(R"({"part":1})").status.toInt(), 500);
    QCOMPARE(post(R"({"part":2})").json(), Json({{"stored", "other"}}));
    QCOMPARE(post(R"({"part":1})").json(), Json({{"stored", 1}}));
    // The last answer repeats once the list is used up.
    QCOMPARE(post(R"({"part":1})").json(), Json({{"stored", 1}}));
    // The sequence stays on its last answer and does not start over with the 500.
    QCOMPARE(post(R"({"part":1})").status.toInt(), 200);
}

void TestFakeService::byteRangesAnswerThePartAskedFor_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentRange");

    const QByteArray whole = "0123456789";
    QTest::newRow("full") << QByteArray() << 200 << whole << QByteArray();
    // Both ends are inclusive, so 2-5 is four bytes. Content-Range names the part and the full
    // length of 10.
    QTest::newRow("closed") << "bytes=2-5"_ba << 206 << "2345"_ba
                            << "bytes 2-5/10"_ba;
    // An end beyond the body is cut back to the last index, 9.
    QTest::newRow("closed past the end") << "bytes=7-99"_ba << 206 << "789"_ba
                                         << "bytes 7-9/10"_ba;
    QTest::newRow("one byte") << "bytes=0-0"_ba << 206 << "0"_ba
                              << "bytes 0-0/10"_ba;
    QTest::newRow("open") << "bytes=4-"_ba << 206 << "456789"_ba
                          << "bytes 4-9/10"_ba;
    // A suffix counts from the end: the last 3 of 10 bytes start at index 7.
    QTest::newRow("suffix") << "bytes=-3"_ba << 206 << "789"_ba
                            << "bytes 7-9/10"_ba;
    // A suffix longer than the body covers all of it, but the answer is still a 206 with its
    // range.
    QTest::newRow("suffix longer than the body")
        << "bytes=-30"_ba << 206 << whole << "bytes 0-9/10"_ba;
    QTest::newRow("unsatisfiable open") << "bytes=10-"_ba << 416 << QByteArray() << "bytes */10"_ba;
    QTest::newRow("unsatisfiable closed")
        << "bytes=12-15"_ba << 416 << QByteArray() << "bytes */10"_ba;
    // Asking for the last zero bytes selects nothing, which counts as unsatisfiable and not as an
    // empty part.
    QTest::newRow("empty suffix") << "bytes=-0"_ba << 416 << QByteArray() << "bytes */10"_ba;
    // A request for several ranges gets the whole body with 200, not a multipart answer.
    QTest::newRow("several ranges") << "bytes=0-1,4-5"_ba << 200 << whole << QByteArray();
}

void TestFakeService::byteRangesAnswerThePartAskedFor()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentRange);
    FakeService service;
    service.route(
        "GET", "/media/clip", FakeResponse::bytes("0123456789"_ba, "video/mp4").withByteRanges());
    QNetworkRequest request(service.url("/media/clip"));
    // The "full" row must send no Range header at all.
    if (!range.isEmpty())
        request.setRawHeader("Range", range);

    const ClientExchange reply = exchange(m_manager, request);

    QVERIFY(reply.finished);
    QCOMPARE(reply.status.toInt(), status);
    QCOMPARE(reply.body(), body);
    QCOMPARE(reply.header("Content-Range"), contentRange);
    // Expected on every row, including the plain 200 and the 416.
    QCOMPARE(reply.header("Accept-Ranges"), "bytes"_ba);
    // A 416 carries no part of the clip, so its content type is left unchecked.
    if (status != 416)
        QCOMPARE(reply.contentType, "video/mp4"_ba);
    QCOMPARE(service.lastRequest().header("range"), range);
}

QTEST_GUILESS_MAIN(TestFakeService)

#include "tst_fake_service.moc"
