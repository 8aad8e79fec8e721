#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class MethodChannelSystemSettingsLauncher;
class PermissionStatusReader;

// The system permissions the application asks for: the host's status reader and settings
// launcher, and the permissions page of the settings panel.
class PermissionsModule : public AppModule
{
public:
    PermissionsModule(AppServices &services, AppAreaRegistry &registry);
    ~PermissionsModule() override;

private:
    std::unique_ptr<MethodChannelSystemSettingsLauncher> m_launcher;
    std::unique_ptr<PermissionStatusReader> m_reader;
};
