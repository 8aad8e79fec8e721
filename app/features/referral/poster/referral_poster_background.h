#pragma once

#include "core/json.h"

#include <QString>

// What a poster paints behind all its elements: a fill, three glows and an optional image.
struct ReferralPosterBackground
{
    QString mode = QStringLiteral("gradient");
    QString color = QStringLiteral("#312e81");
    QString gradientFrom = QStringLiteral("#0f172a");
    QString gradientTo = QStringLiteral("#701a75");
    double gradientAngle = 135;
    QString imageUrl;
    double imageOpacity = 1;
    QString imageFit = QStringLiteral("cover");
    bool glow = true;

    // Each key missing or invalid keeps the fallback's value.
    static ReferralPosterBackground fromJson(const Json &json,
                                             const ReferralPosterBackground &fallback);
    Json toJson() const;

    bool operator==(const ReferralPosterBackground &) const = default;
};
