#pragma once

#include <QString>

// The state of the organisation's own deployment; the order is the server's lifecycle.
enum class MarketplacePrivateAppStatus {
    notStarted,
    provisioning,
    ready,
    paused,
    failed,
};

// "MarketplacePrivateAppStatus.<value>"
QString toText(MarketplacePrivateAppStatus value);
