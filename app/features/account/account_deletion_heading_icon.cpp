/*
 * Paints one small line icon, chosen by glyph and coloured by role. Both are fixed at
 * construction; the theme is looked up on each paint, so the widget stores no colour. Shapes are
 * given in grid units and scaled to the widget's rectangle, which lets the drawing code stay free
 * of pixel sizes.
 */
#include "features/account/account_deletion_heading_icon.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kIconSize = 22;

} // namespace

AccountDeletionHeadingIcon::AccountDeletionHeadingIcon(Glyph glyph, Role role, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_role(role)
{
    setFixedSize(kIconSize, kIconSize);
    // Clicks on the icon go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AccountDeletionHeadingIcon::sizeHint() const
{
    return {kIconSize, kIconSize};
}

// Drawn on the 24-unit grid of the line icons.
void AccountDeletionHeadingIcon::paintEvent(QPaintEvent *)
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    // Secondary is the starting value and also the fallback for the tertiary role in a theme
    // without a valid tertiary colour.
    QColor color = scheme.secondary;
    if (m_role == Role::error)
        color = scheme.error;
    else if (m_role == Role::tertiary)
        color = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    QPainter painter(this);
    const QRectF box(rect());
    GlyphIcon::setUpStroke(painter, box, color);
    // On a 24-unit grid the 22 px box makes a unit about 0.917 px, so at(12, 3) lands near (11,
    // 2.75).
    const qreal u = GlyphIcon::unit(box);
    const auto at = [u](qreal x, qreal y) {
        return QPointF(x * u, y * u);
    };
    switch (m_glyph) {
    case Glyph::warning: {
        QPainterPath triangle;
        triangle.moveTo(at(12, 3));
        triangle.lineTo(at(22, 20));
        triangle.lineTo(at(2, 20));
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.drawLine(at(12, 9), at(12, 14));
        painter.drawPoint(at(12, 17));
        break;
    }
    case Glyph::billing:
        painter.drawRoundedRect(QRectF(at(2, 5), at(22, 19)), 2 * u, 2 * u);
        painter.drawLine(at(2, 10), at(22, 10));
        painter.drawLine(at(6, 15), at(10, 15));
        break;
    case Glyph::workspaces:
        painter.drawRect(QRectF(at(3, 3), at(10, 10)));
        painter.drawRect(QRectF(at(14, 3), at(21, 10)));
        painter.drawRect(QRectF(at(3, 14), at(10, 21)));
        painter.drawRect(QRectF(at(14, 14), at(21, 21)));
        break;
    case Glyph::people:
        painter.drawEllipse(at(9, 8), 3.5 * u, 3.5 * u);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. 180 *
        // 16 draws the upper half, which ends at y = 20, so the rectangle may reach down to 26
        // without anything being drawn outside the grid.
        painter.drawArc(QRectF(at(2, 14), at(16, 26)), 0, 180 * 16);
        painter.drawEllipse(at(17, 9), 2.5 * u, 2.5 * u);
        // The arc stops at 120 degrees, at x = 18 - 4 * 0.5 = 16, which is the right edge of the
        // front figure's arc; a full half circle would run into it.
        painter.drawArc(QRectF(at(14, 15), at(22, 23)), 0, 120 * 16);
        break;
    case Glyph::shield: {
        QPainterPath shield;
        shield.moveTo(at(12, 2));
        shield.lineTo(at(20, 5));
        shield.lineTo(at(20, 11));
        // The two curves mirror each other about x = 12 and meet at the tip, so a change to one
        // needs the same change in the other.
        shield.cubicTo(at(20, 16), at(16, 20), at(12, 22));
        shield.cubicTo(at(8, 20), at(4, 16), at(4, 11));
        shield.lineTo(at(4, 5));
        shield.closeSubpath();
        painter.drawPath(shield);
        break;
    }
    case Glyph::organization:
        painter.drawRect(QRectF(at(4, 3), at(15, 21)));
        painter.drawLine(at(15, 9), at(20, 9));
        painter.drawLine(at(20, 9), at(20, 21));
        painter.drawLine(at(8, 8), at(11, 8));
        painter.drawLine(at(8, 13), at(11, 13));
        break;
    case Glyph::status:
        painter.drawEllipse(at(12, 12), 9 * u, 9 * u);
        painter.drawLine(at(12, 7), at(12, 12));
        painter.drawLine(at(12, 12), at(16, 14));
        break;
    }
}
