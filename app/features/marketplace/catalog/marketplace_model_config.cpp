/*
 * Builds the model settings from JSON, keeping the slots in sent order even when configurable is
 * false, so readers must check that flag.
 */
#include "features/marketplace/catalog/marketplace_model_config.h"

#include "features/marketplace/catalog/marketplace_json.h"

MarketplaceModelConfig MarketplaceModelConfig::fromJson(const Json &json)
{
    MarketplaceModelConfig config;
    config.configurable = MarketplaceJson::onlyTrue(json, "configurable");
    for (const Json &slot : MarketplaceJson::mapList(MarketplaceJson::value(json, "slots")))
        config.slots.append(MarketplaceModelSlot::fromJson(slot));
    return config;
}
