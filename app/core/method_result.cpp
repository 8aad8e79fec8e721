/*
 * Delivers the answer of a method call at most once. The answering methods each build an envelope
 * and hand it to answer(), which checks a flag in the state shared by all copies before it calls
 * the reply.
 */
#include "core/method_result.h"

#include "core/debug_printer.h"
#include "core/standard_method_codec.h"

MethodResult::MethodResult(BinaryMessenger::Reply reply, const StandardMethodCodec &codec)
    : m_state(std::make_shared<State>(State{std::move(reply), &codec}))
{}

void MethodResult::success(const EncodableValue &result) const
{
    answer(m_state->codec->encodeSuccessEnvelope(result));
}

void MethodResult::error(const QString &code,
                         const QString &message,
                         const EncodableValue &details) const
{
    answer(m_state->codec->encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented() const
{
    // MethodChannel::invokeMethod() throws MissingHandlerException when it gets these empty bytes.
    answer({});
}

bool MethodResult::isAnswered() const
{
    return m_state->answered;
}

void MethodResult::answer(const QByteArray &envelope) const
{
    if (m_state->answered) {
        debugPrint(QStringLiteral(
            "[channel] a method call was answered twice; the second answer is ignored"));
        return;
    }
    // Set before the reply runs, so that an answer given from inside the reply is ignored too.
    m_state->answered = true;
    m_state->reply(envelope);
    // Let the messenger's reply go now rather than with the last copy of this result.
    m_state->reply = nullptr;
}
