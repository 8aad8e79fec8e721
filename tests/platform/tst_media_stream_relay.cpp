/*
 * Puts a MediaStreamRelay between a fake HTTP service and a caller, which is either a raw socket
 * or the real player. Fixture wires an ApiClient to the service and a fake session; a test makes a
 * record from a media address, hands it to a relay and from then on uses the relay's own url(). A
 * request goes from the caller to the relay, through the client to the service and back, so the
 * tests check both ends: what the caller received and what the service recorded. The later tests
 * give the relay to a player or view, which then owns it.
 */
#include "core/api/fake_api_session.h"

#include "core/api/api_client.h"
#include "core/app_config.h"
#include "core/http/http_client.h"
#include "platform/media_stream_relay.h"
#include "platform/video_playback.h"
#include "platform/video_view.h"

#include "support/debug_print_capture.h"
#include "support/fake_service.h"
#include "support/test_paths.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Byte i is 'a' + i % 26, so a slice tells where it was cut: bytes 10 to 19 read "klmnopqrst" and
// the last ten, from 990 on, read "cdefghijkl". A range that is off by a few bytes therefore fails
// the body comparison and not just the length.
const QByteArray kMedia = [] {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char('a' + i % 26);
    return bytes;
}();

const QString kMediaPath = u"/api/media/v1"_s;

// Members are destroyed in reverse order, so the client goes before the transport and the session
// it was built with. Keep it declared last.
struct Fixture
{
    Fixture()
    {
        AppConfig config = envDevConfig();
        // Has to happen before the client is built, as the config is handed to its constructor.
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        service.route("GET", kMediaPath, FakeResponse::bytes(kMedia, "video/mp4").withByteRanges());
    }

    // What mediaPlayback() hands a player of the API's own media.
    ApiClient::MediaPlayback record(const QUrl &uri) const
    {
        return {std::nullopt, client->sessionHeaders(), uri};
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
};

// What a player saw of one request it wrote itself, head and body.
struct RawAnswer
{
    // While this is false the other members keep their defaults, because exchange() returns before
    // it sends anything.
    bool connected = false;
    // Whether the relay ended the connection in time.
    bool closed = false;
    // The status line and the headers, without the blank line that ends them; body holds the bytes
    // after that line exactly as received.
    QByteArray head;
    QByteArray body;

    // Takes the second word of the status line: "HTTP/1.1 206 Partial Content" gives 206. An empty
    // head gives 0, which matches no expected status.
    int status() const { return head.split(' ').value(1).toInt(); }
    // The name must be passed in lower case, since only the received line is lowered before
    // comparing. The first match wins, and a missing header gives an empty array, so a test can
    // expect "no such header" by comparing with QByteArray().
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            // Splitting at the line feed leaves the carriage return on the line; trimmed() removes
            // it together with the space after the colon.
            if (line.toLower().startsWith(name + ':'))
                return line.mid(name.size() + 1).trimmed();
        }
        return {};
    }
};

// Sends request to the port and reads until the relay closes; the event loop runs meanwhile,
// as the relay answers on this thread.
RawAnswer exchange(quint16 port, const QByteArray &request)
{
    RawAnswer answer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The wait polls the state while events are processed, and gives up after three seconds, so a
    // relay that does not accept fails the test instead of hanging it.
    answer.connected = QTest::qWaitFor(
        [&socket] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000);
    if (!answer.connected)
        return answer;
    socket.write(request);
    QByteArray all;
    // The end of the connection marks the end of the answer here, not Content-Length. That lets a
    // test compare the header with the number of bytes that really came.
    answer.closed = QTest::qWaitFor(
        [&] {
            all += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    all += socket.readAll();
    // The first blank line parts head from body, and its four bytes belong to neither. Without
    // one, indexOf() gives -1 and the body stays empty.
    const qsizetype end = all.indexOf("\r\n\r\n");
    answer.head = all.left(end);
    answer.body = end < 0 ? QByteArray() : all.mid(end + 4);
    return answer;
}

QByteArray
requestFor(const QUrl &url, const QByteArray &method = "GET", const QByteArray &extraHeaders = {})
{
    // Each extra header must bring its own line end, because the last "\r\n" here is the blank
    // line that closes the head. The Host line names the relay's port, without which the relay
    // answers 400, and only the path of the url is sent.
    return method + ' ' + url.path().toLatin1() +
           " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(url.port()) + "\r\n" +
           extraHeaders + "\r\n";
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot once for each row of
// its _data partner. Each test builds its own Fixture, so request counts start at zero.
class TestMediaStreamRelay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listensOnLoopbackOnly();
    void forwardsTheRangeWithTheSessionHeaders_data();
    void forwardsTheRangeWithTheSessionHeaders();
    void redirectToAnotherOriginCarriesNoSession();
    void refusesWithoutForwarding_data();
    void refusesWithoutForwarding();
    void failureBeforeTheAnswerIsBadGateway();
    void refreshedSessionServesTheRecord();
    void logsNothingOfTheAddressOrTheSession();
    void playerTakesOnlyALiveRelaysAddress();
    void viewPlaysOnlyARelaysAddress();
    void releasedPlayerClosesTheRelay();
    void largeClipPlaysBeforeMuchIsForwarded();
};

void TestMediaStreamRelay::initTestCase()
{
    // The player tests rely on this back end and on both clips. A failure here keeps Qt Test from
    // running the other test functions, so a wrong setup shows up once and not as a row of
    // timeouts.
    QCOMPARE(qgetenv("QT_MEDIA_BACKEND"), "ffmpeg");
    QVERIFY(QFileInfo::exists(TestPaths::build(KESTRIN_LARGE_CLIP)));
    QVERIFY(QFileInfo::exists(TestPaths::build(KESTRIN_SOUND_CLIP)));
}

void TestMediaStreamRelay::listensOnLoopbackOnly()
{
    Fixture f;
    MediaStreamRelay relay(*f.client, f.record(f.service.url(kMediaPath)));
    const QUrl url = relay.url();
    QCOMPARE(url.scheme(), u"http"_s);
    QCOMPARE(url.host(), u"127.0.0.1"_s);
    // 128 random bits, in hexadecimal.
    QCOMPARE(url.path().size(), 1 + 32);
    // The temporary relay exists at the same time as the first and serves the same record, so the
    // address belongs to the relay and not to the media.
    QVERIFY(MediaStreamRelay(*f.client, f.record(f.service.url(kMediaPath))).url() != url);

    // Tries each address of the machine's network interfaces apart from loopback. On a machine
    // that has loopback alone the loop checks nothing.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback())
            continue;
        QTcpSocket socket;
        QSignalSpy failed(&socket, &QAbstractSocket::errorOccurred);
        socket.connectToHost(address, quint16(url.port()));
        // Waits for either outcome, so an accepted connection is reported by the comparison below
        // and not as a timeout.
        QTRY_VERIFY(!failed.isEmpty() || socket.state() == QAbstractSocket::ConnectedState);
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    }
    // Creating a relay fetches nothing; the service is asked only once a request comes in.
    QCOMPARE(f.service.requestCount(), 0);
}

void TestMediaStreamRelay::forwardsTheRangeWithTheSessionHeaders_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<QByteArray>("body");
    // Both ends of an HTTP range are included, so 10-19 is ten bytes and matches mid(10, 10).
    QTest::newRow("a range") << QByteArray("bytes=10-19") << 206 << QByteArray("bytes 10-19/1000")
                             << kMedia.mid(10, 10);
    QTest::newRow("from an offset on")
        << QByteArray("bytes=990-") << 206 << QByteArray("bytes 990-999/1000") << kMedia.mid(990);
    // An empty range stands for sending no Range header at all, and an empty contentRange for
    // expecting none in the answer.
    QTest::newRow("the whole file") << QByteArray() << 200 << QByteArray() << kMedia;
    // Offset 5000 lies beyond the 1000 bytes, so the 416 has to reach the player with the real
    // size and no body.
    QTest::newRow("past the end") << QByteArray("bytes=5000-") << 416 << QByteArray("bytes */1000")
                                  << QByteArray();
}

void TestMediaStreamRelay::forwardsTheRangeWithTheSessionHeaders()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(QByteArray, body);
    Fixture f;
    MediaStreamRelay relay(*f.client, f.record(f.service.url(kMediaPath)));
    // The player's own headers stay behind, whatever they claim.
    QByteArray headers = "User-Agent: player\r\nCookie: c=1\r\nAuthorization: Bearer forged\r\n";
    if (!range.isEmpty())
        headers += "Range: " + range + "\r\n";

    const RawAnswer answer =
        exchange(quint16(relay.url().port()), requestFor(relay.url(), "GET", headers));

    QVERIFY(answer.closed);
    QCOMPARE(answer.status(), status);
    QCOMPARE(answer.header("content-range"), contentRange);
    QCOMPARE(answer.header("content-type"), status == 416 ? QByteArray() : "video/mp4");
    QCOMPARE(answer.header("accept-ranges"), QByteArray("bytes"));
    QCOMPARE(answer.header("content-length"), QByteArray::number(body.size()));
    QCOMPARE(answer.body, body);
    // One player request makes exactly one upstream request: no probe for the size or for range
    // support comes first.
    QCOMPARE(f.service.requestCount(), 1);
    const RecordedRequest forwarded = f.service.lastRequest();
    QCOMPARE(forwarded.path, kMediaPath);
    // The session's token took the place of the forged one the player sent. Together with the
    // checks below this shows that, of the headers sent, only Range is passed on.
    QCOMPARE(forwarded.header("authorization"), QByteArray("Bearer old"));
    QCOMPARE(forwarded.header("x-org-id"), QByteArray("org-current"));
    QCOMPARE(forwarded.header("range"), range.isEmpty() ? QByteArray() : range);
    QVERIFY(!forwarded.hasHeader("cookie"));
    QVERIFY(forwarded.header("user-agent") != "player");
}

void TestMediaStreamRelay::redirectToAnotherOriginCarriesNoSession()
{
    Fixture f;
    // A second service listens on its own port, and a different port is enough to make it another
    // origin.
    FakeService storage;
    storage.route("GET", "/blob/v1", FakeResponse::bytes(kMedia, "video/mp4").withByteRanges());
    f.service.route("GET",
                    "/api/media/moved",
                    FakeResponse::bytes({}, {}, 302)
                        .withHeader("Location", storage.url("/blob/v1").toString().toLatin1()));
    MediaStreamRelay relay(*f.client, f.record(f.service.url("/api/media/moved")));

    const RawAnswer answer = exchange(quint16(relay.url().port()),
                                      requestFor(relay.url(), "GET", "Range: bytes=0-9\r\n"));

    QVERIFY(answer.closed);
    // The player gets the 206 of the second service and never the 302, so the redirect is followed
    // on the relay's side.
    QCOMPARE(answer.status(), 206);
    QCOMPARE(answer.body, kMedia.left(10));
    QCOMPARE(f.service.requestCount(), 1);
    QCOMPARE(f.service.lastRequest().header("authorization"), QByteArray("Bearer old"));
    QCOMPARE(storage.requestCount(), 1);
    const RecordedRequest moved = storage.lastRequest();
    // The range has to survive the hop while the session headers must not; without it the storage
    // service would send all 1000 bytes instead of ten.
    QCOMPARE(moved.header("range"), QByteArray("bytes=0-9"));
    QVERIFY(!moved.hasHeader("authorization"));
    QVERIFY(!moved.hasHeader("x-org-id"));
    QVERIFY(!moved.hasHeader("cookie"));
}

void TestMediaStreamRelay::refusesWithoutForwarding_data()
{
    // In the host column "-" asks for no Host header and "+" for a second one; other text replaces
    // the header line as it stands.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("status");
    // Empty path and host: the relay's own.
    QTest::newRow("another path") << QByteArray("GET") << QByteArray("/other") << QByteArray()
                                  << 404;
    QTest::newRow("the path with a query")
        << QByteArray("GET") << QByteArray("?q=1") << QByteArray() << 404;
    QTest::newRow("a post") << QByteArray("POST") << QByteArray() << QByteArray() << 405;
    QTest::newRow("another host") << QByteArray("GET") << QByteArray()
                                  << QByteArray("Host: localhost:1\r\n") << 400;
    QTest::newRow("no host") << QByteArray("GET") << QByteArray() << QByteArray("-") << 400;
    QTest::newRow("two hosts") << QByteArray("GET") << QByteArray() << QByteArray("+") << 400;
}

void TestMediaStreamRelay::refusesWithoutForwarding()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, host);
    QFETCH(int, status);
    Fixture f;
    MediaStreamRelay relay(*f.client, f.record(f.service.url(kMediaPath)));
    const QUrl url = relay.url();
    const QByteArray ownHost = "Host: 127.0.0.1:" + QByteArray::number(url.port()) + "\r\n";
    QByteArray target = url.path().toLatin1();
    // A path with a leading slash replaces the relay's own, while anything else is appended to it.
    // So "?q=1" tests the right path with a query, and an empty value leaves the target correct.
    if (path.startsWith('/'))
        target = path;
    else
        target += path;
    QByteArray hosts = ownHost;
    // With "+" the second header differs by its port: a relay on port 40000 gets one Host line for
    // 40000 and one for 40001, and must not simply settle for the matching one.
    if (host == "-")
        hosts.clear();
    else if (host == "+")
        hosts += "Host: 127.0.0.1:" + QByteArray::number(url.port() + 1) + "\r\n";
    else if (!host.isEmpty())
        hosts = host;

    const RawAnswer answer =
        exchange(quint16(url.port()), method + ' ' + target + " HTTP/1.1\r\n" + hosts + "\r\n");

    QVERIFY(answer.closed);
    QCOMPARE(answer.status(), status);
    QVERIFY(answer.body.isEmpty());
    // The service has a route for this record and would have answered, so a count of zero shows
    // that the relay refused by itself.
    QCOMPARE(f.service.requestCount(), 0);
}

void TestMediaStreamRelay::failureBeforeTheAnswerIsBadGateway()
{
    Fixture f;
    f.service.route("GET", "/api/media/gone", FakeResponse::error(404, u"not_found"_s, u"gone"_s));
    MediaStreamRelay relay(*f.client, f.record(f.service.url("/api/media/gone")));

    const RawAnswer answer = exchange(quint16(relay.url().port()), requestFor(relay.url()));

    QVERIFY(answer.closed);
    // Unlike the 416 above, the service's 404 is not passed on: the player sees a 502 and nothing
    // of the error body.
    QCOMPARE(answer.status(), 502);
    QVERIFY(answer.body.isEmpty());
    QCOMPARE(f.service.requestCount(), 1);
}

void TestMediaStreamRelay::refreshedSessionServesTheRecord()
{
    Fixture f;
    // Takes over from the fixture's route for the same path, and turns the old token away until
    // the client has refreshed it.
    f.service.route("GET", kMediaPath, [](const RecordedRequest &request) {
        if (request.header("authorization") != "Bearer new")
            return FakeResponse::error(401, u"expired"_s, u"expired"_s);
        return FakeResponse::bytes(kMedia, "video/mp4");
    });
    // Taken while the token was the old one, which has expired since.
    MediaStreamRelay relay(*f.client, f.record(f.service.url(kMediaPath)));

    const RawAnswer answer = exchange(quint16(relay.url().port()), requestFor(relay.url()));

    QVERIFY(answer.closed);
    QCOMPARE(answer.status(), 200);
    QCOMPARE(answer.body, kMedia);
    // The 401 led to one refresh and a repeated request, none of which the player noticed: it got
    // a plain 200 with the whole body.
    QCOMPARE(f.session.refreshCount, 1);
}

void TestMediaStreamRelay::logsNothingOfTheAddressOrTheSession()
{
    Fixture f;
    f.service.route("GET", "/api/media/gone", FakeResponse::dropped());
    QStringList qtMessages;
    // Static, because a message handler is a plain function pointer: the lambda cannot capture a
    // local, but it can use a static one.
    static QStringList *captured = nullptr;
    captured = &qtMessages;
    // No check may stand between here and the restoring call. A failing check returns from the
    // function, which would leave the handler installed with captured pointing to a list that is
    // gone.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { captured->append(text); });
    QStringList printed;
    QString secrets[3];
    {
        DebugPrintCapture capture;
        MediaStreamRelay served(*f.client, f.record(f.service.url(kMediaPath)));
        MediaStreamRelay failing(*f.client, f.record(f.service.url("/api/media/gone")));
        // The three exchanges cover a served answer, a dropped upstream connection and a refused
        // method, as each may log something different.
        exchange(quint16(served.url().port()),
                 requestFor(served.url(), "GET", "Range: bytes=0-1\r\n"));
        exchange(quint16(failing.url().port()), requestFor(failing.url()));
        exchange(quint16(served.url().port()), requestFor(served.url(), "POST"));
        // Drops the leading slash, so the search is for the random part alone and finds it however
        // a message might quote the address.
        secrets[0] = served.url().path().mid(1);
        secrets[1] = failing.url().path().mid(1);
        QTest::qWait(100);
        printed = capture.lines();
    }
    // Restored after the block, so messages from the relays' destructors are captured too.
    qInstallMessageHandler(previous);
    secrets[2] = f.session.token;
    const QString output = (printed + qtMessages).join(u'\n');
    for (const QString &secret : secrets)
        QVERIFY2(!output.contains(secret), qPrintable(output));
    QVERIFY(!output.contains(u"/api/media"_s));
    // Both relays forwarded (the failing one once more, as the client repeats a dropped GET).
    QVERIFY(f.service.requests("GET", kMediaPath).size() == 1);
    QVERIFY(!f.service.requests("GET", u"/api/media/gone"_s).isEmpty());
}

void TestMediaStreamRelay::playerTakesOnlyALiveRelaysAddress()
{
    Fixture f;
    std::unique_ptr<VideoPlayback> playback(VideoPlayback::create(nullptr));
    QSignalSpy failures(playback.get(), &VideoPlayback::failed);

    // The media's own address never reaches the back end, nor a closed relay's.
    playback->setUrl(f.service.url(kMediaPath));
    // Compared at once, without running the event loop: the player must report the refusal from
    // within setUrl().
    QCOMPARE(failures.size(), 1);
    auto closed =
        std::make_unique<MediaStreamRelay>(*f.client, f.record(f.service.url(kMediaPath)));
    const QUrl closedUrl = closed->url();
    closed.reset();
    playback->setUrl(closedUrl);
    QCOMPARE(failures.size(), 2);
    // Gives a fetch that was wrongly started time to reach the service before the count is read.
    QTest::qWait(200);
    QCOMPARE(f.service.requestCount(), 0);

    QPointer<MediaStreamRelay> relay =
        new MediaStreamRelay(*f.client, f.record(f.service.url(kMediaPath)));
    playback->setUrl(relay->url());
    // The relay was created without a parent, and setUrl() made the player its parent. Deleting
    // the player therefore deletes the relay, which the QPointer shows by turning null.
    QCOMPARE(relay->parent(), playback.get());
    QCOMPARE(failures.size(), 2);
    playback.reset();
    QVERIFY(relay.isNull());
}

void TestMediaStreamRelay::viewPlaysOnlyARelaysAddress()
{
    Fixture f;
    QFile clip(TestPaths::build(KESTRIN_SOUND_CLIP));
    QVERIFY(clip.open(QIODevice::ReadOnly));
    f.service.route("GET",
                    "/api/media/clip",
                    FakeResponse::bytes(clip.readAll(), "video/mp4").withByteRanges());
    VideoView view;
    view.setMuted(true);
    view.resize(128, 96);
    view.show();

    const QUrl remote = f.service.url("/api/media/clip");
    view.setUrl(remote);
    QVERIFY(view.hasError());
    // The detail may be shown or logged, so it must not repeat the address of the media.
    QVERIFY(!view.errorDetail().contains(remote.path()));
    view.play();
    QTest::qWait(200);
    QCOMPARE(f.service.requestCount(), 0);

    QSignalSpy loaded(&view, &VideoView::loaded);
    QPointer<MediaStreamRelay> relay = new MediaStreamRelay(*f.client, f.record(remote));
    view.setUrl(relay->url());
    // Accepting a good address clears the error that the refused one left behind.
    QVERIFY(!view.hasError());
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 15000);
    view.play();
    QTRY_VERIFY_WITH_TIMEOUT(!view.currentFrame().isNull(), 15000);
    QVERIFY(!view.hasError());
    // No exact count, as the player may split its reading over several ranges.
    QVERIFY(f.service.requestCount() >= 1);

    // Another source releases the relay.
    view.setFile({});
    QVERIFY(relay.isNull());
}

void TestMediaStreamRelay::releasedPlayerClosesTheRelay()
{
    Fixture f;
    QFile clip(TestPaths::build(KESTRIN_LARGE_CLIP));
    QVERIFY(clip.open(QIODevice::ReadOnly));
    // No byte ranges this time, so the clip is one long answer that has to be cut off when the
    // player goes.
    f.service.route("GET", "/api/media/large", FakeResponse::bytes(clip.readAll(), "video/mp4"));
    std::unique_ptr<VideoPlayback> playback(VideoPlayback::create(nullptr));
    QSignalSpy loaded(playback.get(), &VideoPlayback::loaded);
    QPointer<MediaStreamRelay> relay =
        new MediaStreamRelay(*f.client, f.record(f.service.url("/api/media/large")));
    // Copied now, because the relay no longer exists when the port is tried again at the end.
    const quint16 port = quint16(relay->url().port());
    playback->setUrl(relay->url());
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 15000);
    // Paused, the player stops reading long before the end.
    QCOMPARE(f.service.abandonedAnswers(), 0);

    playback->setFile({});
    QVERIFY(relay.isNull());
    // The paused stream can only end by being cancelled; a short probe of the clip's end
    // may have completed on its own before the release.
    QTRY_VERIFY_WITH_TIMEOUT(f.service.abandonedAnswers() >= 1, 30000);
    // With the relay gone its port must refuse connections, which shows that the listening socket
    // was closed and not just the running answers.
    QTcpSocket socket;
    QSignalSpy failed(&socket, &QAbstractSocket::errorOccurred);
    socket.connectToHost(QHostAddress::LocalHost, port);
    QTRY_VERIFY(!failed.isEmpty());
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

void TestMediaStreamRelay::largeClipPlaysBeforeMuchIsForwarded()
{
    Fixture f;
    QFile clip(TestPaths::build(KESTRIN_LARGE_CLIP));
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray bytes = clip.readAll();
    // The size gives the later limit its meaning: a third of 100,000,000 bytes is about 33
    // million, roughly twice the 16 MiB (16,777,216 bytes) the player may read ahead.
    QVERIFY(bytes.size() >= 100 * 1000 * 1000);
    f.service.route(
        "GET", "/api/media/large", FakeResponse::bytes(bytes, "video/mp4").withByteRanges());
    std::unique_ptr<VideoPlayback> playback(VideoPlayback::create(nullptr));
    playback->setMuted(true);
    QSignalSpy failures(playback.get(), &VideoPlayback::failed);
    auto *relay = new MediaStreamRelay(*f.client, f.record(f.service.url("/api/media/large")));
    // -1 means no frame yet. Only the first frame stores the count, as later ones would raise it
    // past the moment of interest.
    qint64 forwardedAtFirstFrame = -1;
    connect(playback.get(), &VideoPlayback::frameChanged, this, [&] {
        if (forwardedAtFirstFrame < 0)
            forwardedAtFirstFrame = relay->bytesForwarded();
    });
    playback->setUrl(relay->url());
    playback->play();
    QTRY_VERIFY_WITH_TIMEOUT(forwardedAtFirstFrame >= 0, 20000);
    // The player reads ahead up to 16 MiB of its own accord, and faster still on a
    // loaded machine where decoding lags: the proof is a frame long before the end.
    QVERIFY2(forwardedAtFirstFrame < bytes.size() / 3,
             qPrintable(QString::number(forwardedAtFirstFrame)));
    QTRY_VERIFY(playback->duration() > 0);

    // Far ahead of what was read: a new range from there.
    const qsizetype before = f.service.requestCount();
    // Needs the duration, hence the wait above; with 0 this would be a seek to the start and ask
    // for nothing new.
    playback->setPosition(playback->duration() * 4 / 5);
    QTRY_VERIFY_WITH_TIMEOUT(f.service.requestCount() > before, 10000);
    const QByteArray range = f.service.lastRequest().header("range");
    QVERIFY2(range.startsWith("bytes="), range.constData());
    // mid(6) drops "bytes=", so "bytes=80000000-" gives 80000000. It must lie past the middle of
    // the file, which rules out reading on from the old place.
    QVERIFY2(range.mid(6).split('-').first().toLongLong() > bytes.size() / 2, range.constData());
    // Three quarters, not the four fifths asked for, leaves room for a position that settles a
    // little short of the target.
    QTRY_VERIFY_WITH_TIMEOUT(playback->position() >= playback->duration() * 3 / 4, 10000);
    QVERIFY(failures.isEmpty());
}

QTEST_MAIN(TestMediaStreamRelay)
#include "tst_media_stream_relay.moc"
