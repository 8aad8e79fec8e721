#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// One model a deployment needs, handed to it through an environment variable.
struct MarketplaceModelSlot
{
    // The variable; the key of the slot's choice in an install request.
    QString env;
    QString slot;
    QString modelType;
    // "vision" asks for image input.
    std::optional<QString> capability;
    std::optional<QString> defaultModel;
    bool required = true;
    // Empty: any model of the type.
    QStringList allowedModels;

    static MarketplaceModelSlot fromJson(const Json &json);
};
