/*
 * Serves one media record to a local player over HTTP, fetching the bytes through the API as the
 * player asks for them. The constructor listens on a free port and draws a random path; url joins
 * the two. For each connection accept starts a detached serve, which reads the head, has refusal
 * check it, asks the API for the range and forwards the answer piece by piece, one request to a
 * connection. These coroutines can outlive the relay, so after a wait they ask their guard before
 * touching its members.
 */
#include "platform/media_stream_relay.h"

#include "core/async_wakeup.h"
#include "core/detached_task.h"
#include "core/http/http_stream.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTcpSocket>

#include <array>
#include <memory>
#include <optional>

namespace {

// Far more than any player's request head; a longer one is refused.
constexpr qsizetype kMaxRequestHead = 16 * 1024;
// What may wait in a connection's send buffers, ours and the system's, before the next piece is
// read from the API: the player's pace holds back the download. The system's would otherwise
// grow to megabytes on loopback.
constexpr qint64 kSendHighWater = 128 * 1024;
constexpr int kSocketSendBuffer = 128 * 1024;

const QString kClosedReason = QStringLiteral("relay_closed");

// The answer's fields a player needs; every other one stays behind.
const char *const kContentHeaders[] = {
    "content-type", "content-length", "content-range", "accept-ranges"};

// A socket may be inside one of its own signals when its connection ends.
using OwnedSocket =
    std::unique_ptr<QTcpSocket, decltype([](QTcpSocket *socket) { socket->deleteLater(); })>;

// Holds the relays that exist, from construction to destruction, for serving to search. There is
// no lock, so relays have to be made, looked up and destroyed in one thread.
QSet<MediaStreamRelay *> &liveRelays()
{
    static QSet<MediaStreamRelay *> relays;
    return relays;
}

QByteArray statusLine(int status)
{
    switch (status) {
    case 200:
        return "200 OK";
    case 206:
        return "206 Partial Content";
    case 416:
        return "416 Range Not Satisfiable";
    case 400:
        return "400 Bad Request";
    case 404:
        return "404 Not Found";
    case 405:
        return "405 Method Not Allowed";
    // Any other status goes out as 502, so a 403 from the API would reach the player as a bad
    // gateway.
    default:
        return "502 Bad Gateway";
    }
}

QByteArray refusalAnswer(const QByteArray &status)
{
    QByteArray answer = "HTTP/1.1 " + status + "\r\ncontent-length: 0\r\n";
    // HTTP requires a 405 answer to name the methods that are allowed.
    if (status.startsWith("405"))
        answer += "allow: GET, HEAD\r\n";
    return answer + "connection: close\r\n\r\n";
}

bool isFieldValue(const QByteArray &value)
{
    for (const char c : value) {
        // Control characters are refused, the tab among them. Without the cast, bytes from 0x80 up
        // would be negative where char is signed, and would be refused too.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

} // namespace

struct MediaStreamRelay::Request
{
    QByteArray method;
    QByteArray target;
    QList<QByteArray> hosts;
    QByteArray range;
    bool malformed = false;

    // Reads the request line and then the fields up to the first empty line. Each Host value is
    // kept, so that refusal can insist on exactly one; of several Range fields the last one
    // counts. Other fields are checked for form and dropped.
    static Request parse(const QByteArray &head)
    {
        Request request;
        QList<QByteArray> lines = head.split('\n');
        for (QByteArray &line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
        const QList<QByteArray> parts = lines.value(0).split(' ');
        // "GET /path HTTP/1.1" gives three parts; a doubled space gives four and makes the request
        // malformed.
        if (parts.size() != 3 || !parts.at(2).startsWith("HTTP/1.")) {
            request.malformed = true;
            return request;
        }
        request.method = parts.at(0);
        request.target = parts.at(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines.at(i);
            if (line.isEmpty())
                break;
            const qsizetype colon = line.indexOf(':');
            // Covers a line without a colon (-1) and one with an empty name (0).
            if (colon <= 0) {
                request.malformed = true;
                return request;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (!isFieldValue(value)) {
                request.malformed = true;
                return request;
            }
            if (name == "host")
                request.hosts.append(value);
            else if (name == "range")
                request.range = value;
        }
        return request;
    }
};

MediaStreamRelay::MediaStreamRelay(ApiClient &api, ApiClient::MediaPlayback record, QObject *parent)
    : QObject(parent), m_api(api), m_record(std::move(record))
{
    std::array<quint32, 4> bits;
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    // Four 32-bit numbers are 16 bytes, so the path is a slash and 32 hex digits.
    m_target = '/' + QByteArray(reinterpret_cast<const char *>(bits.data()), sizeof bits).toHex();
    connect(&m_server, &QTcpServer::newConnection, this, &MediaStreamRelay::accept);
    // Loopback only, so no other machine can ever reach it.
    if (m_server.listen(QHostAddress::LocalHost, 0))
        m_host = "127.0.0.1:" + QByteArray::number(m_server.serverPort());
    // Registered even when listening failed; serving passes over such a relay, and its url is
    // empty.
    liveRelays().insert(this);
}

MediaStreamRelay::~MediaStreamRelay()
{
    liveRelays().remove(this);
    close();
}

QUrl MediaStreamRelay::url() const
{
    if (!m_server.isListening())
        return {};
    return QUrl(QString::fromLatin1("http://" + m_host + m_target));
}

void MediaStreamRelay::close()
{
    m_server.close();
    // Aborted now: a player reading in a thread of its own sees the end at once.
    const QSet<QTcpSocket *> sockets = std::exchange(m_sockets, {});
    // The loop runs over a copy because abort emits disconnected, and a coroutine ending on that
    // removes its socket from m_sockets. The pointers stay valid meanwhile, as the sockets are
    // deleted with deleteLater.
    for (QTcpSocket *socket : sockets)
        socket->abort();
    // Reaches the requests to the API as well, since serve passes them its token from m_tasks.
    m_tasks.cancelAll(kClosedReason);
}

MediaStreamRelay *MediaStreamRelay::serving(const QUrl &url)
{
    if (url.isEmpty())
        return nullptr;
    for (MediaStreamRelay *relay : std::as_const(liveRelays())) {
        // A closed relay no longer matches, even for the URL it once gave out.
        if (relay->isListening() && relay->url() == url)
            return relay;
    }
    return nullptr;
}

void MediaStreamRelay::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The connection's coroutine owns it, not the server.
        socket->setParent(nullptr);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketSendBuffer);
        // Listed so that close can abort it; serve takes it out when it ends.
        m_sockets.insert(socket);
        runDetached(serve(socket));
    }
}

QByteArray MediaStreamRelay::refusal(const Request &request) const
{
    if (request.malformed || request.hosts.size() != 1 || request.hosts.first() != m_host)
        return statusLine(400);
    if (request.target != m_target)
        return statusLine(404);
    if (request.method != "GET" && request.method != "HEAD")
        return statusLine(405);
    return {};
}

QCoro::Task<> MediaStreamRelay::serve(QTcpSocket *connection)
{
    // Declared first and so destroyed last, after the wakeup and the scope guard that still use
    // the connection.
    const OwnedSocket socket(connection);
    const TaskOwner::Guard alive = m_tasks.guard();
    const std::shared_ptr<CancelToken> token = m_tasks.token();
    // The guard is captured by value and asked first, because m_sockets is gone if the relay went
    // before the coroutine.
    const auto forget = qScopeGuard([this, alive, connection] {
        if (alive)
            m_sockets.remove(connection);
    });
    // One wakeup serves data in, data sent, hanging up and cancelling. It does not tell which of
    // them came, so each wait sits in a loop that checks its condition again.
    AsyncWakeup wakeup;
    connect(connection, &QTcpSocket::readyRead, &wakeup, &AsyncWakeup::wake);
    connect(connection, &QTcpSocket::bytesWritten, &wakeup, &AsyncWakeup::wake);
    connect(connection, &QTcpSocket::disconnected, &wakeup, &AsyncWakeup::wake);
    connect(token.get(), &CancelToken::cancelled, &wakeup, &AsyncWakeup::wake);
    // The player hanging up ends the forwarded request too.
    connect(connection, &QTcpSocket::disconnected, token.get(), [token = token.get()] {
        // A plain pointer is enough, as the connection ends with the token, its context object; a
        // shared pointer kept in here would hold the token alive.
        token->cancel(kClosedReason);
    });
    const auto ended = [&] {
        return !alive || token->isCancelled() ||
               connection->state() != QAbstractSocket::ConnectedState;
    };
    // Sends what is queued before the socket goes.
    const auto finish = [&]() -> QCoro::Task<> {
        connection->disconnectFromHost();
        // The coroutine owns the socket, so returning before it has disconnected would drop it
        // with bytes still queued.
        while (alive && !token->isCancelled() &&
               connection->state() != QAbstractSocket::UnconnectedState)
            co_await wakeup.wait();
    };

    QByteArray head;
    while (!head.contains("\r\n\r\n")) {
        if (ended())
            co_return;
        // Reads at most one byte past the limit: 16385 bytes are enough to show that a head is too
        // long.
        head += connection->read(kMaxRequestHead + 1 - head.size());
        if (head.size() > kMaxRequestHead) {
            connection->write(refusalAnswer(statusLine(400)));
            co_await finish();
            co_return;
        }
        if (!head.contains("\r\n\r\n"))
            co_await wakeup.wait();
    }
    // The + 2 keeps the line end of the last field. Whatever follows the blank line is ignored.
    const Request request = Request::parse(head.left(head.indexOf("\r\n\r\n") + 2));
    if (const QByteArray refused = refusal(request); !refused.isEmpty()) {
        connection->write(refusalAnswer(refused));
        co_await finish();
        co_return;
    }

    std::optional<HttpResponse> response;
    try {
        // Without a Range field this passes an empty string.
        response = co_await m_api.mediaRange(
            m_record, QString::fromLatin1(request.range), std::shared_ptr<CancelToken>(token));
    } catch (...) {
        // What went wrong may name the address; the player learns only that it failed.
    }
    if (ended())
        co_return;
    // A call that threw left response empty, so it ends in the same 502 as an answer without a
    // stream.
    const std::shared_ptr<HttpStream> stream = response ? response->stream() : nullptr;
    if (!stream) {
        connection->write(refusalAnswer(statusLine(502)));
        co_await finish();
        co_return;
    }

    QByteArray answer = "HTTP/1.1 " + statusLine(response->statusCode) + "\r\n";
    for (const char *name : kContentHeaders) {
        if (const std::optional<QString> value = response->headers.value(QString::fromLatin1(name)))
            answer += name + QByteArrayLiteral(": ") + value->toLatin1() + "\r\n";
    }
    answer += "connection: close\r\n\r\n";
    connection->write(answer);
    // HEAD gets the fields a GET would get, which is why the API is asked first; the body is then
    // given up unread.
    if (request.method == "HEAD") {
        stream->cancel();
        co_await finish();
        co_return;
    }

    try {
        while (const std::optional<QByteArray> chunk = co_await stream->next()) {
            if (ended())
                break;
            connection->write(*chunk);
            // The relay's member may be written here: ended has just found it alive, and there was
            // no wait since.
            m_bytesForwarded += chunk->size();
            // With 100 KiB queued, a piece of 64 KiB makes 164, and the next one is not read until
            // at most 128 KiB are left.
            while (connection->bytesToWrite() > kSendHighWater && !ended())
                co_await wakeup.wait();
        }
    } catch (...) {
        // A broken download cuts the body short, which the player sees as its end.
    }
    // After an early end, by the player or by an error, the rest of the download is called off.
    if (!stream->isDone())
        stream->cancel();
    if (ended())
        co_return;
    co_await finish();
}
