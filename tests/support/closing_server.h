#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <optional>

// A loopback server that reads each request whole (its headers and the body its
// content-length announces), notes it and closes the connection without a byte of answer:
// a server that dies between reading a request and answering it. Runs on the thread that
// made it, so the test's event loop serves it.
class ClosingServer : public QTcpServer
{
public:
    struct Tls
    {
        QString certificatePath;
        QString keyPath;
    };

    // Listens on 127.0.0.1 on an ephemeral port; over TLS when tls is given.
    explicit ClosingServer(std::optional<Tls> tls = std::nullopt);

    // http://127.0.0.1:PORT (https over TLS)
    QUrl baseUrl() const;
    // The request lines ("POST /path HTTP/1.1") of the requests read so far.
    const QList<QByteArray> &requestLines() const { return m_requestLines; }
    qsizetype requestCount(const QByteArray &method) const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readFrom(QTcpSocket *socket);

    std::optional<Tls> m_tls;
    QList<QByteArray> m_requestLines;
};
