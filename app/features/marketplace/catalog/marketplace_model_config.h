#pragma once

#include "features/marketplace/catalog/marketplace_model_slot.h"

#include "core/json.h"

#include <QList>

// The model slots of a deployment; they count only when configurable.
struct MarketplaceModelConfig
{
    bool configurable = false;
    QList<MarketplaceModelSlot> slots;

    static MarketplaceModelConfig fromJson(const Json &json);
};
