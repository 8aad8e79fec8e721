/*
 * Paints a rounded pill that holds an icon and a one-line label, both in the colour passed in. The
 * size hint and the painting use the same paddings and the same labelFont, so a pill at its hinted
 * size has room for the whole label. A narrower pill shortens the label with an ellipsis, down to
 * a minimum that keeps just the icon. Font and fill come from the theme each time they are needed;
 * nothing of the theme is cached.
 */
#include "features/marketplace/lineup/marketplace_lineup_status.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "features/marketplace/lineup/marketplace_lineup_accessible.h"
#include "platform/scope_follower.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPaddingX = 9;
constexpr int kPaddingY = 5;
constexpr int kIcon = 14;
constexpr int kGap = 5;

} // namespace

MarketplaceLineupStatus::MarketplaceLineupStatus(QString label,
                                                 GlyphIcon::Draw icon,
                                                 QColor color,
                                                 QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_icon(std::move(icon)), m_color(color)
{
    MarketplaceLineupAccessible::install();
    setObjectName(u"marketplace-lineup-status"_s);
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // A new style can change the label font and with it the size hint, so the layout has to ask
    // again; a repaint alone would keep the old width.
    m_scopes = std::make_unique<ScopeFollower>(this, ScopeFollower::style([this]() {
                                                   updateGeometry();
                                                   update();
                                               }));
}

MarketplaceLineupStatus::~MarketplaceLineupStatus() = default;

QFont MarketplaceLineupStatus::labelFont() const
{
    QFont font = ThemeScope::of(this).textTheme.labelSmall.font();
    font.setWeight(QFont::ExtraBold);
    return font;
}

QSize MarketplaceLineupStatus::sizeHint() const
{
    const QFontMetricsF metrics(labelFont(), this);
    // The taller of icon and text line, plus both paddings: a line of 16.2 pixels is rounded up to
    // 17 and gives 27.
    const int height = std::max(kIcon, int(std::ceil(metrics.height()))) + 2 * kPaddingY;
    // Rounded up, since a width cut down to whole pixels could be too short for the label and
    // elide it.
    const int label = int(std::ceil(metrics.horizontalAdvance(m_label)));
    return {2 * kPaddingX + kIcon + kGap + label, height};
}

QSize MarketplaceLineupStatus::minimumSizeHint() const
{
    // 2 * 9 + 14 = 32 pixels wide: the label may vanish, the icon may not.
    return {2 * kPaddingX + kIcon, sizeHint().height()};
}

// ( 9 | icon 14 | 5 | label, elided | 9 ), 5 above and below.
void MarketplaceLineupStatus::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme.scheme.surface;
    fill.setAlphaF(0.9);
    QColor border = m_color;
    border.setAlphaF(0.3);
    // Inset by half a pixel so that the one-pixel border lies inside the widget and is not cut off
    // at its edges.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const int iconX = mirrored ? width() - kPaddingX - kIcon : kPaddingX;
    // Without an icon its space stays empty; the label does not move.
    if (m_icon) {
        painter.save();
        painter.translate(iconX, (height() - kIcon) / 2.0);
        // Scales a drawing 24 units wide to 14 pixels; save and restore keep this transform away
        // from the label.
        painter.scale(kIcon / 24.0, kIcon / 24.0);
        m_icon(painter, m_color);
        painter.restore();
    }
    // At 100 pixels the label gets 100 - 18 - 14 - 5 = 63; at the minimum of 32 the sum is -5,
    // which is raised to 0.
    const int textWidth = std::max(0, width() - 2 * kPaddingX - kIcon - kGap);
    const int textX = mirrored ? kPaddingX : kPaddingX + kIcon + kGap;
    painter.setFont(labelFont());
    painter.setPen(m_color);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.drawText(QRect(textX, 0, textWidth, height()),
                     Qt::AlignVCenter | Qt::AlignLeading,
                     metrics.elidedText(m_label, Qt::ElideRight, textWidth));
}
