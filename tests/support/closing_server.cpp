/*
 * Wraps each accepted connection in a plain or TLS socket and gathers its bytes until one request
 * is complete, then records the request line and closes. The bytes received and the flag that a
 * request was handled live as dynamic properties on the socket, so connections do not share state
 * and it vanishes with them. Failing to listen or to read a TLS file throws.
 */
#include "closing_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include <stdexcept>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read a TLS file");
    return file.readAll();
}

// The length of the whole request in buffer, or nothing while part of it is missing.
std::optional<qsizetype> requestLength(const QByteArray &buffer)
{
    // For "POST /a HTTP/1.1", "Content-Length: 5" and the body "hello", the blank line is found at
    // 35, so the total is 35 + 4 + 5 = 44 bytes. Without a content-length the body counts as
    // empty.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    qsizetype bodyLength = 0;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            bodyLength = line.mid(colon + 1).trimmed().toLongLong();
    }
    const qsizetype total = headerEnd + 4 + bodyLength;
    return buffer.size() >= total ? std::optional<qsizetype>(total) : std::nullopt;
}

} // namespace

ClosingServer::ClosingServer(std::optional<Tls> tls) : m_tls(std::move(tls))
{
    if (!listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("cannot listen on a loopback port");
}

QUrl ClosingServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(serverPort()));
}

qsizetype ClosingServer::requestCount(const QByteArray &method) const
{
    return std::count_if(
        m_requestLines.begin(), m_requestLines.end(), [&method](const QByteArray &line) {
            // The added space keeps a method from matching a longer one that starts with the same
            // letters.
            return line.startsWith(method + ' ');
        });
}

void ClosingServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *secure = new QSslSocket(this);
        secure->setLocalCertificate(QSslCertificate(fileBytes(m_tls->certificatePath)));
        secure->setPrivateKey(QSslKey(fileBytes(m_tls->keyPath), QSsl::Rsa));
        socket = secure;
    } else {
        socket = new QTcpSocket(this);
    }
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The handshake starts once the signals are connected; readyRead then delivers decrypted
    // bytes.
    if (auto *secure = qobject_cast<QSslSocket *>(socket))
        secure->startServerEncryption();
}

void ClosingServer::readFrom(QTcpSocket *socket)
{
    // A request may arrive in several pieces, so each read is added to what earlier reads left.
    QByteArray buffer = socket->property("received").toByteArray() + socket->readAll();
    socket->setProperty("received", buffer);
    if (!requestLength(buffer) || socket->property("answered").toBool())
        return;
    // Set before closing, so that one connection adds at most one request line.
    socket->setProperty("answered", true);
    m_requestLines.append(buffer.left(buffer.indexOf("\r\n")));
    socket->close();
}
