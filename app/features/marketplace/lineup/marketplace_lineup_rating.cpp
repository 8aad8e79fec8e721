/*
 * Paints a fixed row of five stars and offers the whole rating to screen readers as one accessible
 * name. The constructor brings the star count into range, then gives a ScopeFollower two
 * callbacks: one rebuilds the accessible name, the other repaints. The star colour is not stored
 * but read from the theme at each paint, so a repaint is enough to pick up a new theme.
 */
#include "features/marketplace/lineup/marketplace_lineup_rating.h"

#include "features/marketplace/lineup/marketplace_lineup_accessible.h"
#include "features/marketplace/lineup/marketplace_lineup_glyphs.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/scope_follower.h"

#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStar = 14;
constexpr int kGap = 2;
constexpr int kCount = 5;
constexpr qreal kFadedOpacity = 0.45;

} // namespace

// The count is clamped to 1 to 5: 0 becomes one star and 9 becomes five, in the painting and in
// the accessible name alike.
MarketplaceLineupRating::MarketplaceLineupRating(int stars,
                                                 std::optional<QString> label,
                                                 QWidget *parent)
    : QWidget(parent), m_stars(std::clamp(stars, 1, kCount)), m_label(std::move(label))
{
    MarketplaceLineupAccessible::install();
    setObjectName(u"marketplace-lineup-rating"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_scopes = std::make_unique<ScopeFollower>(
        this, ScopeFollower::each([this]() { refreshTexts(); }, [this]() { update(); }));
    refreshTexts();
}

MarketplaceLineupRating::~MarketplaceLineupRating() = default;

void MarketplaceLineupRating::refreshTexts()
{
    setAccessibleName(strings(this).marketplacePromotionRating(m_stars, m_label));
}

QColor MarketplaceLineupRating::starColor() const
{
    const bool dark = ThemeScope::of(this).brightness == VantleBrightness::Dark;
    return dark ? QColor(0xFF, 0xD5, 0x4F) : QColor(0xFF, 0x8F, 0x00);
}

QSize MarketplaceLineupRating::sizeHint() const
{
    // 5 * 14 + 4 * 2 = 78 pixels wide and 14 high; the fixed size policy holds the widget to it.
    return {kCount * kStar + (kCount - 1) * kGap, kStar};
}

void MarketplaceLineupRating::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor faded = starColor();
    faded.setAlphaF(kFadedOpacity);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < kCount; ++i) {
        // Right to left, star 0 takes slot 4 at x = 4 * 16 = 64, so the filled stars start from
        // the right edge.
        const int slot = mirrored ? kCount - 1 - i : i;
        const QRectF box(slot * (kStar + kGap), 0, kStar, kStar);
        const bool filled = i < m_stars;
        MarketplaceLineupGlyphs::star(painter, box, filled ? starColor() : faded, filled);
    }
}
