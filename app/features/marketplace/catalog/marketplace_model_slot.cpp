/*
 * Fills a slot from one JSON object without failing on gaps: an absent model_type reads as "chat",
 * an absent required as true, and absent allowed_models as an empty list.
 */
#include "features/marketplace/catalog/marketplace_model_slot.h"

#include "features/marketplace/catalog/marketplace_json.h"

MarketplaceModelSlot MarketplaceModelSlot::fromJson(const Json &json)
{
    using namespace MarketplaceJson;
    return {.env = text(json, "env"),
            .slot = text(json, "slot"),
            .modelType = normalizeModelType(text(json, "model_type")),
            .capability = nullableText(json, "capability"),
            .defaultModel = nullableText(json, "default"),
            .required = notFalse(json, "required"),
            .allowedModels = stringList(value(json, "allowed_models"))};
}
