/*
 * Finds the look of the nearest enclosing card, starting with the widget itself, and picks black
 * or white text for an accent from its luminance.
 */
#include "features/marketplace/lineup/marketplace_lineup_look.h"

#include "features/marketplace/lineup/marketplace_lineup_card.h"

#include <QWidget>

#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

MarketplaceLineupLook MarketplaceLineupLook::of(const QWidget *widget)
{
    for (const QWidget *ancestor = widget; ancestor != nullptr;
         ancestor = ancestor->parentWidget()) {
        if (const auto *card = qobject_cast<const MarketplaceLineupCard *>(ancestor))
            return card->look();
    }
    return {};
}

double MarketplaceLineupLook::relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

QColor MarketplaceLineupLook::onAccentFor(const QColor &accent)
{
    return onAccentForLuminance(relativeLuminance(accent));
}

QColor MarketplaceLineupLook::onAccentForLuminance(double luminance)
{
    // Both colours contrast equally where (L + 0.05)² = 1.05 * 0.05, at L ≈ 0.179. Pure red
    // (0.2126) gets black, pure blue (0.0722) white.
    return luminance > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}
