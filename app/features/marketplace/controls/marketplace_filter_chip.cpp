/*
 * Paints a checkable filter chip in the colours of the theme around it and tells layouts its size.
 * QAbstractButton keeps the checked, pressed and focus state; the chip adds only the hover flag,
 * set and cleared by the enter and leave events. sizeHint and paintEvent count the same paddings
 * and icon size, so they must change together or the label no longer fits.
 */
#include "features/marketplace/controls/marketplace_filter_chip.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/scope_follower.h"

#include <QFontMetrics>
#include <QPainter>

using namespace VantleToken;

namespace {

constexpr int kPaddingX = 12;

} // namespace

MarketplaceFilterChip::MarketplaceFilterChip(const QString &text,
                                             std::optional<GlyphIcon::Draw> icon,
                                             QWidget *parent)
    : QAbstractButton(parent), m_icon(std::move(icon))
{
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // A style change can alter the font as well as the colours, so the callback asks for a new
    // layout and a repaint.
    m_scopes = std::make_unique<ScopeFollower>(this, ScopeFollower::style([this] {
                                                   updateGeometry();
                                                   update();
                                               }));
}

// Defined here because unique_ptr needs the complete ScopeFollower, which the header only
// declares.
MarketplaceFilterChip::~MarketplaceFilterChip() = default;

QSize MarketplaceFilterChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A label 50 wide gives 2 * 12 + 50 = 74, and an icon adds its 18 and the gap.
    int width = 2 * kPaddingX + metrics.horizontalAdvance(text());
    if (m_icon)
        width += kIconSize + kPaddingXs;
    // A tall font makes the chip higher than 32 instead of clipping the label.
    return {width, std::max(kHeight, metrics.height() + 2 * kPaddingXs)};
}

QSize MarketplaceFilterChip::minimumSizeHint() const
{
    return sizeHint();
}

void MarketplaceFilterChip::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void MarketplaceFilterChip::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

//  ┌───────────────────────────────┐
//  │ 12 [icon 18] 4 label      12  │  32 high, fully rounded
//  └───────────────────────────────┘
void MarketplaceFilterChip::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const VantleColorScheme &scheme = theme.scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards keeps the outline, 1 wide, inside the widget and on pixel centres.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = kRadiusM;
    QColor fill = isChecked() ? scheme.secondaryContainer : QColor(Qt::transparent);
    QColor foreground = isChecked() ? scheme.onSecondaryContainer : scheme.onSurfaceVariant;
    if (!isEnabled())
        foreground = theme.colors.textDisabled;
    QColor border = isChecked() ? scheme.secondaryContainer : scheme.outline;
    // Set after the checked colour, so focus shows on a selected chip too.
    if (hasFocus())
        border = scheme.primary;
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    // Drawn over the fill but before icon and label, so the layer does not tint the ink.
    if (m_hovered || isDown()) {
        QColor layer = scheme.onSurface;
        layer.setAlphaF(isDown() ? kPressedOpacity : kHoverOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer);
        painter.drawRoundedRect(box, radius, radius);
    }
    int x = kPaddingX;
    if (m_icon) {
        painter.save();
        painter.translate(x, (height() - kIconSize) / 2.0);
        (*m_icon)(painter, foreground);
        painter.restore();
        x += kIconSize + kPaddingXs;
    }
    // The pen still belongs to the outline, or is NoPen after a hover layer, which would leave the
    // label invisible.
    painter.setPen(foreground);
    painter.setFont(font());
    painter.drawText(
        QRect(x, 0, width() - x - kPaddingX, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
