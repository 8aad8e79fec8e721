#pragma once

#include <QString>

// Whether the organisation runs an app.
enum class MarketplaceInstallStatus {
    none,
    running,
    paused,
};

// "MarketplaceInstallStatus.<value>"
QString toText(MarketplaceInstallStatus value);
