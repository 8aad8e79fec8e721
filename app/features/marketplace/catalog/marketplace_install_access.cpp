/*
 * Builds a MarketplaceInstallAccess from the JSON fields of the same names, reading both flags
 * through onlyTrue.
 */
#include "features/marketplace/catalog/marketplace_install_access.h"

#include "features/marketplace/catalog/marketplace_json.h"

MarketplaceInstallAccess MarketplaceInstallAccess::fromJson(const Json &json)
{
    return {.installable = MarketplaceJson::onlyTrue(json, "installable"),
            .free = MarketplaceJson::onlyTrue(json, "free"),
            .reason = MarketplaceJson::text(json, "reason")};
}
