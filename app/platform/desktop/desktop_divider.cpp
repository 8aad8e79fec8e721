/*
 * Fixes its thickness at one pixel across the given orientation, leaves the length to the parent,
 * and fills itself from the theme.
 */
#include "platform/desktop/desktop_divider.h"

#include "core/theme/theme_scope.h"

#include <QPainter>

DesktopDivider::DesktopDivider(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void DesktopDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ThemeScope::of(this).components.divider.color);
}
