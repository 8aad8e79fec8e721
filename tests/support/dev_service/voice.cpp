/*
 * Runs a Node.js voice room as a child process on the loopback address and answers POST
 * /api/livekit/session with credentials for it. start() checks that the installed pieces exist,
 * forks, and learns the port from the child's first output line. The secret it makes goes to the
 * child through the environment and stays in the object, so token() signs with the key the child
 * was given. The route handler starts the room under a mutex, and the destructor stops and reaps
 * the child.
 */
#include "dev_service/voice.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"
#include "test_paths.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include <sys/prctl.h>
#include <sys/wait.h>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

constexpr int kStartLimitMs = 15'000;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The URL-safe alphabet without padding that token parts need: the bytes FB FF become "-_8"
// instead of "+/8=".
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The first line the room prints, "voice-room listening on PORT", within the limit.
quint16 readPort(int fd)
{
    QByteArray line;
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + kStartLimitMs;
    while (!line.endsWith('\n') && QDateTime::currentMSecsSinceEpoch() < until) {
        // The set and the timeout are built anew on each turn because select() overwrites both on
        // Linux.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 100'000};
        // A wait lasts at most 100 ms, so the deadline is still checked while the child prints
        // nothing; a timeout or an interrupted call just goes round again.
        if (select(fd + 1, &readable, nullptr, nullptr, &wait) <= 0)
            continue;
        char byte = 0;
        // End of file, as when the child exits before it prints, ends the loop early.
        if (read(fd, &byte, 1) != 1)
            break;
        line.append(byte);
    }
    // "voice-room listening on 40123" gives 40123. Another line, or no number after the prefix,
    // gives 0, which start() takes as a failure.
    const QByteArray prefix = "voice-room listening on ";
    if (!line.startsWith(prefix))
        return 0;
    return quint16(line.mid(prefix.size()).trimmed().toUInt());
}

} // namespace

DevVoiceRoom::DevVoiceRoom(pid_t pid, quint16 port, QByteArray secret)
    : m_pid(pid), m_port(port), m_secret(std::move(secret))
{}

std::unique_ptr<DevVoiceRoom> DevVoiceRoom::start(QString *whyNot)
{
    const auto refuse = [whyNot](const QString &reason) {
        if (whyNot)
            *whyNot = reason;
        return std::unique_ptr<DevVoiceRoom>();
    };
    const QString node = TestPaths::build(KESTRIN_VOICE_ROOM_NODE);
    const QString dir = TestPaths::build(KESTRIN_VOICE_ROOM_DIR);
    const QString clip = dir + u"/reply.ogg"_s;
    if (!QFileInfo(node).isExecutable())
        return refuse(u"no Node.js 22 in the build folder (scripts/install-test-node.sh)"_s);
    if (!QFileInfo::exists(dir + u"/node_modules/werift/package.json"_s))
        return refuse(u"the voice room's npm packages are not installed (no registry?)"_s);
    if (!QFileInfo::exists(clip))
        return refuse(u"the voice room's answer clip was not made"_s);

    // Base 36 keeps the secret to letters and digits, so it fits in an environment variable as it
    // is. Each start makes a new one.
    const QByteArray secret = QByteArray::number(QRandomGenerator::system()->generate64(), 36) +
                              QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    // The argument and environment lists below hold bare pointers into these arrays, so the arrays
    // must stay alive and unchanged until execve().
    const QByteArray nodeBytes = QFile::encodeName(node);
    const QByteArray script = QFile::encodeName(TestPaths::source(KESTRIN_VOICE_ROOM_SCRIPT));
    const QByteArray reply = QFile::encodeName(TestPaths::source(KESTRIN_VOICE_ROOM_REPLY));
    const QByteArray clipBytes = QFile::encodeName(clip);
    const QByteArray modules = QFile::encodeName(dir + u"/node_modules"_s);
    const QByteArray secretVariable = "KESTRIN_VOICE_ROOM_SECRET=" + secret;
    const QByteArray pathVariable = "NODE_PATH=" + modules;
    // Everything the child needs is made before the fork: after it only exec-safe calls run.
    const char *arguments[] = {nodeBytes.constData(),
                               script.constData(),
                               "--port",
                               "0",
                               "--clip",
                               clipBytes.constData(),
                               "--reply",
                               reply.constData(),
                               nullptr};
    std::vector<const char *> environment;
    // Variables with these two prefixes are left out, so settings from the caller's shell cannot
    // change how the room runs; the two appended below take their place.
    for (char **variable = environ; *variable; ++variable) {
        if (qstrncmp(*variable, "NODE_", 5) != 0 && qstrncmp(*variable, "KESTRIN_VOICE_", 14) != 0)
            environment.push_back(*variable);
    }
    environment.push_back(secretVariable.constData());
    environment.push_back(pathVariable.constData());
    environment.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return refuse(u"no pipe for the voice room"_s);
    // Taken before the fork so that the child can compare it with its own parent.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The death signal covers only a parent that dies after this call. If it died earlier, the
        // child already has another parent, and the check below ends it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execve(arguments[0],
               const_cast<char *const *>(arguments),
               const_cast<char *const *>(environment.data()));
        // Reached only when execve() fails. _exit() skips the exit handlers and stdio buffers
        // copied from the parent, which then sees the pipe close.
        _exit(127);
    }
    // While the parent held this end open, readPort() would see no end of file from a dead child
    // and would wait out the whole limit.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return refuse(u"the voice room could not be started"_s);
    }
    const quint16 port = readPort(out[0]);
    close(out[0]);
    // The object owns the process before the port is checked, so the refusal below also stops and
    // reaps the child.
    std::unique_ptr<DevVoiceRoom> room(new DevVoiceRoom(pid, port, secret));
    if (port == 0)
        return refuse(u"the voice room did not start listening"_s);
    return room;
}

DevVoiceRoom::~DevVoiceRoom()
{
    // kill() with zero or a negative number would signal a whole group of processes, not one
    // child.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // Allows about 5 s, 50 turns of 100 ms. waitpid() gives 0 while the child still runs; its pid
    // or an error both mean there is nothing left to wait for.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) != 0)
            return;
        usleep(100'000);
    }
    // SIGKILL cannot be caught or ignored, so the blocking wait after it ends and leaves no
    // zombie.
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

QString DevVoiceRoom::serverUrl() const
{
    return u"ws://127.0.0.1:%1"_s.arg(m_port);
}

QString DevVoiceRoom::token(const QString &identity,
                            const QString &roomName,
                            const QString &agentName) const
{
    const Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Valid from 10 s ago, which allows for a small clock difference, until an hour from now.
    // Json::array() makes the agents a list holding one object.
    const Json claims = {
        {"sub", utf8(identity)},
        {"name", utf8(identity)},
        {"nbf", now - 10},
        {"exp", now + 3600},
        {"video", {{"room", utf8(roomName)}, {"roomJoin", true}}},
        {"roomConfig", {{"agents", Json::array({{{"agentName", utf8(agentName)}}})}}},
    };
    // The signature covers exactly these encoded bytes, so the same string has to go into the
    // result.
    const QByteArray signingInput = base64Url(QByteArray::fromStdString(header.dump())) + '.' +
                                    base64Url(QByteArray::fromStdString(claims.dump()));
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, m_secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(signingInput + '.' + base64Url(signature));
}

Json DevVoiceRoom::credentials(const QString &roomName, const QString &agentName) const
{
    const QString identity = u"demo-user"_s;
    return {{"server_url", utf8(serverUrl())},
            {"participant_token", utf8(token(identity, roomName, agentName))},
            {"participant_name", "Demo user"},
            {"room_name", utf8(roomName)},
            {"agent_name", utf8(agentName)}};
}

QStringList DevVoiceRoom::openRooms() const
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, m_port);
    if (!socket.waitForConnected(2000))
        return {};
    // HTTP/1.0 without keep-alive has the server close the connection after its answer, which ends
    // the read loop without waiting for the timeout.
    socket.write("GET /rooms HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(2000))
        answer += socket.readAll();
    answer += socket.readAll();
    // The body starts four bytes after the start of the blank line. An answer that does not parse
    // as a JSON array gives an empty list.
    const QJsonArray rooms =
        QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).array();
    QStringList names;
    for (const auto &room : rooms)
        names.append(room.toString());
    return names;
}

void registerVoiceDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    // The canned answer is copied here and captured by value, so the handler does not need the
    // fixtures to outlive this call.
    const DevServiceRoute *canned = fixtures.find(u"POST", u"/api/livekit/session");
    const std::optional<FakeResponse> fallback = canned && !canned->responses.isEmpty()
                                                     ? std::optional(canned->responses.constFirst())
                                                     : std::nullopt;
    struct Shared
    {
        QMutex mutex;
        std::unique_ptr<DevVoiceRoom> room;
        QString whyNot;
        bool tried = false;
        QAtomicInt calls;
    };
    // Started on the first call and ended with the process: the room belongs to the service.
    static Shared shared;
    service.route("POST", "/api/livekit/session", [fallback](const RecordedRequest &) {
        const QMutexLocker lock(&shared.mutex);
        // A failed start is not repeated: later calls get the same fallback or reason at once. The
        // lock is held during the start, so calls that arrive meanwhile wait for its result.
        if (!shared.tried) {
            shared.tried = true;
            shared.room = DevVoiceRoom::start(&shared.whyNot);
        }
        if (!shared.room && fallback)
            return *fallback;
        if (!shared.room)
            return FakeResponse::error(503, u"voice_room_unavailable"_s, shared.whyNot);
        // fetchAndAddRelaxed() returns the old count, so the first call names dev-voice-room-1 and
        // the next dev-voice-room-2.
        const int call = shared.calls.fetchAndAddRelaxed(1) + 1;
        return FakeResponse::json(
            shared.room->credentials(u"dev-voice-room-%1"_s.arg(call), u"kestrin-voice"_s));
    });
}
