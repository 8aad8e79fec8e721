#pragma once

#include "features/referral/poster/referral_poster_background.h"
#include "features/referral/poster/referral_poster_element.h"
#include "features/referral/poster/referral_poster_layout_group.h"

#include "core/json.h"

#include <QList>

struct ReferralPosterCopy;

// A poster design as the server publishes it, normalised into bounded values: a canvas, its
// background, the elements in painting order and the layout groups that may place them.
struct ReferralPosterDesign
{
    static constexpr int kMinCanvasSide = 320;
    static constexpr int kMaxCanvasSide = 4096;
    static constexpr qsizetype kMaxElements = 32;
    static constexpr qsizetype kMaxLayoutGroups = 12;

    int width = 1080;
    int height = 1440;
    ReferralPosterBackground background;
    // At most kMaxElements from the server, and the QR element restored when none was left.
    QList<ReferralPosterElement> elements;
    QList<ReferralPosterLayoutGroup> layoutGroups;

    // Never fails: whatever is missing or invalid comes from the default design.
    static ReferralPosterDesign fromJson(const Json &json);
    Json toJson() const;

    // The elements with the positions their layout groups give them for copy, in the same
    // order; see ReferralPosterLayout.
    QList<ReferralPosterElement> resolvedElements(const ReferralPosterCopy &copy) const;

    bool operator==(const ReferralPosterDesign &) const = default;
};
