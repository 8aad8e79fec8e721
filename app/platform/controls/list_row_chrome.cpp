/*
 * Paints the state marks of a list row and configures its spinner animation. The two functions
 * share no state: the row's paint code passes its own painter, and the animation merely triggers
 * repaints.
 */
#include "platform/controls/list_row_chrome.h"

#include "core/theme/theme_scope.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr int kSpinPeriodMs = 1000;

} // namespace

namespace ListRowChrome {

void paintBackground(QPainter &painter, const QAbstractButton &row, bool hovered)
{
    const VantleAppTheme &theme = ThemeScope::of(&row);
    const auto &style = theme.components.listRow;
    const QRectF bounds = row.rect();
    if (row.isEnabled() && (hovered || row.isDown())) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, style.radius, style.radius);
        painter.fillPath(shape,
                         row.isDown() ? theme.colors.pressedOverlay : theme.colors.hoverOverlay);
    }
    if (row.hasFocus()) {
        painter.setPen(QPen(theme.colors.accent, 1));
        // The one-pixel pen is centred on its path, so a row 200 wide gets a path from 0.5 to
        // 199.5 and the ring stays inside it.
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
    }
}

void setUpSpin(QVariantAnimation &spin, QAbstractButton *row)
{
    spin.setStartValue(0);
    spin.setEndValue(360);
    spin.setDuration(kSpinPeriodMs);
    // Loops until stopped; starting it is left to the caller.
    spin.setLoopCount(-1);
    QObject::connect(&spin, &QVariantAnimation::valueChanged, row, [row] { row->update(); });
}

} // namespace ListRowChrome
