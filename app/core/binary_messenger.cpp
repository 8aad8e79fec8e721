#include "core/binary_messenger.h"

#include "core/debug_printer.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <memory>

namespace {

// Resolves the sender's future exactly once, with the empty reply if nobody answered
// before the last copy of the reply went away.
class ReplyState
{
public:
    ReplyState() { m_promise.start(); }
    ~ReplyState()
    {
        if (!m_answered)
            answer({});
    }

    QFuture<QByteArray> future() { return m_promise.future(); }

    void answer(const QByteArray &reply)
    {
        if (m_answered) {
            debugPrint(QStringLiteral(
                "[channel] a message was answered twice; the second reply is ignored"));
            return;
        }
        m_answered = true;
        m_promise.addResult(reply);
        m_promise.finish();
    }

private:
    QPromise<QByteArray> m_promise;
    bool m_answered = false;
};

} // namespace

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent)
{}

BinaryMessenger::~BinaryMessenger()
{
    if (m_peer && m_peer->m_peer == this)
        m_peer->m_peer = nullptr;
}

void BinaryMessenger::link(BinaryMessenger &first, BinaryMessenger &second)
{
    for (BinaryMessenger *end : {&first, &second}) {
        if (end->m_peer && end->m_peer->m_peer == end)
            end->m_peer->m_peer = nullptr;
    }
    first.m_peer = &second;
    second.m_peer = &first;
}

QCoro::Task<QByteArray> BinaryMessenger::send(QString channel, QByteArray message)
{
    auto state = std::make_shared<ReplyState>();
    QFuture<QByteArray> future = state->future();
    if (QPointer<BinaryMessenger> peer = m_peer) {
        Reply reply = [state](const QByteArray &bytes) {
            state->answer(bytes);
        };
        QMetaObject::invokeMethod(
            peer,
            [peer, channel, message, reply] {
                if (peer)
                    peer->deliver(channel, message, reply);
            },
            Qt::QueuedConnection);
    }
    state.reset();
    co_return co_await future;
}

void BinaryMessenger::setMessageHandler(const QString &channel, MessageHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

void BinaryMessenger::deliver(const QString &channel, const QByteArray &message, const Reply &reply)
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd())
        return;
    // A copy: the handler may replace itself while it runs.
    const MessageHandler handler = *it;
    // Runs from the event loop: an exception escaping here would end the process. The
    // reply goes unanswered, which the sender sees as no handler.
    try {
        handler(message, reply);
    } catch (const std::exception &error) {
        debugPrint(QStringLiteral("[channel] %1: handler threw: %2")
                       .arg(channel, QString::fromUtf8(error.what())));
    } catch (...) {
        debugPrint(QStringLiteral("[channel] %1: handler threw").arg(channel));
    }
}
