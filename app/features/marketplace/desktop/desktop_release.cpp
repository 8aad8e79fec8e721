/*
 * Turns one release record into a version, a date and a list of installers. The assets lack what
 * DesktopInstaller reads from a catalogue package, so the release's own values are written into a
 * copy of each.
 */
#include "features/marketplace/desktop/desktop_release.h"

#include "features/marketplace/desktop/desktop_json.h"

#include "core/iso_date_time.h"

DesktopRelease DesktopRelease::fromJson(const Json &release,
                                        const QString &platform,
                                        const QString &appName,
                                        const DesktopCodeHosts &hosts)
{
    DesktopRelease result;
    result.version = DesktopJson::requiredText(release, "version");
    const Json &published = DesktopJson::valueOrNull(release, "published_at");
    // A date that is no text is left unset and does not fail the release.
    if (published.is_string())
        result.publishedAt = readIsoDateTime(published.get<QString>());
    for (const Json &asset : DesktopJson::requiredArray(release, "assets")) {
        if (!asset.is_object())
            continue;
        Json copy = asset;
        // The asset's address replaces any id it had.
        copy["id"] = DesktopJson::valueOrNull(asset, "url");
        copy["platform"] = platform;
        copy["version"] = result.version;
        copy["app_name"] = appName;
        copy["published_at"] = published;
        DesktopInstaller installer(std::move(copy));
        // An asset with a missing or foreign address is dropped, so a release can end up with no
        // installers.
        if (installer.githubUrl(hosts))
            result.installers.append(std::move(installer));
    }
    return result;
}
