/*
 * Stacks the artwork, logo tile and optional rating by hand, without a layout, and animates them
 * together as the card becomes active. followLook() turns the look into a target of 0 or 1, the
 * animation feeds values between them to applyRaise(), and that sets zoom, tile scale and position
 * from the single value m_raise. place() computes the geometry and also runs on each resize.
 */
#include "features/marketplace/lineup/marketplace_lineup_cover.h"

#include "features/marketplace/lineup/marketplace_lineup_look.h"
#include "features/marketplace/lineup/marketplace_lineup_look_follower.h"

#include "platform/reduced_motion.h"
#include "platform/scope_follower.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The half of the tile that hangs below the artwork; it is added to the height asked for and taken
// off again in place().
constexpr int kBelow = MarketplaceLineupLogoTile::kSide / 2;
constexpr int kInset = 16;
constexpr int kDurationMs = 200;
constexpr qreal kArtworkZoom = 0.03;
constexpr qreal kTileGrowth = 0.05;

int artworkHeight(int width)
{
    // A width of 320 gives 320 / 1.6 = 200; with 28 below for the 56-pixel tile, the cover is 228
    // high.
    return int(std::round(width / MarketplaceLineupCover::kAspect));
}

} // namespace

MarketplaceLineupCover::MarketplaceLineupCover(MarketplaceLineupArtwork *artwork,
                                               GlyphIcon::Draw icon,
                                               MarketplaceLineupRating *rating,
                                               QWidget *parent)
    : QWidget(parent)
    , m_artwork(artwork)
    , m_tile(new MarketplaceLineupLogoTile(std::move(icon), this))
    , m_rating(rating)
{
    setObjectName(u"marketplace-lineup-cover"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Layouts consult heightForWidth() through this flag, so the artwork keeps its ratio as the
    // card's width changes.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_artwork->setParent(this);
    // The tile was created first, so the artwork, parented after it, would lie on top; raising
    // restores the order.
    m_tile->raise();
    if (m_rating != nullptr) {
        m_rating->setParent(this);
        m_rating->raise();
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kDurationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        applyRaise(value.toReal());
    });
    m_scopes = std::make_unique<ScopeFollower>(this, ScopeFollower::style([this]() { update(); }));
    m_look = new MarketplaceLineupLookFollower(this, [this]() { followLook(); });
}

MarketplaceLineupCover::~MarketplaceLineupCover() = default;

bool MarketplaceLineupCover::hasHeightForWidth() const
{
    return true;
}

int MarketplaceLineupCover::heightForWidth(int width) const
{
    return artworkHeight(width) + kBelow;
}

QSize MarketplaceLineupCover::sizeHint() const
{
    return {320, heightForWidth(320)};
}

void MarketplaceLineupCover::followLook()
{
    // Under reduced motion the cover counts as not raised even while the card is active.
    const bool raised =
        MarketplaceLineupLook::of(this).active && !ReducedMotion::instance().isReduced();
    // A look change that leaves the target alone, such as a new accent, must not restart a running
    // animation.
    if (raised == m_raisedTarget)
        return;
    m_raisedTarget = raised;
    m_animation->stop();
    const qreal target = raised ? 1.0 : 0.0;
    if (ReducedMotion::instance().isReduced() || !isVisible()) {
        applyRaise(target);
        return;
    }
    // Continues from the current value, so a reversal halfway does not jump.
    m_animation->setStartValue(m_raise);
    m_animation->setEndValue(target);
    m_animation->start();
}

void MarketplaceLineupCover::applyRaise(qreal raise)
{
    // Stored first because place() derives the lift from it. At 0.5 the artwork is at 1.015, the
    // tile at 1.025 and the row 2 pixels up.
    m_raise = raise;
    m_artwork->setZoom(1.0 + kArtworkZoom * raise);
    m_tile->setScale(1.0 + kTileGrowth * raise);
    place();
}

void MarketplaceLineupCover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// | artwork, width x width / 1.6                     |
// | 16 | tile 56 (half over the artwork) ... rating | 16 |, bottom-aligned, 28 below the art.
void MarketplaceLineupCover::place()
{
    // Clamped because the cover can be given less height than the overhang needs.
    const int art = std::max(0, height() - kBelow);
    m_artwork->setGeometry(0, 0, width(), art);
    const qreal rowHeight = MarketplaceLineupLogoTile::kSide;
    // 56 / 14 = 4 pixels at full raise, rounded to whole pixels in between.
    const int lift = int(std::round(rowHeight / 14.0 * m_raise));
    const int bottom = height() - lift;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const QSize tileSize = m_tile->size();
    // The tile's widget starts kGrowth before its kSide square on either side of the mirroring, so
    // the square itself sits kInset from the edge.
    const int tileX = mirrored ? width() - kInset - MarketplaceLineupLogoTile::kSide -
                                     MarketplaceLineupLogoTile::kGrowth
                               : kInset - MarketplaceLineupLogoTile::kGrowth;
    m_tile->setGeometry(tileX, bottom - tileSize.height(), tileSize.width(), tileSize.height());
    if (m_rating != nullptr) {
        // No layout sizes the rating, so its own hint is used. It shares the tile's bottom line
        // and takes the opposite end of the row.
        const QSize ratingSize = m_rating->sizeHint();
        const int ratingX = mirrored ? kInset : width() - kInset - ratingSize.width();
        m_rating->setGeometry(
            ratingX, bottom - ratingSize.height(), ratingSize.width(), ratingSize.height());
    }
    update();
}
