/*
 * Paints a card's picture in layers: a gradient, then either the loaded image or panels drawn from
 * the colour, then two edge lines. The constructor takes a cached image at once or starts load(),
 * which stores its result in m_image and asks for a repaint. Whether m_image is null decides which
 * artwork is painted and whether a generated key is reported. setZoom() changes the scale used by
 * the next paint.
 */
#include "features/marketplace/lineup/marketplace_lineup_artwork.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/scope_follower.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// Multiplies instead of replacing, so a colour that is already translucent stays so: alpha 0.5 in
// the colour and 0.2 here give 0.1.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha * colour.alphaF());
    return colour;
}

// A panel turned by angle around its centre, with its rounded border and a soft shadow.
void panel(
    QPainter &painter, const QRectF &box, qreal angle, const QColor &fill, const QColor &border)
{
    painter.save();
    painter.translate(box.center());
    painter.rotate(qRadiansToDegrees(angle));
    // The origin now sits at the box's centre, so the rectangle is laid out around zero and turns
    // in place.
    const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    // The shadow: black at 8 %, 7 down, spread over a 16-pixel blur by a few faint layers.
    painter.setPen(Qt::NoPen);
    // Layers grow by 12, 9, 6 and 3 pixels, each with alpha int(5.1) = 5 of 255. They overlap most
    // near the panel, so the shadow is darkest there and fades outwards.
    for (int i = 4; i >= 1; --i) {
        const qreal grow = i * 3.0;
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.08 / 4)));
        painter.drawRoundedRect(
            local.translated(0, 7).adjusted(-grow, -grow, grow, grow), 16 + grow, 16 + grow);
    }
    painter.setBrush(fill);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(local, 16, 16);
    painter.restore();
}

} // namespace

MarketplaceLineupArtwork::MarketplaceLineupArtwork(QColor color,
                                                   std::optional<CachedNetworkImageProvider> image,
                                                   QString generatedKey,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_provider(std::move(image))
    , m_generatedKey(std::move(generatedKey))
{
    setObjectName(u"marketplace-lineup-artwork"_s);
    m_scopes = std::make_unique<ScopeFollower>(this, ScopeFollower::style([this]() { update(); }));
    if (m_provider) {
        // A cached image is ready for the first paint, which avoids showing the generated artwork
        // for a moment.
        if (std::optional<QImage> cached = m_provider->cachedImage())
            m_image = *cached;
        else
            runDetached(load(*m_provider), u"lineup artwork"_s);
    }
}

MarketplaceLineupArtwork::~MarketplaceLineupArtwork() = default;

QString MarketplaceLineupArtwork::shownGeneratedKey() const
{
    return m_image.isNull() ? m_generatedKey : QString();
}

void MarketplaceLineupArtwork::setZoom(qreal zoom)
{
    // Animation steps that do not change the scale cause no repaint.
    if (qFuzzyCompare(m_zoom, zoom))
        return;
    m_zoom = zoom;
    update();
}

// The provider is taken by value so that the coroutine keeps its own copy while it is suspended,
// whatever happens to the widget.
QCoro::Task<> MarketplaceLineupArtwork::load(CachedNetworkImageProvider image)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    QImage loaded;
    try {
        QCoro::Task<QImage> resolving = image.resolve();
        loaded = co_await std::move(resolving);
    } catch (...) {
        // The generated artwork stays.
        co_return;
    }
    // The widget may be gone by the time the load resumes, so no member is touched before this
    // check.
    if (!alive)
        co_return;
    // A null result leaves the generated artwork in place, since painting tests m_image.isNull().
    m_image = std::move(loaded);
    update();
}

void MarketplaceLineupArtwork::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Clipping comes before the scale, so the zoomed drawing is cut at the widget's edges.
    painter.setClipRect(rect());
    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin, scaling and moving back keeps the centre fixed while
    // zooming.
    painter.translate(centre);
    painter.scale(m_zoom, m_zoom);
    painter.translate(-centre);

    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, withAlpha(m_color, 0.2));
    gradient.setColorAt(0.55, theme.scheme.surface);
    gradient.setColorAt(1, theme.scheme.surfaceContainerHighest);
    // Painted under the image too, so transparent parts of an image show the gradient.
    painter.fillRect(rect(), gradient);

    if (!m_image.isNull()) {
        // Covers the area without distortion and cuts the overflow evenly. A 100 x 100 image in a
        // 320 x 200 widget becomes 320 x 320 with its top at 100 - 160 = -60.
        const QSizeF covered =
            QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(centre.x() - covered.width() / 2,
                            centre.y() - covered.height() / 2,
                            covered.width(),
                            covered.height());
        painter.drawImage(target, m_image);
    } else {
        paintGenerated(painter, width());
    }
    // The edges of the area stay still while the drawing zooms.
    painter.resetTransform();
    // Without antialiasing the one-pixel lines stay crisp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, 0, width(), 1), theme.scheme.outlineVariant);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme.scheme.outlineVariant);
}

// Back panel: 0.3 w x 84 at (0.12 w, 30), -0.1 rad. Front panel: 0.38 w x 80, right edge
// 0.11 w in, top 36, +0.06 rad, padded 12: two bars (5 high, 0.14 w and 0.2 w, 7 apart) at the
// top and three 21-pixel blocks 5 apart at the bottom.
void MarketplaceLineupArtwork::paintGenerated(QPainter &painter, qreal w) const
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor surface = theme.scheme.surface;
    const QColor muted = theme.scheme.onSurfaceVariant;
    const QColor border = withAlpha(surface, 0.9);

    panel(painter, QRectF(0.12 * w, 30, 0.3 * w, 84), -0.1, withAlpha(surface, 0.66), border);

    // At w = 320 the left edge is 320 - 35.2 - 121.6 = 163.2 and the width 121.6.
    const QRectF front(w - 0.11 * w - 0.38 * w, 36, 0.38 * w, 80);
    panel(painter, front, 0.06, withAlpha(surface, 0.78), border);

    painter.save();
    // panel() restored the painter, so the same turn of 0.06 rad is applied again to keep the
    // contents aligned with the front panel.
    painter.translate(front.center());
    painter.rotate(qRadiansToDegrees(0.06));
    const QRectF inner =
        QRectF(-front.width() / 2, -front.height() / 2, front.width(), front.height())
            .adjusted(12, 12, -12, -12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(muted, 0.18));
    painter.drawRoundedRect(QRectF(inner.left(), inner.top(), 0.14 * w, 5), 2.5, 2.5);
    painter.setBrush(withAlpha(muted, 0.12));
    painter.drawRoundedRect(QRectF(inner.left(), inner.top() + 12, 0.2 * w, 5), 2.5, 2.5);
    // Three blocks and two gaps of 5 fill the inner width: at w = 320 that is (97.6 - 10) / 3 =
    // 29.2 each.
    const qreal blockWidth = (inner.width() - 2 * 5) / 3;
    for (int i = 0; i < 3; ++i) {
        // The first block carries the app's colour; the other two are neutral.
        painter.setBrush(i == 0 ? withAlpha(m_color, 0.2) : withAlpha(muted, 0.1));
        painter.drawRoundedRect(
            QRectF(inner.left() + i * (blockWidth + 5), inner.bottom() - 21, blockWidth, 21), 6, 6);
    }
    painter.restore();
}
