/*
 * Decides whether an installer fits this machine and picks the best fit from a list.
 * chooseInstaller filters with supports, which compares platform and arch first and leaves the
 * version to versionAtLeast. Versions are compared as lists of numbers, and one that cannot be
 * parsed counts as not supported.
 */
#include "features/marketplace/desktop/desktop_device.h"

#include <algorithm>

namespace {

std::optional<QList<qulonglong>> components(const QString &version)
{
    QList<qulonglong> numbers;
    for (const QString &part : version.split(u'.')) {
        // toULongLong alone would also take a sign or surrounding spaces. An empty part, as in
        // "14..1", fails here, and a number too large leaves ok false.
        const bool digits = !part.isEmpty() && std::all_of(part.cbegin(), part.cend(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        });
        bool ok = false;
        const qulonglong number = digits ? part.toULongLong(&ok) : 0;
        if (!ok)
            return std::nullopt;
        numbers.append(number);
    }
    return numbers;
}

} // namespace

bool DesktopDevice::supports(const DesktopInstaller &installer) const
{
    if (installer.platform() != platform)
        return false;
    const QString installerArch = installer.arch();
    if (installerArch != arch && installerArch != u"universal")
        return false;
    return versionAtLeast(version, installer.minimumOs());
}

std::optional<DesktopInstaller>
DesktopDevice::chooseInstaller(const QList<DesktopInstaller> &installers) const
{
    std::optional<DesktopInstaller> lastAccepted;
    for (const DesktopInstaller &installer : installers) {
        if (!supports(installer))
            continue;
        if (installer.arch() == arch)
            return installer;
        // Not of the device's own arch, so "universal"; the search goes on because an exact match
        // may still follow.
        lastAccepted = installer;
    }
    return lastAccepted;
}

bool DesktopDevice::versionAtLeast(const QString &version, const QString &minimum)
{
    const std::optional<QList<qulonglong>> have = components(version);
    const std::optional<QList<qulonglong>> need = components(minimum);
    if (!have || !need)
        return false;
    const qsizetype length = std::max(have->size(), need->size());
    for (qsizetype i = 0; i < length; ++i) {
        // "10.15" against "10.9" is decided by 15 > 9; "14" against "14.0.1" compares 14, 0 and
        // then 0 with 1, so it is false.
        const qulonglong a = have->value(i, 0);
        const qulonglong b = need->value(i, 0);
        if (a != b)
            return a > b;
    }
    return true;
}
