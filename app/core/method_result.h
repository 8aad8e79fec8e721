#pragma once

#include "core/binary_messenger.h"
#include "core/encodable_value.h"

#include <memory>

class StandardMethodCodec;

// The answer of a method-call handler: success, error or not implemented, given once.
// Copies share one answer, so a handler may keep one for later and answer asynchronously;
// dropping every copy unanswered is the same as notImplemented().
class MethodResult
{
public:
    MethodResult(BinaryMessenger::Reply reply, const StandardMethodCodec &codec);

    void success(const EncodableValue &result = {}) const;
    // A null message travels as null: the host's errors carry only a code.
    void error(const QString &code,
               const QString &message = {},
               const EncodableValue &details = {}) const;
    void notImplemented() const;

    bool isAnswered() const;

private:
    struct State
    {
        BinaryMessenger::Reply reply;
        const StandardMethodCodec *codec = nullptr;
        bool answered = false;
    };

    void answer(const QByteArray &envelope) const;

    std::shared_ptr<State> m_state;
};
