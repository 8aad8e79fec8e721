/*
 * Builds the rounded card path and paints the state veil and outline along it, so fill, veil and
 * outline share one shape.
 */
#include "features/studio/desktop/studio_desktop_card_frame.h"

#include "core/theme/theme_scope.h"

#include <QAbstractButton>
#include <QPainter>

namespace StudioDesktopCardFrame {

QPainterPath shape(const QAbstractButton *card)
{
    QPainterPath path;
    // The half pixel inset centres a 1 wide outline on whole pixels inside the widget.
    path.addRoundedRect(QRectF(card->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    return path;
}

void paintOver(QPainter &painter, const QAbstractButton *card)
{
    const VantleColorScheme &scheme = ThemeScope::of(card).scheme;
    const QPainterPath path = shape(card);
    if (card->isDown() || card->underMouse()) {
        QColor veil = scheme.onSurface;
        // Press takes precedence over hover, which usually holds at the same time.
        veil.setAlphaF(card->isDown() ? 0.10f : 0.05f);
        painter.fillPath(path, veil);
    }
    QPen outline(card->hasFocus() ? scheme.primary : scheme.outlineVariant);
    outline.setWidthF(card->hasFocus() ? 2.0 : 1.0);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace StudioDesktopCardFrame
