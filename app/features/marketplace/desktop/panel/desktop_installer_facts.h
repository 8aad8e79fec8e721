#pragma once

#include "features/marketplace/desktop/desktop_installer.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the panel's views show of an installer, read without the accessors' type checks: a
// missing or mistyped value is empty (or not installable), so a card, the dialog or a row can
// never throw from a paint or an event handler.
namespace DesktopInstallerFacts {

QString filename(const DesktopInstaller &installer);
// The lower-cased part after the last "." of the filename.
QString extension(const DesktopInstaller &installer);
QString version(const DesktopInstaller &installer);
QString notes(const DesktopInstaller &installer);
QString sha256(const DesktopInstaller &installer);
std::optional<QString> appName(const DesktopInstaller &installer);
std::optional<qint64> sizeBytes(const DesktopInstaller &installer);
std::optional<QDateTime> publishedAt(const DesktopInstaller &installer);
// DesktopInstaller::canInstall, false where that would throw.
bool canInstall(const DesktopInstaller &installer);
// The size in MB with one decimal, empty without a size.
QString megabytes(const DesktopInstaller &installer);

} // namespace DesktopInstallerFacts
