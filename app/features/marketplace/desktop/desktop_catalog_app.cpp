/*
 * Checks a catalogue entry once and then answers reads from the stored JSON. fromJson tests the
 * key types, keeps the whole entry and builds one DesktopInstaller per package object, so the
 * accessors need no error path. Releases are parsed only on demand, by releasesFor, which can
 * therefore still throw.
 */
#include "features/marketplace/desktop/desktop_catalog_app.h"

#include "features/marketplace/desktop/desktop_json.h"
#include "features/marketplace/desktop/desktop_type_error.h"

DesktopCatalogApp DesktopCatalogApp::fromJson(const Json &entry)
{
    if (!entry.is_object())
        throw DesktopTypeError(QStringLiteral("A desktop catalogue entry is not an object"));
    // The returned texts are dropped: these calls run only for the exception they throw on a wrong
    // type.
    for (const char *key : {"id", "name", "summary", "description", "publisher"})
        DesktopJson::requiredText(entry, key);
    for (const char *key : {"category", "slug", "icon_url", "preview_image_url"})
        DesktopJson::optionalText(entry, key);
    const Json &releases = DesktopJson::valueOrNull(entry, "github_releases");
    if (!releases.is_null() && !releases.is_object())
        throw DesktopTypeError(QStringLiteral("\"github_releases\" is not an object"));

    DesktopCatalogApp app;
    app.m_json = entry;
    const Json name = entry.at("name");
    // A package that is no object is passed over, while a missing "packages" throws. The keys
    // inside a package are not checked here, so a DesktopInstaller accessor may still throw later.
    for (const Json &package : DesktopJson::requiredArray(entry, "packages")) {
        if (!package.is_object())
            continue;
        Json copy = package;
        // Set on a copy, so json() keeps the entry as it came; an "app_name" already in the
        // package is overwritten.
        copy["app_name"] = name;
        app.m_installers.append(DesktopInstaller(std::move(copy)));
    }
    return app;
}

QString DesktopCatalogApp::id() const
{
    return JsonRead::string(m_json, "id");
}

QString DesktopCatalogApp::name() const
{
    return JsonRead::string(m_json, "name");
}

QString DesktopCatalogApp::summary() const
{
    return JsonRead::string(m_json, "summary");
}

QString DesktopCatalogApp::description() const
{
    return JsonRead::string(m_json, "description");
}

QString DesktopCatalogApp::publisher() const
{
    return JsonRead::string(m_json, "publisher");
}

std::optional<QString> DesktopCatalogApp::category() const
{
    return JsonRead::optionalString(m_json, "category");
}

QString DesktopCatalogApp::slug() const
{
    return JsonRead::string(m_json, "slug");
}

std::optional<QString> DesktopCatalogApp::iconUrl() const
{
    return JsonRead::optionalString(m_json, "icon_url");
}

std::optional<QString> DesktopCatalogApp::previewImageUrl() const
{
    return JsonRead::optionalString(m_json, "preview_image_url");
}

std::optional<QString> DesktopCatalogApp::githubReleasesUrl() const
{
    return JsonRead::optionalString(m_json, "github_releases_url");
}

QList<DesktopRelease> DesktopCatalogApp::releasesFor(const QString &platform,
                                                     const DesktopCodeHosts &hosts) const
{
    // Without "github_releases" this is null, the lookup below then finds null too, and the answer
    // is an empty list.
    const Json &releases = DesktopJson::valueOrNull(m_json, "github_releases");
    const Json &listed = DesktopJson::valueOrNull(releases, platform.toStdString());
    if (listed.is_null())
        return {};
    if (!listed.is_array())
        throw DesktopTypeError(
            QStringLiteral("The releases for %1 are not an array").arg(platform));
    QList<DesktopRelease> result;
    for (const Json &release : listed) {
        // An element that is no object is skipped, but an object without a valid "version" or
        // "assets" throws and ends the whole listing.
        if (release.is_object())
            result.append(DesktopRelease::fromJson(release, platform, name(), hosts));
    }
    return result;
}
