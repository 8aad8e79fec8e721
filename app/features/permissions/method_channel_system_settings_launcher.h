#pragma once

#include "features/permissions/system_settings_launcher.h"

#include <QPointer>

class BinaryMessenger;

// Asks the host to open the settings on "vantle/system_settings". A host without a handler,
// a host error and an empty reply all mean not opened; other failures are passed on.
class MethodChannelSystemSettingsLauncher : public SystemSettingsLauncher
{
public:
    explicit MethodChannelSystemSettingsLauncher(BinaryMessenger &messenger);

    QCoro::Task<bool> openAppSettings() override;

private:
    QPointer<BinaryMessenger> m_messenger;
};
