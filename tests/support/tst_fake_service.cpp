#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kTimeoutMs = 5000;

// What a client saw of one exchange, with the body as it arrived read by read.
struct Exchange
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QVariant status;
    QByteArray contentType;
    QList<QByteArray> reads;

    QByteArray body() const { return reads.join(); }
    Json json() const { return Json::parse(body().toStdString(), nullptr, false); }
};

Exchange exchange(QNetworkAccessManager &manager,
                  const QNetworkRequest &request,
                  const QByteArray &verb = "GET",
                  const QByteArray &body = {})
{
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, verb, body));
    Exchange result;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&result, &reply] {
        const QByteArray bytes = reply->readAll();
        if (!bytes.isEmpty())
            result.reads.append(bytes);
    });
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(kTimeoutMs))
        return result;
    if (const QByteArray rest = reply->readAll(); !rest.isEmpty())
        result.reads.append(rest);
    result.finished = true;
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.contentType = reply->rawHeader("Content-Type");
    return result;
}

Exchange get(QNetworkAccessManager &manager, const QUrl &url)
{
    return exchange(manager, QNetworkRequest(url));
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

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

    void fixturesLoadAndServe();
    void malformedFixtureIsReported_data();
    void malformedFixtureIsReported();
    void shippedFixturesAreValid();
    void devServiceProcessServesFixtures();
    void devServiceProcessRejectsTakenPort();

private:
    QNetworkAccessManager m_manager;
};

void TestFakeService::jsonRouteRecordsRequest_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("body");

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
    const Json answer = {{"id", "item-1"}, {"count", 3}, {"ok", true}};
    service.route(QString::fromLatin1(verb), "/api/items/7", FakeResponse::json(answer, 201));

    QNetworkRequest request(service.url("/api/items/7?b=2&a=1&a=%C3%A9%20x"));
    request.setRawHeader("X-Kestrin-Trace", "trace-1");
    request.setRawHeader("Authorization", "Bearer secret");
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    const Exchange reply = exchange(m_manager, request, verb, body);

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
    QCOMPARE(recorded.queryValue(u"a"), u"1"_s);
    QVERIFY(recorded.queryValue(u"missing").isNull());
    QCOMPARE(recorded.header("x-kestrin-trace"), "trace-1"_ba);
    QCOMPARE(recorded.header("AUTHORIZATION"), "Bearer secret"_ba);
    for (const auto &[name, value] : recorded.headers)
        QCOMPARE(name, name.toLower());
    QVERIFY(!recorded.hasHeader("remote_addr"));
    QCOMPARE(recorded.body, body);
    QCOMPARE(recorded.json(), body.isEmpty() ? Json() : Json::parse(body.toStdString()));
    QCOMPARE(service.requests(QString::fromLatin1(verb), "/api/items/7").size(), 1);
    QCOMPARE(service.requests("GET", "/elsewhere").size(), 0);
}

void TestFakeService::unmatchedRequestAnswers404_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");

    QTest::newRow("no route") << QByteArray("GET") << u"/api/unknown"_s;
    QTest::newRow("other method") << QByteArray("POST") << u"/api/health"_s;
    QTest::newRow("longer path") << QByteArray("GET") << u"/api/health/deep"_s;
}

void TestFakeService::unmatchedRequestAnswers404()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    FakeService service;
    service.route("GET", "/api/health", FakeResponse::json({{"status", "ok"}}));

    const Exchange reply = exchange(m_manager, QNetworkRequest(service.url(path)), verb);

    QVERIFY(reply.finished);
    QCOMPARE(reply.status.toInt(), 404);
    QCOMPARE(reply.error, QNetworkReply::ContentNotFoundError);
    const Json expected = {
        {"error", "not_found"},
        {"message", "No fake route for " + verb.toStdString() + " " + path.toStdString()}};
    QCOMPARE(reply.json(), expected);
    QCOMPARE(service.lastRequest().path, path);
}

void TestFakeService::routesMatchExactlyThenByLongestPrefix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("exact") << u"/api/items"_s << 200 << "exact"_ba;
    QTest::newRow("short prefix") << u"/api/other"_s << 200 << "api"_ba;
    QTest::newRow("long prefix") << u"/api/items/7"_s << 200 << "items"_ba;
    QTest::newRow("prefix itself") << u"/api/items/"_s << 200 << "items"_ba;
    QTest::newRow("outside") << u"/apix"_s << 404 << QByteArray();
}

void TestFakeService::routesMatchExactlyThenByLongestPrefix()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FakeService service;
    service.route("GET", "/api/*", FakeResponse::text(u"api"_s));
    service.route("GET", "/api/items/*", FakeResponse::text(u"items"_s));
    service.route("GET", "/api/items", FakeResponse::text(u"exact"_s));

    const Exchange reply = get(m_manager, service.url(path));

    QVERIFY(reply.finished);
    QCOMPARE(reply.status.toInt(), status);
    if (!body.isEmpty())
        QCOMPARE(reply.body(), body);
}

void TestFakeService::laterRouteReplacesEarlier()
{
    FakeService service;
    service.route("GET", "/api/me", FakeResponse::text(u"first"_s));
    service.route("get", "/api/me", FakeResponse::text(u"second"_s, 202));

    const Exchange reply = get(m_manager, service.url("/api/me"));
    QCOMPARE(reply.status.toInt(), 202);
    QCOMPARE(reply.body(), "second"_ba);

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
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toInt(), 10);
    QCOMPARE(reply->rawHeader("Content-Type"), "image/png"_ba);
    QCOMPARE(service.lastRequest().method, u"HEAD"_s);
}

void TestFakeService::rangeRequestGetsCannedBodyWhole()
{
    FakeService service;
    service.route("GET", "/api/file", FakeResponse::bytes("0123456789"_ba));
    QNetworkRequest request(service.url("/api/file"));
    request.setRawHeader("Range", "bytes=4-");

    const Exchange reply = exchange(m_manager, request);

    QCOMPARE(reply.status.toInt(), 200);
    QCOMPARE(reply.body(), "0123456789"_ba);
    QCOMPARE(service.lastRequest().header("range"), "bytes=4-"_ba);
}

void TestFakeService::sequenceAnswersInTurnThenRepeatsLast()
{
    FakeService service;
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
    std::atomic<bool> onTestThread = true;
    QThread *testThread = QThread::currentThread();
    service.route("GET", "/api/echo", [&](const RecordedRequest &request) {
        onTestThread = QThread::currentThread() == testThread;
        return FakeResponse::json({{"q", request.queryValue(u"q").toStdString()},
                                   {"auth", request.header("authorization").toStdString()}});
    });
    service.route("GET", "/api/throws", [](const RecordedRequest &) -> FakeResponse {
        throw std::runtime_error("handler broke");
    });

    QNetworkRequest request(service.url("/api/echo?q=hello"));
    request.setRawHeader("Authorization", "Bearer t");
    QCOMPARE(exchange(m_manager, request).json(), Json({{"q", "hello"}, {"auth", "Bearer t"}}));
    QVERIFY(!onTestThread);

    const Exchange failed = get(m_manager, service.url("/api/throws"));
    QCOMPARE(failed.status.toInt(), 500);
    QCOMPARE(failed.json()["error"]["message"], Json("handler broke"));
}

void TestFakeService::errorStatus_data()
{
    QTest::addColumn<int>("status");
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

    const Exchange reply = get(m_manager, service.url("/api/fails"));

    QVERIFY(reply.finished);
    QCOMPARE(reply.status.toInt(), status);
    QCOMPARE(reply.error, error);
    QCOMPARE(reply.json(), Json({{"error", {{"code", "quota"}, {"message", "额度已用完"}}}}));
}

void TestFakeService::eventStreamArrivesChunkByChunk()
{
    FakeService service;
    const QList<QByteArray> chunks = {FakeResponse::sseEvent("start", R"({"n":1})", "1"),
                                      FakeResponse::sseEvent("delta", "two\nlines"),
                                      FakeResponse::sseEvent("done", "[DONE]", "3")};
    service.route("POST", "/api/chat/stream", FakeResponse::eventStream(chunks, 80));

    const Exchange reply = exchange(
        m_manager, QNetworkRequest(service.url("/api/chat/stream")), "POST", R"({"prompt":"hi"})");

    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::NoError);
    QCOMPARE(reply.contentType, "text/event-stream"_ba);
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
    QTest::newRow("data only") << QByteArray() << "x"_ba << QByteArray() << "data: x\n\n"_ba;
    QTest::newRow("multi-line") << "m"_ba
                                << "a\nb\r\nc"_ba << QByteArray()
                                << "event: m\ndata: a\ndata: b\ndata: c\n\n"_ba;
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
    timer.start();
    std::unique_ptr<QNetworkReply> reply(m_manager.get(QNetworkRequest(service.url("/api/slow"))));
    // The request is recorded on arrival, while its answer still waits.
    QVERIFY(service.waitForRequests(1, kTimeoutMs));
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

    const Exchange reply = get(m_manager, service.url("/api/gone"));

    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::RemoteHostClosedError);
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

    const Exchange reply = get(m_manager, service.url("/api/stream"));

    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(reply.status.toInt(), 200);
    QCOMPARE(reply.body(), chunks.join());
    QCOMPARE(service.requestCount(), 1);
}

void TestFakeService::stopsPromptlyWhileAnswering_data()
{
    QTest::addColumn<FakeResponse>("response");

    QTest::newRow("delayed") << FakeResponse::json({{"late", true}}).withDelay(60000);
    QTest::newRow("streaming") << FakeResponse::eventStream({"data: 1\n\n"_ba, "data: 2\n\n"_ba},
                                                            60000);
    QTest::newRow("idle keep-alive") << FakeResponse::text(u"quick"_s);
}

void TestFakeService::stopsPromptlyWhileAnswering()
{
    QFETCH(FakeResponse, response);
    auto service = std::make_unique<FakeService>();
    service->route("GET", "/api/wait", response);
    std::unique_ptr<QNetworkReply> reply(m_manager.get(QNetworkRequest(service->url("/api/wait"))));
    QVERIFY(service->waitForRequests(1, kTimeoutMs));
    QTest::qWait(50);

    QElapsedTimer timer;
    timer.start();
    service.reset();
    QCOMPARE_LT(timer.elapsed(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kTimeoutMs);
}

void TestFakeService::clientHangingUpMidStreamIsHarmless()
{
    FakeService service;
    service.route(
        "GET", "/api/stream", FakeResponse::eventStream(QList<QByteArray>(50, "data: x\n\n"), 10));
    service.route("GET", "/api/after", FakeResponse::text(u"alive"_s));
    std::unique_ptr<QNetworkReply> reply(
        m_manager.get(QNetworkRequest(service.url("/api/stream"))));
    QSignalSpy readyRead(reply.get(), &QNetworkReply::readyRead);
    QVERIFY(readyRead.wait(kTimeoutMs));
    reply->abort();
    // The server's next writes hit a closed socket.
    QTest::qWait(100);

    QCOMPARE(get(m_manager, service.url("/api/after")).body(), "alive"_ba);
}

void TestFakeService::fixedPortInUseThrows()
{
    FakeService taken;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FakeService(taken.port()));
    FakeService again(0);
    QVERIFY(again.port() != 0);
    QVERIFY(again.port() != taken.port());
}

void TestFakeService::fixturesLoadAndServe()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(u"10_base.json"_s), R"([
        {"method": "GET", "path": "/api/me", "body": {"name": "old"}},
        {"method": "get", "path": "/api/notes", "status": 202, "bodyText": "note",
         "headers": {"X-Demo": "1", "Content-Type": "text/markdown"}},
        {"method": "POST", "path": "/api/chat/*", "chunkDelayMs": 10, "events": [
            {"event": "delta", "data": "hi", "id": "1"},
            {"event": "done", "data": {"finished": true}}
        ]},
        {"method": "DELETE", "path": "/api/notes/1", "status": 204, "delayMs": 1}
    ])");
    writeFile(dir.filePath(u"20_override.json"_s),
              R"([{"method": "GET", "path": "/api/me", "body": {"name": "demo"}}])");
    writeFile(dir.filePath(u"readme.txt"_s), "not a fixture");

    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(dir.path()), qPrintable(fixtures.error()));
    QCOMPARE(fixtures.files(), QStringList({u"10_base.json"_s, u"20_override.json"_s}));
    QCOMPARE(fixtures.routes().size(), 5);

    FakeService service;
    fixtures.applyTo(service);
    QCOMPARE(get(m_manager, service.url("/api/me")).json(), Json({{"name", "demo"}}));

    std::unique_ptr<QNetworkReply> notes(m_manager.get(QNetworkRequest(service.url("/api/notes"))));
    QTRY_VERIFY_WITH_TIMEOUT(notes->isFinished(), kTimeoutMs);
    QCOMPARE(notes->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 202);
    QCOMPARE(notes->rawHeader("X-Demo"), "1"_ba);
    QCOMPARE(notes->rawHeader("Content-Type"), "text/markdown"_ba);
    QCOMPARE(notes->readAll(), "note"_ba);

    const Exchange stream =
        exchange(m_manager, QNetworkRequest(service.url("/api/chat/c1")), "POST");
    QCOMPARE(stream.contentType, "text/event-stream"_ba);
    QCOMPARE(stream.body(),
             "id: 1\nevent: delta\ndata: hi\n\nevent: done\ndata: {\"finished\":true}\n\n"_ba);

    const Exchange deleted =
        exchange(m_manager, QNetworkRequest(service.url("/api/notes/1")), "DELETE");
    QCOMPARE(deleted.status.toInt(), 204);
    QVERIFY(deleted.body().isEmpty());
}

void TestFakeService::malformedFixtureIsReported_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    const QByteArray ok = R"({"method": "GET", "path": "/ok", "body": 1})";
    QTest::newRow("not JSON") << "[{"_ba << u"bad.json: not valid JSON"_s;
    QTest::newRow("not an array") << "{}"_ba << u"bad.json: must hold a JSON array"_s;
    QTest::newRow("entry not object") << "[" + ok + ", 3]" << u"bad.json: entry 2: must be"_s;
    QTest::newRow("missing method")
        << R"([{"path": "/x"}])"_ba << u"bad.json: entry 1: \"method\" must be"_s;
    QTest::newRow("unknown method") << R"([{"method": "FETCH", "path": "/x"}])"_ba
                                    << u"entry 1 (FETCH /x): \"method\" must be one of"_s;
    QTest::newRow("relative path") << "[" + ok + R"(, {"method": "GET", "path": "x"}])"
                                   << u"entry 2 (GET x): \"path\" must start with"_s;
    QTest::newRow("status as text") << R"([{"method": "GET", "path": "/x", "status": "200"}])"_ba
                                    << u"entry 1 (GET /x): \"status\" must be an integer"_s;
    QTest::newRow("status out of range") << R"([{"method": "GET", "path": "/x", "status": 99}])"_ba
                                         << u"\"status\" must be an integer from 100 to 599"_s;
    QTest::newRow("two bodies")
        << R"([{"method": "GET", "path": "/x", "body": 1, "bodyText": "1"}])"_ba
        << u"give at most one of"_s;
    QTest::newRow("chunk delay alone")
        << R"([{"method": "GET", "path": "/x", "chunkDelayMs": 5}])"_ba
        << u"\"chunkDelayMs\" needs \"events\""_s;
    QTest::newRow("typo") << R"([{"method": "GET", "path": "/x", "staus": 200}])"_ba
                          << u"unknown key \"staus\""_s;
    QTest::newRow("event not object")
        << R"([{"method": "GET", "path": "/x", "events": ["data: 1"]}])"_ba
        << u"every item of \"events\" must be an object"_s;
    QTest::newRow("header not string")
        << R"([{"method": "GET", "path": "/x", "headers": {"X-N": 1}}])"_ba
        << u"header \"X-N\" must be a string"_s;
    QTest::newRow("negative delay") << R"([{"method": "GET", "path": "/x", "delayMs": -1}])"_ba
                                    << u"\"delayMs\" must be an integer from 0"_s;
}

void TestFakeService::malformedFixtureIsReported()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(u"a_good.json"_s), R"([{"method": "GET", "path": "/a"}])");
    writeFile(dir.filePath(u"bad.json"_s), content);

    DevServiceFixtures fixtures;
    QVERIFY(!fixtures.load(dir.path()));
    QVERIFY2(fixtures.error().contains(expected), qPrintable(fixtures.error()));
    QVERIFY2(fixtures.error().contains(dir.filePath(u"bad.json"_s)), qPrintable(fixtures.error()));
    QVERIFY(fixtures.routes().isEmpty());
}

void TestFakeService::shippedFixturesAreValid()
{
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(QStringLiteral(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    QVERIFY(fixtures.files().contains(u"health.json"_s));

    FakeService service;
    fixtures.applyTo(service);
    QCOMPARE(get(m_manager, service.url("/api/health")).json(),
             Json({{"status", "ok"}, {"service", "kestrin-dev-service"}}));
}

void TestFakeService::devServiceProcessServesFixtures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(u"health.json"_s), R"([
        {"method": "GET", "path": "/api/health", "body": {"status": "ok"}},
        {"method": "GET", "path": "/api/stream", "chunkDelayMs": 10,
         "events": [{"data": "1"}, {"data": "2"}, {"data": "3"}, {"data": "4"}, {"data": "5"}]}
    ])");
    QProcess process;
    process.start(QStringLiteral(KESTRIN_DEV_SERVICE_BINARY),
                  {u"--port"_s, u"0"_s, u"--fixtures"_s, dir.path()});
    QVERIFY(process.waitForStarted(kTimeoutMs));

    const QRegularExpression listening(
        u"kestrin-dev-service listening on (http://127\\.0\\.0\\.1:\\d+)\n"_s);
    QByteArray output;
    QRegularExpressionMatch match;
    QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput(),
                              match = listening.match(QString::fromUtf8(output)),
                              match.hasMatch()),
                             kTimeoutMs);
    const QUrl base(match.captured(1));

    QNetworkRequest request(base.resolved(QUrl(u"/api/health?token=q"_s)));
    request.setRawHeader("Authorization", "Bearer do-not-print");
    QCOMPARE(exchange(m_manager, request).json(), Json({{"status", "ok"}}));
    QCOMPARE(get(m_manager, base.resolved(QUrl(u"/api/none"_s))).status.toInt(), 404);

    // A client hanging up mid-stream leaves the service serving.
    std::unique_ptr<QNetworkReply> stream(
        m_manager.get(QNetworkRequest(base.resolved(QUrl(u"/api/stream"_s)))));
    QSignalSpy readyRead(stream.get(), &QNetworkReply::readyRead);
    QVERIFY(readyRead.wait(kTimeoutMs));
    stream->abort();
    QTest::qWait(100);
    QCOMPARE(process.state(), QProcess::Running);
    QCOMPARE(exchange(m_manager, request).status.toInt(), 200);

    QTRY_VERIFY_WITH_TIMEOUT(
        (output += process.readAllStandardOutput(), output.count("GET /api/health -> 200\n") == 2),
        kTimeoutMs);
    QVERIFY(output.contains("GET /api/none -> 404\n"));
    QVERIFY(output.contains("GET /api/stream -> 200\n"));
    QVERIFY(!output.contains("do-not-print"));
    QVERIFY(!output.contains("token"));

    process.terminate();
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, kTimeoutMs);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TestFakeService::devServiceProcessRejectsTakenPort()
{
    FakeService taken;
    QProcess process;
    process.start(QStringLiteral(KESTRIN_DEV_SERVICE_BINARY),
                  {u"--port"_s, QString::number(taken.port())});
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, kTimeoutMs);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QByteArray error = process.readAllStandardError();
    QVERIFY2(error.contains("port is in use"), error.constData());
}

QTEST_GUILESS_MAIN(TestFakeService)

#include "tst_fake_service.moc"
