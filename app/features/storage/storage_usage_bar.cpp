/*
 * Draws a rounded track and, over it, a fill as wide as the value's share of the track. setValue
 * stores the state and schedules a repaint; paintEvent reads it back together with the theme in
 * force at that moment.
 */
#include "features/storage/storage_usage_bar.h"

#include "core/theme/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

StorageUsageBar::StorageUsageBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StorageUsageBar::setValue(double value, bool overLimit)
{
    value = std::clamp(value, 0.0, 1.0);
    // The comparison follows the clamp, so going from 1.0 to 1.3 changes nothing and causes no
    // repaint.
    if (value == m_value && overLimit == m_overLimit)
        return;
    m_value = value;
    m_overLimit = overLimit;
    update();
}

void StorageUsageBar::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath,
               theme.scheme.surfaceContainerHighest.isValid() ? theme.scheme.surfaceContainerHighest
                                                              : theme.scheme.surfaceVariant);
    if (m_value <= 0)
        return;
    QPainterPath fill;
    // A value of 0.5 on a track 120 wide gives a fill 60 wide with the same rounded ends.
    fill.addRoundedRect(
        QRectF(track.left(), track.top(), track.width() * m_value, track.height()), radius, radius);
    p.fillPath(fill, m_overLimit ? theme.scheme.error : theme.colors.accent);
}
