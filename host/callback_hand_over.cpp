/*
 * Passes a callback address from a second copy of the program to the one that is waiting, as a
 * single line over a local socket. The second copy enters through handOverFromArguments() and
 * send(), which block and need no event loop; the waiting one calls listen() and gets the signal
 * received from accept(). Both work out the socket's path with socketName(), so they meet only if
 * user and scheme agree.
 */
#include "callback_hand_over.h"

#include "core/app_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <unistd.h>

namespace {

// Applies to each wait separately: connecting, writing and disconnecting can take up to 9 seconds
// together.
constexpr int kSendTimeoutMs = 3000;
constexpr int kReadTimeoutMs = 3000;

} // namespace

CallbackHandOver::CallbackHandOver(QString scheme, QObject *parent)
    : QObject(parent), m_scheme(std::move(scheme))
{
    // Has to be set before listen(), which creates the socket with these options; it limits access
    // to the same user.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(4);
    connect(&m_server, &QLocalServer::newConnection, this, &CallbackHandOver::accept);
}

CallbackHandOver::~CallbackHandOver()
{
    m_server.close();
}

bool CallbackHandOver::listen()
{
    const QString name = socketName(m_scheme);
    if (name.isEmpty())
        return false;
    if (m_server.listen(name))
        return true;
    // A socket file left by a copy that ended without closing it.
    if (m_server.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // A file alone doesn't tell whether its owner still runs, so this tries to connect. If
    // somebody answers, the name is in use and must not be removed; otherwise the file is deleted
    // and listening is tried once more.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200))
        return false;
    QLocalServer::removeServer(name);
    return m_server.listen(name);
}

QString CallbackHandOver::socketName(const QString &scheme)
{
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeDir.isEmpty() || scheme.isEmpty())
        return {};
    // For user 1000 and the scheme MyApp the name ends in -1000-myapp. Lowercasing makes both
    // copies agree however the scheme is written.
    return QDir(runtimeDir)
        .filePath(QStringLiteral("kestrin-oauth-%1-%2")
                      .arg(QString::number(::getuid()), scheme.toLower()));
}

bool CallbackHandOver::isCallbackOf(const QString &text, const QString &scheme)
{
    const QUrl url(text, QUrl::StrictMode);
    // The check for an empty scheme matters: a relative address has an empty scheme too and would
    // otherwise match.
    return url.isValid() && !scheme.isEmpty() &&
           url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

bool CallbackHandOver::send(const QString &callbackText, const QString &scheme)
{
    QLocalSocket socket;
    socket.connectToServer(socketName(scheme));
    if (!socket.waitForConnected(kSendTimeoutMs))
        return false;
    // The newline marks the end of the message; the reader waits for it before it looks at the
    // text.
    socket.write(callbackText.toUtf8() + '\n');
    const bool written = socket.waitForBytesWritten(kSendTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kSendTimeoutMs);
    // True means that the bytes were written to the socket, not that the other copy accepted the
    // text.
    return written;
}

// An empty result means that the arguments hold no callback and a normal start can go on; a value
// is the exit code for this process. The application object is created only for a real hand-over,
// because a process may have just one at a time.
std::optional<int> CallbackHandOver::handOverFromArguments(int argc, char *argv[])
{
    if (argc != 2)
        return std::nullopt;
    QString scheme;
    try {
        scheme = AppConfig::fromEnvironment().stripeReturnScheme;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    const QString text = QString::fromLocal8Bit(argv[1]);
    if (!isCallbackOf(text, scheme))
        return std::nullopt;
    QCoreApplication application(argc, argv);
    return send(text, scheme) ? 0 : 1;
}

void CallbackHandOver::accept()
{
    // One signal may stand for several waiting connections, so the loop takes them until none is
    // left.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        QPointer<QLocalSocket> guarded(socket);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto readLine = [this, guarded] {
            if (!guarded || m_done)
                return;
            // Checked before looking for a line, so a peer that never sends a newline can't fill
            // the buffer without limit.
            if (guarded->bytesAvailable() > kMaxCallbackBytes) {
                guarded->abort();
                return;
            }
            if (!guarded->canReadLine())
                return;
            QByteArray line = guarded->readLine();
            // canReadLine() was true, so the last byte is the newline that send() added.
            line.chop(1);
            const QString text = QString::fromUtf8(line);
            guarded->disconnectFromServer();
            // Other text costs only this connection: m_done stays false and the server goes on
            // listening for the real callback.
            if (!isCallbackOf(text, m_scheme))
                return;
            // Once only: a later hand-over finds nobody listening.
            m_done = true;
            m_server.close();
            Q_EMIT received(text);
        };
        connect(socket, &QLocalSocket::readyRead, this, readLine);
        // A peer that connects and says nothing is dropped.
        QTimer::singleShot(kReadTimeoutMs, socket, [guarded] {
            if (guarded)
                guarded->abort();
        });
        // The line may have arrived before readyRead was connected, and no further signal would
        // come for it. If it hasn't, the call returns and the signal takes over.
        readLine();
    }
}
