#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

struct MarketplaceModelSlot;

// A model of the model catalogue that a deployment's slot may take.
struct MarketplaceRuntimeModel
{
    QString name;
    QString displayName;
    QString modelType;
    QStringList inputModalities;

    static MarketplaceRuntimeModel fromJson(const Json &json);

    // Same type, allowed by the slot's list (when it has one), and image input for "vision".
    bool supports(const MarketplaceModelSlot &slot) const;
};
