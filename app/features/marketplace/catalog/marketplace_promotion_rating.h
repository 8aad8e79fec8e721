#pragma once

#include <QString>

#include <optional>

// A featured app's stars (1 to 5) and its optional label.
struct MarketplacePromotionRating
{
    std::optional<QString> label;
    int stars = 1;

    bool operator==(const MarketplacePromotionRating &) const = default;
};
