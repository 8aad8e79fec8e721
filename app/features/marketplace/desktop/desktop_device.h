#pragma once

#include "features/marketplace/desktop/desktop_installer.h"

#include <QList>
#include <QString>

#include <optional>

// The machine as the host reports it.
struct DesktopDevice
{
    // "macos" or "windows".
    QString platform;
    // "arm64" or "x64".
    QString arch;
    // Dot-separated integers.
    QString version;

    // Same platform, the same arch or "universal", and a version at least the installer's
    // "min_os". Throws DesktopTypeError when one of those keys is no text.
    bool supports(const DesktopInstaller &installer) const;
    // Of the installers this device supports, the first of its own arch, else the last one
    // (a "universal" one); none when it supports none.
    std::optional<DesktopInstaller>
    chooseInstaller(const QList<DesktopInstaller> &installers) const;

    // Compares dot-separated integers, a missing component counting as 0; false when a
    // component of either is no number.
    static bool versionAtLeast(const QString &version, const QString &minimum);
};
