/*
 * Paints a rounded, outlined card behind its child widgets, reading the theme on every paint.
 */
#include "features/account/org_card_frame.h"

#include "core/theme/theme_scope.h"

#include <QPainter>

void OrgCardFrame::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = theme.components.card.radius;
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.setBrush(theme.components.card.background);
    // The half-pixel inset keeps the outline inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
