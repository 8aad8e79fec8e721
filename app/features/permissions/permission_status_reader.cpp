/*
 * Asks the host about permissions over one method channel and turns the replies into plain values.
 * Both public calls go through the same helper, await its task and only then interpret the reply,
 * so a channel exception leaves them before any parsing.
 */
#include "features/permissions/permission_status_reader.h"

#include "core/method_channel.h"
#include "core/missing_handler_exception.h"

namespace {

// The parameters are taken by value, so they live in the coroutine's frame across the wait. The
// QPointer turns null once the messenger is destroyed, which then reads as a missing handler.
QCoro::Task<EncodableValue>
invoke(QPointer<BinaryMessenger> messenger, QString method, EncodableValue arguments = {})
{
    if (!messenger)
        throw MissingHandlerException(PermissionStatusReader::kChannel, method);
    const MethodChannel channel(*messenger, PermissionStatusReader::kChannel);
    QCoro::Task<EncodableValue> reply = channel.invokeMethod(method, std::move(arguments));
    co_return co_await std::move(reply);
}

} // namespace

PermissionStatusReader::PermissionStatusReader(BinaryMessenger &messenger) : m_messenger(&messenger)
{}

QCoro::Task<PermissionSnapshot> PermissionStatusReader::read() const
{
    QCoro::Task<EncodableValue> pending =
        invoke(m_messenger, QStringLiteral("getPermissionStatuses"));
    const EncodableValue reply = co_await std::move(pending);
    co_return PermissionSnapshot::fromReply(reply);
}

QCoro::Task<bool> PermissionStatusReader::request(QString permission) const
{
    EncodableValue arguments =
        EncodableMap{{EncodableValue(QStringLiteral("permission")), EncodableValue(permission)}};
    QCoro::Task<EncodableValue> pending =
        invoke(m_messenger, QStringLiteral("requestPermission"), std::move(arguments));
    const EncodableValue reply = co_await std::move(pending);
    // Null for a reply that is not a bool, which counts as not granted.
    const bool *granted = reply.as<bool>();
    co_return granted &&*granted;
}
