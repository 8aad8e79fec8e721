/*
 * Keeps the object names in one place, so that the code naming a widget and the code finding it
 * agree: functions for parts that exist per app, constants for the others.
 */
#pragma once

#include <QString>

// The object names of a catalogue card's parts, by app slug, for tests and other code.
namespace MarketplacePageKeys {

// The slug "notes" gives "marketplace-card-notes"; an empty slug leaves the bare prefix, which
// would be the same for two such apps.
inline QString card(const QString &slug)
{
    return QStringLiteral("marketplace-card-") + slug;
}
inline QString primaryAction(const QString &slug)
{
    return QStringLiteral("marketplace-primary-action-") + slug;
}
inline QString artwork(const QString &slug)
{
    return QStringLiteral("marketplace-artwork-") + slug;
}
inline QString artworkIcon(const QString &slug)
{
    return QStringLiteral("marketplace-artwork-icon-") + slug;
}
inline QString generatedArtwork(const QString &slug)
{
    return QStringLiteral("marketplace-generated-artwork-") + slug;
}
inline QString setupFee(const QString &slug)
{
    return QStringLiteral("marketplace-setup-fee-") + slug;
}

inline const QString kHeroArtwork = QStringLiteral("marketplace-hero-artwork");
inline const QString kSearch = QStringLiteral("marketplace-search");
inline const QString kRetry = QStringLiteral("marketplace-retry");
inline const QString kCatalog = QStringLiteral("marketplace-catalog");

} // namespace MarketplacePageKeys
