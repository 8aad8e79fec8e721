#pragma once

#include "core/app_environment.h"

#include <QString>

// Values fixed when the application is compiled (CMake cache variables, see
// cmake/KestrinBuildSettings.cmake). An unset value reads as the empty text.
namespace BuildSettings {

struct EnvironmentValues
{
    QString apiBaseUrl;
    QString supabaseUrl;
    QString supabaseAnonKey;
    QString appVersionManagerUrl;
    QString googlePlayPackageName;
    // Scheme and host of the provider icons of the model picker.
    QString providerIconHost;
};

QString flavor();
QString androidDistributionChannel();
QString verboseLogging();
// The package information of the desktop build: the project version and the build number.
QString appVersion();
QString buildNumber();
EnvironmentValues environmentValues(AppEnvironment environment);

} // namespace BuildSettings
