#pragma once

#include "core/images/cached_network_image_provider.h"
#include "core/images/image_file_cache.h"

#include <QColor>

#include <optional>

class QWidget;
class VantleColorScheme;

// What a lineup card tells the pieces inside it: whether it is active (hovered or focused
// within), its accent and the text colour on it, and its logo. Pieces outside a card use the
// theme's colours and show no hover effects.
struct MarketplaceLineupLook
{
    bool active = false;
    QColor accent;
    QColor onAccent;
    std::optional<CachedNetworkImageProvider> logo;
    // False outside a card.
    bool inCard = false;

    // The look of the card enclosing widget, found by walking up its parents.
    static MarketplaceLineupLook of(const QWidget *widget);

    // Black above a WCAG relative luminance of 0.179, white at or below it.
    static QColor onAccentFor(const QColor &accent);
    static QColor onAccentForLuminance(double luminance);
    static double relativeLuminance(const QColor &colour);
};
