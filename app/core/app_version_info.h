#pragma once

#include "core/app_environment.h"

#include <QString>

// What the platform reports about the installed package.
struct PackageInfo
{
    QString version;
    QString buildNumber;
};

// The running build, for the version label and the update check.
struct AppVersionInfo
{
    AppEnvironment environment = AppEnvironment::dev;
    QString version;
    QString buildNumber;

    static AppVersionInfo fromPackageInfo(AppEnvironment environment, const PackageInfo &package);
    // On the desktop the package information is compiled in: the project version and
    // KESTRIN_BUILD_NUMBER.
    static AppVersionInfo fromPlatform(AppEnvironment environment);

    // "1.2.0 (7)", or "1.2.0" without a build number; both parts trimmed.
    QString displayLabel() const;

    friend bool operator==(const AppVersionInfo &, const AppVersionInfo &) = default;
};
