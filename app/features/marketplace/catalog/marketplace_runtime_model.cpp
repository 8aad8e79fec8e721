/*
 * Reads one catalogue model and decides whether it fits a deployment's slot. Both sides pass their
 * type through normalizeModelType, so a model sent as "text" matches a slot sent as "chat".
 */
#include "features/marketplace/catalog/marketplace_runtime_model.h"

#include "features/marketplace/catalog/marketplace_json.h"
#include "features/marketplace/catalog/marketplace_model_slot.h"

using namespace Qt::StringLiterals;

MarketplaceRuntimeModel MarketplaceRuntimeModel::fromJson(const Json &json)
{
    using namespace MarketplaceJson;
    const Json providerConfig = mapValue(value(json, "provider_config"));
    const Json modalities = mapValue(value(providerConfig, "modalities"));
    return {.name = text(json, "name"),
            .displayName = text(json, "display_name"),
            .modelType = normalizeModelType(text(json, "model_type")),
            .inputModalities = stringList(value(modalities, "input"))};
}

bool MarketplaceRuntimeModel::supports(const MarketplaceModelSlot &slot) const
{
    if (modelType != slot.modelType)
        return false;
    if (!slot.allowedModels.isEmpty() && !slot.allowedModels.contains(name))
        return false;
    // An absent capability compares unequal to "vision", so such a slot passes here, as does one
    // with any other capability.
    return slot.capability != u"vision"_s || inputModalities.contains(u"image"_s);
}
