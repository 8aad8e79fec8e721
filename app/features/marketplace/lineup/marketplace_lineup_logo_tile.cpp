/*
 * Paints a card's logo, or a plate with an icon while there is no image. followLogo() compares the
 * card's logo with the one held and, when it differs, takes the cached image or starts load(),
 * which hands over its result only if its ticket is still current. Painting depends just on
 * m_image, m_icon, m_scale and the theme, so each change to them ends in update().
 */
#include "features/marketplace/lineup/marketplace_lineup_logo_tile.h"

#include "features/marketplace/lineup/marketplace_lineup_glyphs.h"
#include "features/marketplace/lineup/marketplace_lineup_look.h"
#include "features/marketplace/lineup/marketplace_lineup_look_follower.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/scope_follower.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kRadius = 12;
constexpr int kIcon = 24;

} // namespace

MarketplaceLineupLogoTile::MarketplaceLineupLogoTile(GlyphIcon::Draw icon, QWidget *parent)
    : QWidget(parent), m_icon(std::move(icon))
{
    setObjectName(u"marketplace-lineup-logo-tile"_s);
    setFixedSize(kSide + 2 * kGrowth, kSide + kGrowth + 1);
    m_scopes = std::make_unique<ScopeFollower>(this, ScopeFollower::style([this]() { update(); }));
    // Calls followLogo() at once if the parent already lies in a card; otherwise the tile starts
    // on its plate.
    m_look = new MarketplaceLineupLookFollower(this, [this]() { followLogo(); });
}

MarketplaceLineupLogoTile::~MarketplaceLineupLogoTile() = default;

QRectF MarketplaceLineupLogoTile::tileRect() const
{
    // The widget is 60 by 59 and the tile starts at (2, 3). Growing to 1.05 adds 1.4 pixels on
    // each side and 2.8 at the top, which just fits that room.
    return {qreal(kGrowth), qreal(height() - kSide), qreal(kSide), qreal(kSide)};
}

QSize MarketplaceLineupLogoTile::sizeHint() const
{
    return {kSide + 2 * kGrowth, kSide + kGrowth + 1};
}

void MarketplaceLineupLogoTile::setScale(qreal scale)
{
    if (qFuzzyCompare(m_scale, scale))
        return;
    m_scale = scale;
    update();
}

void MarketplaceLineupLogoTile::followLogo()
{
    std::optional<CachedNetworkImageProvider> logo = MarketplaceLineupLook::of(this).logo;
    if (logo == m_logo) {
        update();
        return;
    }
    m_logo = std::move(logo);
    m_image = {};
    // Done even when the new logo is empty, so that a load still running for the old one cannot
    // bring its image back.
    TaskOwner::Ticket ticket = m_tasks.supersede(u"logo");
    if (m_logo) {
        // A cached image is set before the next paint, so the plate does not flash up in between.
        if (std::optional<QImage> cached = m_logo->cachedImage())
            m_image = *cached;
        else
            runDetached(load(*m_logo, std::move(ticket)), u"lineup logo"_s);
    }
    update();
}

// Takes the provider by value: the coroutine's own copy outlasts a change of m_logo during the
// wait.
QCoro::Task<> MarketplaceLineupLogoTile::load(CachedNetworkImageProvider logo,
                                              TaskOwner::Ticket ticket)
{
    QImage image;
    try {
        QCoro::Task<QImage> resolving = logo.resolve();
        image = co_await std::move(resolving);
    } catch (...) {
        // The plate stays.
        co_return;
    }
    // Asked before a member is touched after the wait, as a later followLogo() may have moved on
    // to another logo.
    if (!ticket.isCurrent())
        co_return;
    m_image = std::move(image);
    update();
}

void MarketplaceLineupLogoTile::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled around the bottom centre, so a raised tile grows upwards and sideways.
    painter.translate(width() / 2.0, height());
    painter.scale(m_scale, m_scale);
    painter.translate(-width() / 2.0, -height());
    // Half a pixel inwards, so the 1-pixel outline lies wholly inside the tile.
    const QRectF tile = tileRect().adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath rounded;
    rounded.addRoundedRect(tile, kRadius, kRadius);
    if (!m_image.isNull()) {
        painter.setClipPath(rounded);
        // The whole logo is shown, centred: 200 by 100 becomes 55 by 27.5, with no plate behind
        // the rest.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(tile.size(), Qt::KeepAspectRatio);
        const QRectF target(tile.center().x() - fitted.width() / 2,
                            tile.center().y() - fitted.height() / 2,
                            fitted.width(),
                            fitted.height());
        painter.drawImage(target, m_image);
        return;
    }
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.setBrush(theme.scheme.surface);
    painter.drawPath(rounded);
    const QRectF iconBox(
        tile.center().x() - kIcon / 2.0, tile.center().y() - kIcon / 2.0, kIcon, kIcon);
    painter.translate(iconBox.topLeft());
    if (m_icon)
        m_icon(painter, theme.scheme.primary);
    else
        MarketplaceLineupGlyphs::appTile(painter, QRectF(0, 0, kIcon, kIcon), theme.scheme.primary);
}
