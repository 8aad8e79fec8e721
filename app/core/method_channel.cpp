/*
 * Sends method calls over a messenger and turns incoming messages into handler calls. An outgoing
 * call is encoded, sent under the channel's name and its reply envelope decoded; an incoming one
 * is decoded and passed on with a MethodResult that carries the reply. The messenger is held
 * weakly, so both directions check it before use.
 */
#include "core/method_channel.h"

#include "core/debug_printer.h"
#include "core/format_exception.h"
#include "core/missing_handler_exception.h"

MethodChannel::MethodChannel(BinaryMessenger &messenger,
                             QString name,
                             const StandardMethodCodec &codec)
    : m_messenger(&messenger), m_name(std::move(name)), m_codec(&codec)
{}

QCoro::Task<EncodableValue> MethodChannel::invokeMethod(QString method,
                                                        EncodableValue arguments) const
{
    // Copied before the first suspension: the channel may be gone when the reply comes.
    const QString channel = m_name;
    const StandardMethodCodec *codec = m_codec;
    const QPointer<BinaryMessenger> messenger = m_messenger;
    if (!messenger)
        throw MissingHandlerException(channel, method);
    const QByteArray call = codec->encodeMethodCall({method, arguments});
    const QByteArray reply = co_await messenger->send(channel, call);
    // An empty reply is also what MethodResult::notImplemented() sends, so it ends here and is not
    // given to the decoder.
    if (reply.isEmpty())
        throw MissingHandlerException(channel, method);
    co_return codec->decodeEnvelope(reply);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler)
{
    if (!m_messenger)
        return;
    // An empty function is never wrapped in the lambda below, where calling it would throw.
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    // The lambda holds m_alive weakly, so the registration does not keep the channel alive. Copies
    // of the channel share m_alive, so the handler goes on until the last copy is gone.
    m_messenger->setMessageHandler(
        m_name,
        [channel = m_name,
         codec = m_codec,
         alive = std::weak_ptr<bool>(m_alive),
         handler = std::move(handler)](const QByteArray &message,
                                       const BinaryMessenger::Reply &reply) {
            // The handler usually captures the channel's owner: once the channel is gone,
            // calls go unanswered instead of reaching a destroyed object.
            if (alive.expired())
                return;
            MethodCall call;
            try {
                call = codec->decodeMethodCall(message);
            } catch (const FormatException &error) {
                debugPrint(QStringLiteral("[channel] %1: undecodable method call: %2")
                               .arg(channel, error.message()));
                // The reply is dropped uncalled. Exceptions of other types pass through to the
                // messenger.
                return;
            }
            handler(call, MethodResult(reply, *codec));
        });
}
