/*
 * Maps the JSON of an organisation's deployment onto a struct in one pass, with the status word
 * translated by statusOf. Missing flags read as false, apart from auto_pause_enabled, which reads
 * as true.
 */
#include "features/marketplace/catalog/marketplace_private_app.h"

#include "features/marketplace/catalog/marketplace_json.h"

using namespace Qt::StringLiterals;

namespace {

// The match is case-sensitive, and an unknown or missing status becomes notStarted instead of an
// error.
MarketplacePrivateAppStatus statusOf(const QString &text)
{
    if (text == u"provisioning"_s)
        return MarketplacePrivateAppStatus::provisioning;
    if (text == u"ready"_s)
        return MarketplacePrivateAppStatus::ready;
    if (text == u"paused"_s)
        return MarketplacePrivateAppStatus::paused;
    if (text == u"failed"_s)
        return MarketplacePrivateAppStatus::failed;
    return MarketplacePrivateAppStatus::notStarted;
}

} // namespace

MarketplacePrivateApp MarketplacePrivateApp::fromJson(const Json &json)
{
    using namespace MarketplaceJson;
    // The price stays absent when it is missing or unreadable, so it can be told apart from a
    // price of 0.
    return {.status = statusOf(text(json, "status")),
            .activationPriceCredits = nullableNum(value(json, "activation_price_credits")),
            .canActivate = onlyTrue(json, "can_activate"),
            .reinstallFree = onlyTrue(json, "reinstall_free"),
            .appSpecId = nullableText(json, "app_spec_id"),
            .autoPauseEnabled = notFalse(json, "auto_pause_enabled"),
            .updateAvailable = onlyTrue(json, "update_available"),
            .access = MarketplaceInstallAccess::fromJson(mapValue(value(json, "access")))};
}
