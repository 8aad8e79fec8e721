/*
 * Opens the app's settings by invoking a method on the permissions channel and awaiting the reply.
 * The messenger is held by QPointer, so a call made after its destruction returns false instead of
 * touching it.
 */
#include "features/permissions/method_channel_system_settings_launcher.h"

#include "core/method_channel.h"
#include "core/missing_handler_exception.h"
#include "core/platform_channel_exception.h"
#include "features/permissions/permission_status_reader.h"

MethodChannelSystemSettingsLauncher::MethodChannelSystemSettingsLauncher(BinaryMessenger &messenger)
    : m_messenger(&messenger)
{}

QCoro::Task<bool> MethodChannelSystemSettingsLauncher::openAppSettings()
{
    if (!m_messenger)
        co_return false;
    const MethodChannel channel(*m_messenger, PermissionStatusReader::kChannel);
    try {
        QCoro::Task<EncodableValue> pending =
            channel.invokeMethod(QStringLiteral("openAppSettings"));
        const EncodableValue reply = co_await std::move(pending);
        // A null pointer here means the reply holds no bool, which counts as not opened.
        const bool *opened = reply.as<bool>();
        co_return opened &&*opened;
    } catch (const MissingHandlerException &) {
    } catch (const PlatformChannelException &) {
    }
    co_return false;
}
