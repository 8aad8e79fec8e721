#pragma once

#include "core/json.h"

#include <QString>

// Whether the organisation may install a private app, and why not.
struct MarketplaceInstallAccess
{
    bool installable = false;
    bool free = false;
    // "coming_soon" reads as coming soon.
    QString reason;

    static MarketplaceInstallAccess fromJson(const Json &json);
};
