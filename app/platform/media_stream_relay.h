#pragma once

#include "core/api/api_client.h"
#include "core/task_owner.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// Lets a player that sends no headers of its own play media that needs the session's: the
// player reads from an address on 127.0.0.1 that only this relay knows, and the relay
// forwards each read, with its byte range, through the API client, which decides where the
// session headers may go. The answer's status and content headers come back, then the body
// as the player takes it, so memory stays flat however long the file.
//
// One relay per player: the player takes it with its address (VideoPlayback::setUrl) and
// deletes it when it plays something else or goes. A closed relay answers nothing. Nothing
// of the address, the record or the requests is ever logged.
class MediaStreamRelay : public QObject
{
    Q_OBJECT

public:
    MediaStreamRelay(ApiClient &api, ApiClient::MediaPlayback record, QObject *parent = nullptr);
    ~MediaStreamRelay() override;

    // "http://127.0.0.1:<port>/<path>"; empty once closed or when no port could be had.
    QUrl url() const;
    bool isListening() const { return m_server.isListening(); }
    // Stops listening, drops every player connection and cancels the forwarded requests.
    void close();

    // The live relay at url, or none: how a player tells a relay's address from any other.
    static MediaStreamRelay *serving(const QUrl &url);

    // Body bytes handed to players so far.
    qint64 bytesForwarded() const { return m_bytesForwarded; }

private:
    struct Request;

    void accept();
    QCoro::Task<> serve(QTcpSocket *socket);
    // The status line to refuse the request with, or none when it may be forwarded.
    QByteArray refusal(const Request &request) const;

    ApiClient &m_api;
    ApiClient::MediaPlayback m_record;
    QTcpServer m_server;
    QByteArray m_target;
    QByteArray m_host;
    qint64 m_bytesForwarded = 0;
    // The connections open now, dropped at once on close (a player blocked on a read would
    // otherwise wait for the event loop).
    QSet<QTcpSocket *> m_sockets;
    // Last: the forwarded requests are cancelled before the rest goes.
    TaskOwner m_tasks;
};
