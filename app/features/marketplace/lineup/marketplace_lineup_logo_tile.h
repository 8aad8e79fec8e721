#pragma once

#include "core/images/cached_network_image_provider.h"
#include "core/images/image_file_cache.h"
#include "core/task_owner.h"

#include "platform/controls/glyph_icon.h"

#include <QImage>
#include <QWidget>

#include <optional>

class MarketplaceLineupLookFollower;
class ScopeFollower;

// The 56-pixel logo tile: the card's logo fitted inside rounded corners, or, without one,
// while it loads and after a failure, a plate with the icon in the primary colour.
class MarketplaceLineupLogoTile : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSide = 56;
    // Room around the tile for its 1.05 growth: the widget is that much larger than the tile.
    static constexpr int kGrowth = 2;

    explicit MarketplaceLineupLogoTile(GlyphIcon::Draw icon, QWidget *parent = nullptr);
    ~MarketplaceLineupLogoTile() override;

    // The tile inside the widget, at its bottom centre.
    QRectF tileRect() const;
    bool showsLogo() const { return !m_image.isNull(); }
    // 1.05 while raised, around the bottom centre.
    void setScale(qreal scale);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followLogo();
    QCoro::Task<> load(CachedNetworkImageProvider logo, TaskOwner::Ticket ticket);

    GlyphIcon::Draw m_icon;
    std::optional<CachedNetworkImageProvider> m_logo;
    QImage m_image;
    qreal m_scale = 1.0;
    std::unique_ptr<ScopeFollower> m_scopes;
    MarketplaceLineupLookFollower *m_look = nullptr;
    TaskOwner m_tasks;
};
