#pragma once

#include "features/marketplace/catalog/marketplace_install_access.h"
#include "features/marketplace/catalog/marketplace_private_app_status.h"

#include "core/json.h"

#include <QString>

#include <optional>

// The organisation's own deployment of a catalogue app.
struct MarketplacePrivateApp
{
    MarketplacePrivateAppStatus status = MarketplacePrivateAppStatus::notStarted;
    std::optional<double> activationPriceCredits;
    bool canActivate = false;
    bool reinstallFree = false;
    // Names the deployment in every lifecycle call.
    std::optional<QString> appSpecId;
    bool autoPauseEnabled = true;
    bool updateAvailable = false;
    MarketplaceInstallAccess access;

    static MarketplacePrivateApp fromJson(const Json &json);
};
