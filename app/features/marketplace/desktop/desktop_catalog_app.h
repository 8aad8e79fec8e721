#pragma once

#include "features/marketplace/desktop/desktop_code_hosts.h"
#include "features/marketplace/desktop/desktop_installer.h"
#include "features/marketplace/desktop/desktop_release.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// One entry of the desktop catalogue, kept as its JSON object. Its keys are checked when it
// is made, so that reading it later (in a view, while painting) cannot fail.
class DesktopCatalogApp
{
public:
    // Throws DesktopTypeError unless entry is an object whose "id", "name", "summary",
    // "description" and "publisher" are texts and whose "packages" is an array (and whose
    // optional texts and "github_releases" have their types when present).
    static DesktopCatalogApp fromJson(const Json &entry);

    const Json &json() const { return m_json; }
    QString id() const;
    QString name() const;
    QString summary() const;
    QString description() const;
    QString publisher() const;
    std::optional<QString> category() const;
    // Empty when absent.
    QString slug() const;
    std::optional<QString> iconUrl() const;
    std::optional<QString> previewImageUrl() const;
    // The releases page, when it is a text.
    std::optional<QString> githubReleasesUrl() const;
    // The objects of "packages" in order, each carrying the entry's name as "app_name".
    const QList<DesktopInstaller> &installers() const { return m_installers; }
    // The releases listed for platform. Throws DesktopTypeError when they are not an array
    // of releases.
    QList<DesktopRelease> releasesFor(const QString &platform,
                                      const DesktopCodeHosts &hosts = {}) const;

private:
    DesktopCatalogApp() = default;

    Json m_json;
    QList<DesktopInstaller> m_installers;
};
