#pragma once

#include "features/marketplace/desktop/desktop_installer.h"

#include <QString>

// A verified installer kept in the account's cache.
struct DesktopDownload
{
    DesktopInstaller installer;
    // The installer file inside the cache.
    QString file;
};
