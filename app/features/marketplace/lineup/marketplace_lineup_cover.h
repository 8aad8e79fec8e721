#pragma once

#include "features/marketplace/lineup/marketplace_lineup_artwork.h"
#include "features/marketplace/lineup/marketplace_lineup_logo_tile.h"
#include "features/marketplace/lineup/marketplace_lineup_rating.h"

#include <QWidget>

class MarketplaceLineupLookFollower;
class QVariantAnimation;
class ScopeFollower;

// The artwork at 1.6 to 1 with the logo row overlapping its lower edge by half a tile. While
// the card is active (and motion is allowed) the artwork zooms to 1.03, the row rises by 1/14
// of its height and the tile grows to 1.05.
class MarketplaceLineupCover : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kAspect = 1.6;

    // Takes the artwork and the rating; icon is the plate's glyph.
    MarketplaceLineupCover(MarketplaceLineupArtwork *artwork,
                           GlyphIcon::Draw icon,
                           MarketplaceLineupRating *rating = nullptr,
                           QWidget *parent = nullptr);
    ~MarketplaceLineupCover() override;

    // 0 at rest, 1 raised.
    qreal raise() const { return m_raise; }
    bool isRaised() const { return m_raisedTarget; }
    MarketplaceLineupArtwork *artwork() const { return m_artwork; }
    MarketplaceLineupLogoTile *logoTile() const { return m_tile; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void followLook();
    void applyRaise(qreal raise);
    void place();

    MarketplaceLineupArtwork *m_artwork;
    MarketplaceLineupLogoTile *m_tile;
    MarketplaceLineupRating *m_rating;
    QVariantAnimation *m_animation = nullptr;
    qreal m_raise = 0;
    bool m_raisedTarget = false;
    std::unique_ptr<ScopeFollower> m_scopes;
    MarketplaceLineupLookFollower *m_look = nullptr;
};
