/*
 * Pairs an environment with a package's version and build number, taken from the caller or from
 * the build settings, and formats the two for display.
 */
#include "core/app_version_info.h"

#include "core/build_settings.h"

AppVersionInfo AppVersionInfo::fromPackageInfo(AppEnvironment environment,
                                               const PackageInfo &package)
{
    return {environment, package.version, package.buildNumber};
}

AppVersionInfo AppVersionInfo::fromPlatform(AppEnvironment environment)
{
    return fromPackageInfo(environment,
                           {BuildSettings::appVersion(), BuildSettings::buildNumber()});
}

QString AppVersionInfo::displayLabel() const
{
    // Trimmed for display only; the stored fields keep their spaces, and equality still sees them.
    const QString trimmedVersion = version.trimmed();
    const QString trimmedBuild = buildNumber.trimmed();
    if (trimmedBuild.isEmpty())
        return trimmedVersion;
    return trimmedVersion + QStringLiteral(" (") + trimmedBuild + u')';
}
