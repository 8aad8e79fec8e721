#pragma once

#include "features/marketplace/catalog/marketplace_app.h"

#include "core/http/http_headers.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>

// How a catalogue card finds and colours its pictures: references resolved against the API's
// base, credential headers only for the API's own origin, and the generated artwork's icon
// and colour from keyword rules with metadata overrides.
namespace MarketplaceArtworkRules {

// The icon and the card colour of the generated artwork.
struct Preset
{
    // One of the icon preset names ("sparkles", "presentation", ...).
    QString icon;
    QColor color;

    Preset copyWith(std::optional<QColor> newColor, std::optional<QString> newIcon) const;
    bool operator==(const Preset &) const = default;
};

// The reference resolved against base (RFC 3986); none when absent, unparseable, or when the
// result is not http or https: a server reference must never read a local file.
std::optional<QUrl> resolveAsset(const std::optional<QString> &reference, const QUrl &base);
// headers when image has base's scheme, host (any letter case) and port (defaults counting);
// none otherwise.
HttpHeaders assetHeaders(const QUrl &image, const QUrl &base, const HttpHeaders &headers);
std::optional<QColor> presetColor(const Json &value);
std::optional<QString> presetIcon(const Json &value);
bool containsAny(const QString &text, const QStringList &words);
Preset artworkPreset(const MarketplaceApp &app);
std::optional<double> setupFeeCredits(const MarketplaceApp &app);
// The twelve icon preset names.
const QStringList &iconPresets();

} // namespace MarketplaceArtworkRules
