#pragma once

#include <QCoroTask>

// Opens the application's page in the operating system's settings.
class SystemSettingsLauncher
{
public:
    virtual ~SystemSettingsLauncher() = default;

    // Whether the page opened.
    virtual QCoro::Task<bool> openAppSettings() = 0;
};
