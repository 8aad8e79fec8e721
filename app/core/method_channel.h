#pragma once

#include "core/binary_messenger.h"
#include "core/method_call.h"
#include "core/method_result.h"
#include "core/standard_method_codec.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// A named channel of method calls over a messenger, in the standard method format.
class MethodChannel
{
public:
    using MethodCallHandler =
        std::function<void(const MethodCall &call, const MethodResult &result)>;

    MethodChannel(BinaryMessenger &messenger,
                  QString name,
                  const StandardMethodCodec &codec = StandardMethodCodec::instance());

    const QString &name() const { return m_name; }

    // The peer's result, null included. Throws PlatformChannelException when the peer
    // answered with an error, MissingHandlerException when nobody handled the call (no
    // handler, or "not implemented"), FormatException for a malformed reply.
    QCoro::Task<EncodableValue> invokeMethod(QString method, EncodableValue arguments = {}) const;

    // The handler answers until it is replaced or this channel (with its copies) is
    // destroyed; an empty one removes it. A handler that throws leaves the call unanswered.
    void setMethodCallHandler(MethodCallHandler handler);

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
    const StandardMethodCodec *m_codec = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
