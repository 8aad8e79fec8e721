/*
 * Builds the picture part of a catalogue card in one pass, inside the constructor; nothing here
 * updates it later, so a changed app or status needs a new widget. The rules in
 * MarketplaceArtworkRules choose the preset, the image address, its headers and the fee, while the
 * caller hands in the status already worked out. Two small mappings turn that status's tone and
 * icon into a theme colour and a glyph. The cover goes on top and a wrapping row of chips below
 * it.
 */
#include "features/marketplace/page/marketplace_artwork.h"

#include "features/marketplace/controls/marketplace_chip_runs.h"
#include "features/marketplace/controls/marketplace_glyphs.h"
#include "features/marketplace/lineup/marketplace_lineup_artwork.h"
#include "features/marketplace/lineup/marketplace_lineup_cover.h"
#include "features/marketplace/lineup/marketplace_lineup_rating.h"
#include "features/marketplace/lineup/marketplace_lineup_status.h"
#include "features/marketplace/page/marketplace_artwork_rules.h"
#include "features/marketplace/page/marketplace_page_keys.h"
#include "features/marketplace/page/marketplace_status_texts.h"

#include "core/images/cached_network_image_provider.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using namespace MarketplaceCardPresentation;

namespace {

constexpr int kCoverIcon = 28;
constexpr int kChipIcon = 14;
constexpr int kInset = 16;

// Tertiary and the muted tone each have a fallback for a scheme that leaves their colour invalid:
// secondary and onSurface. Muted leaves the switch, so the last return also covers a value outside
// the enum.
QColor toneColor(Tone tone, const VantleColorScheme &scheme)
{
    switch (tone) {
    case Tone::tertiary:
        return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    case Tone::secondary:
        return scheme.secondary;
    case Tone::primary:
        return scheme.primary;
    case Tone::muted:
        break;
    }
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}

MarketplaceGlyphs::Glyph statusGlyph(StatusIcon icon)
{
    using Glyph = MarketplaceGlyphs::Glyph;
    switch (icon) {
    case StatusIcon::spinner:
        return Glyph::refresh;
    case StatusIcon::check:
        return Glyph::check;
    case StatusIcon::status:
        return Glyph::status;
    case StatusIcon::pause:
        return Glyph::pause;
    case StatusIcon::download:
        break;
    }
    return Glyph::download;
}

} // namespace

MarketplaceArtwork::MarketplaceArtwork(const MarketplaceApp &app,
                                       StatusPresentation status,
                                       const QUrl &apiBase,
                                       const HttpHeaders &assetHeaders,
                                       ImageFileCache *cache,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"marketplace-artwork"_s);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    const MarketplaceArtworkRules::Preset preset = MarketplaceArtworkRules::artworkPreset(app);
    // Stays empty without a cache or when the reference does not resolve; the artwork is then
    // built from the preset colour alone.
    std::optional<CachedNetworkImageProvider> image;
    if (cache) {
        // The headers are chosen from the resolved address, not the raw reference, because a
        // relative reference has no host of its own to compare with apiBase.
        if (const std::optional<QUrl> url =
                MarketplaceArtworkRules::resolveAsset(app.cardImageUrl(), apiBase))
            image = CachedNetworkImageProvider(
                *cache,
                url->toString(QUrl::FullyEncoded),
                MarketplaceArtworkRules::assetHeaders(*url, apiBase, assetHeaders));
    }
    std::optional<MarketplacePromotionRating> promotion = app.promotionRating();
    // Null when the app carries no promotion, so the cover is made in both cases and takes the
    // missing rating as a null pointer.
    auto *rating =
        promotion ? new MarketplaceLineupRating(promotion->stars, promotion->label) : nullptr;
    m_cover = new MarketplaceLineupCover(
        new MarketplaceLineupArtwork(
            preset.color, image, MarketplacePageKeys::generatedArtwork(app.slug)),
        MarketplaceGlyphs::draw(MarketplaceGlyphs::presetGlyph(preset.icon), kCoverIcon),
        rating);
    m_cover->setObjectName(MarketplacePageKeys::artwork(app.slug));
    m_cover->logoTile()->setObjectName(MarketplacePageKeys::artworkIcon(app.slug));
    m_cover->logoTile()->setProperty("iconPreset", preset.icon);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_cover);
    // Made without a parent; adding it to the column below puts it under this widget, which then
    // owns it.
    auto *chips = new QWidget;
    chips->setObjectName(u"marketplace-artwork-chips"_s);
    auto *row = new WrapLayout(kMarketplaceChipRuns, chips);
    row->setContentsMargins(kInset, kPaddingM, kInset, 0);
    // The leading :: is needed: the new variable hides the function of the same name within its
    // own initialiser.
    const AppStrings &strings = ::strings(parent);
    auto *chip =
        new MarketplaceLineupStatus(MarketplaceStatusTexts::status(status.status, strings),
                                    MarketplaceGlyphs::draw(statusGlyph(status.icon), kChipIcon),
                                    toneColor(status.tone, theme.scheme));
    chip->setObjectName(u"marketplace-status-"_s + app.slug);
    row->addWidget(chip);
    // A fee of 25 adds a second chip after the status; a fee of 0 or a free reinstall gives
    // nullopt and the status chip stands alone.
    if (const std::optional<double> fee = MarketplaceArtworkRules::setupFeeCredits(app)) {
        auto *badge = new MarketplaceLineupStatus(
            strings.marketplaceDeploymentPrice(*fee),
            MarketplaceGlyphs::draw(MarketplaceGlyphs::Glyph::credits, kChipIcon),
            theme.scheme.primary);
        badge->setObjectName(MarketplacePageKeys::setupFee(app.slug));
        row->addWidget(badge);
    }
    column->addWidget(chips);
}
