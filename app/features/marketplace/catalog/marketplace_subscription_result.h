#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// The answer to a subscription: the API key, shown once.
struct MarketplaceSubscriptionResult
{
    std::optional<QString> apiKey;

    static MarketplaceSubscriptionResult fromJson(const Json &json);
};
