#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// One end of the pipe between the host and the library. Messages sent on a channel at
// this end reach the handler registered for that channel at the linked end, always
// asynchronously (never inside the sender's call). A reply is bytes; the empty reply
// means nobody answered: no handler, a handler that does not implement the message, or a
// handler that dropped its reply unanswered.
class BinaryMessenger : public QObject
{
    Q_OBJECT

public:
    // Answers a message at most once; dropping every copy unanswered answers empty.
    using Reply = std::function<void(const QByteArray &reply)>;
    using MessageHandler = std::function<void(const QByteArray &message, const Reply &reply)>;

    explicit BinaryMessenger(QObject *parent = nullptr);
    ~BinaryMessenger() override;

    // Joins two ends, replacing any earlier link of either.
    static void link(BinaryMessenger &first, BinaryMessenger &second);

    // Completes with the peer's reply; empty when unlinked or unanswered.
    // Parameters by value: a coroutine must not hold references past its first suspension.
    QCoro::Task<QByteArray> send(QString channel, QByteArray message);
    // An empty handler removes the channel's handler.
    void setMessageHandler(const QString &channel, MessageHandler handler);

private:
    void deliver(const QString &channel, const QByteArray &message, const Reply &reply);

    QPointer<BinaryMessenger> m_peer;
    QHash<QString, MessageHandler> m_handlers;
};
