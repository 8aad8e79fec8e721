/*
 * Tests the loader of JSON fixture files and the answers it makes a fake service give. A typical
 * test writes fixture files to a temporary folder, loads them, applies them to a FakeService and
 * checks the HTTP replies; two tests start the built service program as a separate process
 * instead. Load failures are checked by the text of the error. A slot whose name ends in _data
 * fills the rows for the slot of the same name without it, which runs once for each row. Servers
 * and loaded fixtures belong to a single test, while the tests that make requests share one
 * network manager.
 */
#include "client_exchange.h"
#include "dev_service_fixtures.h"
#include "fake_service.h"
#include "test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kTimeoutMs = ClientExchange::kTimeoutMs;

// An unreadable file gives an empty array, so a caller has to check the content to notice a wrong
// path.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The fixture files of the development service, and the service started on its own.
class TestDevServiceFixtures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixturesLoadAndServe();
    void malformedFixtureIsReported_data();
    void malformedFixtureIsReported();
    void folderOfNoAreaIsReported();
    void areaFoldersAreServed();
    void routesMatchOnQueryAndBody_data();
    void routesMatchOnQueryAndBody();
    void sequenceAnswersInTurnThenRepeatsLast();
    void eventStreamsFromFiles_data();
    void eventStreamsFromFiles();
    void bodyFileAnswersByteRanges_data();
    void bodyFileAnswersByteRanges();
    void shippedFixturesAreValid();
    void devServiceProcessServesFixtures();
    void devServiceProcessRejectsTakenPort();

private:
    QNetworkAccessManager m_manager;
};

void TestDevServiceFixtures::fixturesLoadAndServe()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Four entries cover a JSON body, a text body with its own headers and status, an event stream
    // behind a wildcard path, and an answer with no body. The lower-case "get" must be accepted as
    // a method too.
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
    // The name sorts after 10_base.json, and the later file's route for the same method and path
    // is the one served.
    writeFile(dir.filePath(u"20_override.json"_s),
              R"([{"method": "GET", "path": "/api/me", "body": {"name": "demo"}}])");
    // A file without the .json ending must be passed over: it may neither show up in files() nor
    // fail the load.
    writeFile(dir.filePath(u"readme.txt"_s), "not a fixture");

    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(dir.path()), qPrintable(fixtures.error()));
    QCOMPARE(fixtures.files(), QStringList({u"10_base.json"_s, u"20_override.json"_s}));
    // Four routes from the first file and one from the second: the overridden route stays in the
    // list and loses only when a request is matched.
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

    const ClientExchange stream =
        exchange(m_manager, QNetworkRequest(service.url("/api/chat/c1")), "POST");
    QCOMPARE(stream.contentType, "text/event-stream"_ba);
    // Fields come out as id, event, data whatever their order in the fixture, and data that is not
    // a string is written as compact JSON. A blank line ends each event.
    QCOMPARE(stream.body(),
             "id: 1\nevent: delta\ndata: hi\n\nevent: done\ndata: {\"finished\":true}\n\n"_ba);

    const ClientExchange deleted =
        exchange(m_manager, QNetworkRequest(service.url("/api/notes/1")), "DELETE");
    QCOMPARE(deleted.status.toInt(), 204);
    QVERIFY(deleted.body().isEmpty());
}

void TestDevServiceFixtures::malformedFixtureIsReported_data()
{
    // Each row pairs the content of bad.json with a piece of the expected error. Entries and
    // sequence items are numbered from 1, and once method and path have been read the message
    // names them too, as in "entry 1 (GET /x)".
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    // A valid entry to put first, so that the faulty one after it must be reported as entry 2.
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
    QTest::newRow("empty sequence") << R"([{"method": "GET", "path": "/x", "sequence": []}])"_ba
                                    << u"\"sequence\" must be a non-empty array"_s;
    // The empty object in the sequence is a valid item, so the misplaced status is the only fault.
    QTest::newRow("answer beside a sequence")
        << R"([{"method": "GET", "path": "/x", "status": 500, "sequence": [{}]}])"_ba
        << u"\"status\" belongs inside the items of \"sequence\""_s;
    QTest::newRow("sequence item not object")
        << R"([{"method": "GET", "path": "/x", "sequence": [{}, 2]}])"_ba
        << u"sequence item 2: must be an object"_s;
    QTest::newRow("typo in a sequence item")
        << R"([{"method": "GET", "path": "/x", "sequence": [{"staus": 1}]}])"_ba
        << u"sequence item 1: unknown key \"staus\""_s;
    QTest::newRow("match not object") << R"([{"method": "GET", "path": "/x", "match": []}])"_ba
                                      << u"\"match\" must be an object"_s;
    QTest::newRow("query value not string")
        << R"([{"method": "GET", "path": "/x", "match": {"query": {"n": 1}}}])"_ba
        << u"query item \"n\" must be a string"_s;
    QTest::newRow("body keys not strings")
        << R"([{"method": "GET", "path": "/x", "match": {"bodyKeys": [1]}}])"_ba
        << u"\"match.bodyKeys\" must be an array of strings"_s;
    QTest::newRow("typo in match")
        << R"([{"method": "GET", "path": "/x", "match": {"querry": {}}}])"_ba
        << u"unknown key \"querry\""_s;
    // Files named by an entry are read while loading, so a missing one fails load() and not a
    // later request.
    QTest::newRow("missing body file")
        << R"([{"method": "GET", "path": "/x", "bodyFile": "files/none.png"}])"_ba
        << u"\"bodyFile\": cannot read"_s;
    QTest::newRow("missing stream file")
        << R"([{"method": "GET", "path": "/x", "streamFile": "none.sse"}])"_ba
        << u"\"streamFile\": cannot read"_s;
    QTest::newRow("chunks not strings")
        << R"([{"method": "GET", "path": "/x", "chunks": [{"data": 1}]}])"_ba
        << u"\"chunks\" must be an array of strings"_s;
}

void TestDevServiceFixtures::malformedFixtureIsReported()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // This file is valid and sorts before bad.json. The check for an empty route list below shows
    // that a failed load keeps nothing, not even the routes of a good file.
    writeFile(dir.filePath(u"a_good.json"_s), R"([{"method": "GET", "path": "/a"}])");
    writeFile(dir.filePath(u"bad.json"_s), content);

    DevServiceFixtures fixtures;
    QVERIFY(!fixtures.load(dir.path()));
    QVERIFY2(fixtures.error().contains(expected), qPrintable(fixtures.error()));
    QVERIFY2(fixtures.error().contains(dir.filePath(u"bad.json"_s)), qPrintable(fixtures.error()));
    QVERIFY(fixtures.routes().isEmpty());
}

void TestDevServiceFixtures::shippedFixturesAreValid()
{
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    // Also guards the loop below, which would pass without checking anything if the list were
    // empty.
    QVERIFY(fixtures.files().contains(u"version/health.json"_s));
    // Every file is in an area's folder.
    for (const QString &file : fixtures.files())
        QVERIFY2(file.contains(u'/'), qPrintable(file));

    FakeService service;
    fixtures.applyTo(service);
    QCOMPARE(get(m_manager, service.url("/api/health")).json(),
             Json({{"status", "ok"}, {"service", "kestrin-dev-service"}}));
}

void TestDevServiceFixtures::devServiceProcessServesFixtures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(u"health.json"_s), R"([
        {"method": "GET", "path": "/api/health", "body": {"status": "ok"}},
        {"method": "GET", "path": "/api/stream", "chunkDelayMs": 10,
         "events": [{"data": "1"}, {"data": "2"}, {"data": "3"}, {"data": "4"}, {"data": "5"}]}
    ])");
    QProcess process;
    // Port 0 lets the system pick a free port, so the test cannot collide with another server; the
    // address is then read from what the program prints.
    process.start(TestPaths::build(KESTRIN_DEV_SERVICE_BINARY),
                  {u"--port"_s, u"0"_s, u"--fixtures"_s, dir.path()});
    QVERIFY(process.waitForStarted(kTimeoutMs));

    // The closing newline is part of the pattern because output may arrive in pieces: without it,
    // a read ending in ":54" of ":54321" would match with the wrong port.
    const QRegularExpression listening(
        u"kestrin-dev-service listening on (http://127\\.0\\.0\\.1:\\d+)\n"_s);
    QByteArray output;
    QRegularExpressionMatch match;
    // The macro evaluates the expression again at each poll, so the output read so far is gathered
    // in one buffer and matched as a whole.
    QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput(),
                              match = listening.match(QString::fromUtf8(output)),
                              match.hasMatch()),
                             kTimeoutMs);
    const QUrl base(match.captured(1));

    // The query and the token are here to be looked for in the program's log at the end: neither
    // may appear there.
    QNetworkRequest request(base.resolved(QUrl(u"/api/health?token=q"_s)));
    request.setRawHeader("Authorization", "Bearer do-not-print");
    QCOMPARE(exchange(m_manager, request).json(), Json({{"status", "ok"}}));
    QCOMPARE(get(m_manager, base.resolved(QUrl(u"/api/none"_s))).status.toInt(), 404);

    // A client hanging up mid-stream leaves the service serving.
    std::unique_ptr<QNetworkReply> stream(
        m_manager.get(QNetworkRequest(base.resolved(QUrl(u"/api/stream"_s)))));
    // Waiting for the first data makes sure the answer has begun before abort() closes the
    // connection.
    QSignalSpy readyRead(stream.get(), &QNetworkReply::readyRead);
    QVERIFY(readyRead.wait(kTimeoutMs));
    stream->abort();
    // Five events 10 ms apart take about 40 ms, so 100 ms leaves time for the writes to the closed
    // connection to happen before the process is checked.
    QTest::qWait(100);
    QCOMPARE(process.state(), QProcess::Running);
    QCOMPARE(exchange(m_manager, request).status.toInt(), 200);

    // The log line can arrive after the reply, hence the polling. The two hits are the request
    // before the stream and the one after it.
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += process.readAllStandardOutput(), output.count("GET /api/health -> 200\n") == 2),
        kTimeoutMs);
    QVERIFY(output.contains("GET /api/none -> 404\n"));
    QVERIFY(output.contains("GET /api/stream -> 200\n"));
    QVERIFY(!output.contains("do-not-print"));
    QVERIFY(!output.contains("token"));

    // terminate() sends SIGTERM on Unix. A process that did not handle it would end as CrashExit,
    // so NormalExit with code 0 shows an orderly stop.
    process.terminate();
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, kTimeoutMs);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TestDevServiceFixtures::devServiceProcessRejectsTakenPort()
{
    // Holds its port until the end of the test, so the program started below finds it in use.
    FakeService taken;
    QProcess process;
    process.start(TestPaths::build(KESTRIN_DEV_SERVICE_BINARY),
                  {u"--port"_s, QString::number(taken.port())});
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, kTimeoutMs);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QByteArray error = process.readAllStandardError();
    QVERIFY2(error.contains("port is in use"), error.constData());
}

void TestDevServiceFixtures::folderOfNoAreaIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file inside is valid, so the folder's unknown name is the only reason for the load to
    // fail.
    QVERIFY(QDir(dir.path()).mkpath(u"chatt"_s));
    writeFile(dir.filePath(u"chatt/rooms.json"_s), R"([{"method": "GET", "path": "/a"}])");

    DevServiceFixtures fixtures;
    QVERIFY(!fixtures.load(dir.path()));
    QVERIFY2(fixtures.error().startsWith(dir.filePath(u"chatt"_s)), qPrintable(fixtures.error()));
    QVERIFY2(fixtures.error().contains(u"no development service area is registered"_s),
             qPrintable(fixtures.error()));
}

void TestDevServiceFixtures::areaFoldersAreServed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(u"chat/rooms"_s));
    QVERIFY(QDir(dir.path()).mkpath(u"legal"_s));
    writeFile(dir.filePath(u"chat/rooms/list.json"_s), R"([
        {"method": "GET", "path": "/api/chat/rooms", "body": {"rooms": "area"}},
        {"method": "GET", "path": "/api/chat/workspace", "body": {"groups": []}}
    ])");
    writeFile(dir.filePath(u"legal/consent.json"_s), R"([
        {"method": "GET", "path": "/api/legal/consent", "body": {"compliant": false}}
    ])");
    // Repeats a route of the chat area with another body, to show which of the two is served.
    writeFile(dir.filePath(u"override.json"_s),
              R"([{"method": "GET", "path": "/api/chat/rooms", "body": {"rooms": "top"}}])");

    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(dir.path()), qPrintable(fixtures.error()));
    // Files at the top are listed first, then the area folders by name, although override.json
    // would sort last by name alone.
    QCOMPARE(fixtures.files(),
             QStringList({u"override.json"_s, u"chat/rooms/list.json"_s, u"legal/consent.json"_s}));
    // An area is looked up by its folder's name; the empty name stands for the files at the top.
    QCOMPARE(fixtures.area(u"chat").routes().size(), 2);
    QCOMPARE(fixtures.area(u"chat").files(), QStringList({u"chat/rooms/list.json"_s}));
    QCOMPARE(fixtures.area(u"").routes().size(), 1);
    QCOMPARE(fixtures.routes().constLast().area, u"legal"_s);

    // Named from the working folder, the same folder loads the same files.
    DevServiceFixtures relative;
    // Loading by a relative name needs another working folder for a moment. The result is kept and
    // checked only after the old folder is restored, since a failing QVERIFY returns at once and
    // would leave later tests in the wrong folder.
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFileInfo(dir.path()).absolutePath()));
    const bool relativeLoaded = relative.load(QFileInfo(dir.path()).fileName());
    QVERIFY(QDir::setCurrent(workingFolder));
    QVERIFY2(relativeLoaded, qPrintable(relative.error()));
    QCOMPARE(relative.files(), fixtures.files());

    FakeService service;
    fixtures.applyTo(service);
    // The files at the top are served over the areas' routes.
    QCOMPARE(get(m_manager, service.url("/api/chat/rooms")).json(), Json({{"rooms", "top"}}));
    QCOMPARE(get(m_manager, service.url("/api/chat/workspace")).json(),
             Json({{"groups", Json::array()}}));

    // The legal area keeps who accepted, by the user the bearer token names.
    const QByteArray claims =
        QByteArray(R"({"sub":"u9"})")
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QNetworkRequest consent(service.url("/api/legal/consent"));
    // Only the middle part of the token holds data, {"sub":"u9"} in unpadded base64url; the outer
    // two are plain filler words.
    consent.setRawHeader("Authorization", "Bearer head." + claims + ".signature");
    consent.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    // The steps depend on their order: the fixture's answer first, then a refused POST, an
    // accepted one, and a GET that now says true for u9. The last request carries no token and
    // still gets the fixture's false, so acceptance is kept for each user and not for the whole
    // service.
    QCOMPARE(exchange(m_manager, consent).json(), Json({{"compliant", false}}));
    QCOMPARE(exchange(m_manager, consent, "POST", R"({"accepted":false})").status.toInt(), 400);
    QCOMPARE(exchange(m_manager, consent, "POST", R"({"accepted":true})").status.toInt(), 200);
    QCOMPARE(exchange(m_manager, consent).json()["compliant"], Json(true));
    QCOMPARE(get(m_manager, service.url("/api/legal/consent")).json(),
             Json({{"compliant", false}}));
}

void TestDevServiceFixtures::routesMatchOnQueryAndBody_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");

    const QByteArray get = "GET";
    const QByteArray post = "POST";
    const QString list = u"/api/media/generations"_s;
    QTest::newRow("no query") << get << list << QByteArray() << 200 << R"({"items":"all"})"_ba;
    QTest::newRow("query value") << get << list + u"?status=done"_s << QByteArray() << 200
                                 << R"({"items":"done"})"_ba;
    // No route asks for status=failed, so the one without a match answers.
    QTest::newRow("other query value")
        << get << list + u"?status=failed"_s << QByteArray() << 200 << R"({"items":"all"})"_ba;
    QTest::newRow("body key") << post << list << R"({"prompt":"a kestrel"})"_ba << 201
                              << R"({"id":"gen-1"})"_ba;
    // This body fits both routes that ask for a prompt; the one that also wants kind=video has to
    // win.
    QTest::newRow("body key and value")
        << post << list << R"({"kind":"video","prompt":"a kestrel"})"_ba << 201
        << R"({"id":"vid-1"})"_ba;
    // The kind alone fits neither route that needs a prompt, so the plain POST route answers 400.
    QTest::newRow("value without the key")
        << post << list << R"({"kind":"video"})"_ba << 400 << R"({"error":"prompt required"})"_ba;
    QTest::newRow("no body") << post << list << QByteArray() << 400
                             << R"({"error":"prompt required"})"_ba;
}

void TestDevServiceFixtures::routesMatchOnQueryAndBody()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, pathAndQuery);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The plain route stands first for GET and last for POST, so neither "first fit wins" nor
    // "last fit wins" would pass all rows: a route with a match has to be preferred over one
    // without.
    writeFile(dir.filePath(u"generations.json"_s), R"([
        {"method": "GET", "path": "/api/media/generations", "body": {"items": "all"}},
        {"method": "GET", "path": "/api/media/generations",
         "match": {"query": {"status": "done"}}, "body": {"items": "done"}},
        {"method": "POST", "path": "/api/media/generations",
         "match": {"bodyKeys": ["prompt"]}, "status": 201, "body": {"id": "gen-1"}},
        {"method": "POST", "path": "/api/media/generations",
         "match": {"body": {"kind": "video"}, "bodyKeys": ["prompt"]},
         "status": 201, "body": {"id": "vid-1"}},
        {"method": "POST", "path": "/api/media/generations", "status": 400,
         "body": {"error": "prompt required"}}
    ])");
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(dir.path()), qPrintable(fixtures.error()));
    FakeService service;
    fixtures.applyTo(service);

    QNetworkRequest request(service.url(pathAndQuery));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    const ClientExchange reply = exchange(m_manager, request, verb, body);

    QCOMPARE(reply.status.toInt(), status);
    QCOMPARE(reply.json(), Json::parse(answer.toStdString()));
}

void TestDevServiceFixtures::sequenceAnswersInTurnThenRepeatsLast()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(u"jobs.json"_s), R"([
        {"method": "GET", "path": "/api/media/generations/gen-1", "sequence": [
            {"body": {"status": "queued"}},
            {"body": {"status": "running", "progress": 40}, "delayMs": 1},
            {"body": {"status": "done"}}
        ]},
        {"method": "POST", "path": "/api/media/uploads", "sequence": [
            {"status": 500, "body": {"error": "busy"}},
            {"status": 201, "body": {"id": "up-1"}}
        ]}
    ])");
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(dir.path()), qPrintable(fixtures.error()));
    QCOMPARE(fixtures.routes().constFirst().responses.size(), 3);
    FakeService service;
    fixtures.applyTo(service);

    const QUrl job = service.url("/api/media/generations/gen-1");
    QStringList polls;
    // Five polls for three answers: the first three use them up and the last two get "done" again.
    // An answer without a status would add an empty string and fail the comparison.
    for (int poll = 0; poll < 5; ++poll)
        polls.append(QString::fromStdString(get(m_manager, job).json().value("status", "")));
    QCOMPARE(polls, QStringList({u"queued"_s, u"running"_s, u"done"_s, u"done"_s, u"done"_s}));

    const QNetworkRequest upload(service.url("/api/media/uploads"));
    // This route keeps its own place in its sequence: the five polls above have not moved it.
    QCOMPARE(exchange(m_manager, upload, "POST").status.toInt(), 500);
    QCOMPARE(exchange(m_manager, upload, "POST").status.toInt(), 201);
    const ClientExchange again = exchange(m_manager, upload, "POST");
    QCOMPARE(again.status.toInt(), 201);
    QCOMPARE(again.json(), Json({{"id", "up-1"}}));
}

void TestDevServiceFixtures::eventStreamsFromFiles_data()
{
    // The answer column holds just the streaming part of an entry; the test adds the method, path
    // and chunk delay to it.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("events")
        << R"({"events": [{"event": "delta", "data": "a"}, {"event": "delta", "data": {"t": "b"}},
                          {"event": "done", "data": "[DONE]", "id": "3"}]})"_ba
        << "event: delta\ndata: a\n\nevent: delta\ndata: {\"t\":\"b\"}\n\n"
           "id: 3\nevent: done\ndata: [DONE]\n\n"_ba;
    // The first event is cut in two, so chunks must be sent as given, with no framing added.
    QTest::newRow("raw chunks") << R"({"chunks": ["data: par", "tial\n\n", "data: 2\n\n"]})"_ba
                                << "data: partial\n\ndata: 2\n\n"_ba;
    // The file is split at blank lines into three chunks. The keep-alive comment counts as one of
    // them, and the CRLF line ends of the last event come out as LF.
    QTest::newRow("stream file") << R"({"streamFile": "streams/run.sse"})"_ba
                                 << "id: 1\nevent: delta\ndata: one\n\n: keep-alive\n\n"
                                    "id: 2\ndata: two\n\n"_ba;
}

void TestDevServiceFixtures::eventStreamsFromFiles()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(u"streams"_s));
    writeFile(dir.filePath(u"streams/run.sse"_s),
              "id: 1\nevent: delta\ndata: one\n\n: keep-alive\n\nid: 2\r\ndata: two\r\n\r\n");
    // Three chunks, 80 ms apart.
    const QByteArray entry = answer.first(answer.lastIndexOf('}')) + R"(, "chunkDelayMs": 80})";
    // Joins two halves of one object: the closing brace was cut off above to append the delay, and
    // mid(1) drops the opening one. {"chunks": [...]} becomes {"method": "GET", "path":
    // "/api/stream", "chunks": [...], "chunkDelayMs": 80}.
    writeFile(dir.filePath(u"stream.json"_s),
              R"([{"method": "GET", "path": "/api/stream", )" + entry.mid(1) + "]");
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(dir.path()), qPrintable(fixtures.error()));
    QCOMPARE(fixtures.routes().constFirst().responses.constFirst().chunks.size(), 3);
    FakeService service;
    fixtures.applyTo(service);

    QElapsedTimer timer;
    timer.start();
    const ClientExchange reply = get(m_manager, service.url("/api/stream"));

    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::NoError);
    QCOMPARE(reply.contentType, "text/event-stream"_ba);
    QCOMPARE(reply.body(), expected);
    // Three chunks have two gaps of 80 ms, so at least 160 ms pass; connecting can only add to
    // that.
    QCOMPARE_GE(timer.elapsed(), 160);
    // Apart in time, the chunks reach the client in separate reads (a loaded machine may
    // still merge two of them).
    QCOMPARE_GE(reply.reads.size(), 2);
}

void TestDevServiceFixtures::bodyFileAnswersByteRanges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    // The part expected, from its first byte; -1 for the rest of the file.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("length");

    QTest::newRow("full") << QByteArray() << 200 << 0 << -1;
    // Both ends of a byte range are included, so 0-7 is eight bytes.
    QTest::newRow("closed: the signature") << "bytes=0-7"_ba << 206 << 0 << 8;
    QTest::newRow("open") << "bytes=8-"_ba << 206 << 8 << -1;
    // A suffix range counts from the end: the last 12 bytes of the file.
    QTest::newRow("suffix: the end chunk") << "bytes=-12"_ba << 206 << -12 << 12;
    // A range is unsatisfiable when it starts at or past the end, so this row needs the sample to
    // be no larger than 4096 bytes.
    QTest::newRow("unsatisfiable") << "bytes=4096-"_ba << 416 << 0 << 0;
}

void TestDevServiceFixtures::bodyFileAnswersByteRanges()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(int, first);
    QFETCH(int, length);
    const QByteArray png = fileContent(
        TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES "/media/files/kestrin-sample.png"));
    // An unreadable sample gives an empty array and stops here, before it could be taken for the
    // expected body. The two checks also pin the first 8 and the last 12 bytes that the rows ask
    // for.
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QVERIFY(png.endsWith(QByteArray::fromHex("0000000049454e44ae426082")));
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    FakeService service;
    fixtures.applyTo(service);
    QNetworkRequest request(service.url("/files/samples/kestrin-sample.png"));
    if (!range.isEmpty())
        request.setRawHeader("Range", range);

    const ClientExchange reply = exchange(m_manager, request);

    QVERIFY(reply.finished);
    QCOMPARE(reply.status.toInt(), status);
    QCOMPARE(reply.header("Accept-Ranges"), "bytes"_ba);
    // For a file of 1000 bytes, a first of -12 gives start 988, and a 12-byte part then ends at
    // 999: "bytes 988-999/1000".
    const qsizetype start = first < 0 ? png.size() + first : first;
    const QByteArray part = status == 416 ? QByteArray() : png.mid(start, length);
    QCOMPARE(reply.body(), part);
    const QByteArray size = QByteArray::number(png.size());
    if (status == 200) {
        QVERIFY(reply.header("Content-Range").isNull());
        QCOMPARE(reply.contentType, "image/png"_ba);
    } else if (status == 206) {
        QCOMPARE(reply.header("Content-Range"),
                 "bytes " + QByteArray::number(start) + '-' +
                     QByteArray::number(start + part.size() - 1) + '/' + size);
        QCOMPARE(reply.contentType, "image/png"_ba);
    } else {
        // A 416 answer has no range to name, so it gives * and the full size, from which a client
        // can correct its request.
        QCOMPARE(reply.header("Content-Range"), "bytes */" + size);
    }
}

// Runs the tests under a QCoreApplication: the network and process classes need its event loop,
// but nothing here needs a display.
QTEST_GUILESS_MAIN(TestDevServiceFixtures)

#include "tst_dev_service_fixtures.moc"
