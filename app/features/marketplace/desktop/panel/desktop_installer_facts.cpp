/*
 * Reads display values straight from an installer's JSON, giving an empty result where a field is
 * missing or has the wrong type. Most string fields go through text(), and filename() and
 * sizeBytes() feed extension() and megabytes(). publishedAt() and canInstall() ask the installer
 * itself instead.
 */
#include "features/marketplace/desktop/panel/desktop_installer_facts.h"

#include "features/marketplace/desktop/desktop_type_error.h"

#include "core/json.h"

using namespace Qt::StringLiterals;

namespace DesktopInstallerFacts {

namespace {

QString text(const DesktopInstaller &installer, const char *key)
{
    const Json &json = installer.json();
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? found->get<QString>() : QString();
}

} // namespace

QString filename(const DesktopInstaller &installer)
{
    return text(installer, "filename");
}

QString extension(const DesktopInstaller &installer)
{
    const QString name = filename(installer);
    // "Setup.EXE" gives "exe". Without a dot lastIndexOf() is -1, so the slice starts at 0 and the
    // whole name comes back in lower case.
    return name.sliced(name.lastIndexOf(u'.') + 1).toLower();
}

QString version(const DesktopInstaller &installer)
{
    return text(installer, "version");
}

QString notes(const DesktopInstaller &installer)
{
    return text(installer, "release_notes");
}

QString sha256(const DesktopInstaller &installer)
{
    return text(installer, "sha256");
}

// Unlike text(), tells a missing name from an empty one: an empty string in the JSON still counts
// as a name.
std::optional<QString> appName(const DesktopInstaller &installer)
{
    const Json &json = installer.json();
    const auto found = json.find("app_name");
    if (found == json.end() || !found->is_string())
        return std::nullopt;
    return found->get<QString>();
}

std::optional<qint64> sizeBytes(const DesktopInstaller &installer)
{
    const Json &json = installer.json();
    const auto found = json.find("size_bytes");
    // Accepts integers only; a size written as 12.0 or "12" counts as missing.
    if (found == json.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

std::optional<QDateTime> publishedAt(const DesktopInstaller &installer)
{
    return installer.publishedAt();
}

bool canInstall(const DesktopInstaller &installer)
{
    try {
        return installer.canInstall();
    } catch (const DesktopTypeError &) {
        // Only the type error means "not installable"; other exceptions pass through.
        return false;
    }
}

QString megabytes(const DesktopInstaller &installer)
{
    const std::optional<qint64> size = sizeBytes(installer);
    if (!size)
        return QString();
    // Divides by 1024 * 1024 as a double to keep the fraction: 13107200 bytes give "12.5".
    return QString::number(double(*size) / 1048576.0, 'f', 1);
}

} // namespace DesktopInstallerFacts
