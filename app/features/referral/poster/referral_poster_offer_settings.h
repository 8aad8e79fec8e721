#pragma once

#include "core/json.h"

#include <QString>

// How an offer element lays out its label and value and draws its accent bar.
struct ReferralPosterOfferSettings
{
    QString layout = QStringLiteral("vertical");
    QString verticalAlign = QStringLiteral("center");
    QString distribution = QStringLiteral("packed");
    double gap = 32;
    double labelFontSize = 22;
    double labelFontWeight = 700;
    double labelLetterSpacing = 0;
    bool accentVisible = true;
    QString accentPosition = QStringLiteral("left");
    double accentThickness = 8;
    // A fraction of the element's height (left, right) or width (top, bottom).
    double accentLength = 0.65;
    double accentInset = 24;
    double accentGap = 20;
    double accentRadius = 4;

    // Each key missing or invalid keeps the fallback's value.
    static ReferralPosterOfferSettings fromJson(const Json &json,
                                                const ReferralPosterOfferSettings &fallback);
    Json toJson() const;

    bool operator==(const ReferralPosterOfferSettings &) const = default;
};
