/*
 * Draws the button icons as strokes in an 18 × 18 box and wraps them as a QIcon with a normal and
 * a disabled colour. icon() reads the theme and pixel ratio from the host and hands draw() to
 * GlyphIcon as the painting function.
 */
#include "features/referral/referral_icons.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QWidget>

namespace ReferralIcons {

namespace {

constexpr int kSize = 18;

// Strokes of 1.5 in an 18 box, as the shared icons draw 2 in 24.
void draw(QPainter &painter, Glyph glyph, const QColor &color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::copy:
        painter.drawRoundedRect(QRectF(6, 6, 9.5, 9.5), 2, 2);
        // The sheet behind is left open at its lower right, where the front sheet, starting at (6,
        // 6), hides it.
        painter.drawPolyline(
            QPolygonF({{3.5, 11.5}, {2.5, 11.5}, {2.5, 2.5}, {11.5, 2.5}, {11.5, 3.5}}));
        break;
    case Glyph::copied:
        // The tick is the shared one, fitted to the whole box.
        ControlIcons::paint(painter, ControlIcons::Glyph::check, QRectF(0, 0, kSize, kSize), color);
        break;
    case Glyph::download:
        painter.drawLine(QPointF(9, 2.5), QPointF(9, 11.5));
        painter.drawPolyline(QPolygonF({{5, 8}, {9, 12}, {13, 8}}));
        painter.drawPolyline(QPolygonF({{3, 12.5}, {3, 15.5}, {15, 15.5}, {15, 12.5}}));
        break;
    }
}

} // namespace

QIcon icon(const QWidget *host, Glyph glyph)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    // Disabled uses the same colour at reduced opacity, so it follows the theme too.
    QColor disabled = theme.scheme.onSurface;
    disabled.setAlphaF(VantleToken::kDisabledOpacity);
    // Without a host the pixel ratio is 1. The glyph is captured by value, so the function does
    // not depend on this call's variables.
    return GlyphIcon::icon(
        kSize,
        host ? host->devicePixelRatioF() : 1.0,
        {{theme.scheme.onSurface, QIcon::Normal}, {disabled, QIcon::Disabled}},
        [glyph](QPainter &painter, const QColor &color) { draw(painter, glyph, color); });
}

} // namespace ReferralIcons
