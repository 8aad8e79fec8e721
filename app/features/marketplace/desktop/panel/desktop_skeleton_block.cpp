/*
 * Paints one rounded placeholder box in a faint tint of the theme's onSurface colour, repainting
 * when the style that applies to the widget changes.
 */
#include "features/marketplace/desktop/panel/desktop_skeleton_block.h"

#include "core/theme/theme_scope.h"
#include "platform/scope_follower.h"

#include <QPainter>

namespace {

constexpr qreal kRadius = 6;
constexpr qreal kFillOpacity = 0.12;

} // namespace

DesktopSkeletonBlock::DesktopSkeletonBlock(int width, int height, QWidget *parent)
    : QWidget(parent), m_width(width), m_height(height)
{
    // A negative width means no fixed width: the layout stretches the block, and sizeHint()
    // reports 0 so that it asks for no minimum of its own.
    if (m_width < 0)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setFixedSize(m_width, m_height);
    // Needed for the stretching case, where the size policy alone would not set m_height.
    setFixedHeight(m_height);
    m_scopes = std::make_unique<ScopeFollower>(this, ScopeFollower::style([this] { update(); }));
}

DesktopSkeletonBlock::~DesktopSkeletonBlock() = default;

QSize DesktopSkeletonBlock::sizeHint() const
{
    return {m_width < 0 ? 0 : m_width, m_height};
}

void DesktopSkeletonBlock::paintEvent(QPaintEvent *)
{
    QColor fill = ThemeScope::of(this).scheme.onSurface;
    fill.setAlphaF(kFillOpacity);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}
