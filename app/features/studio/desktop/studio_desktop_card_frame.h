#pragma once

#include <QColor>
#include <QPainterPath>

class QAbstractButton;
class QPainter;

// The frame of the studio's tappable cards: the rounded shape, its outline, and the hover,
// press and focus marks over the fill.
namespace StudioDesktopCardFrame {

constexpr int kRadius = 16;

QPainterPath shape(const QAbstractButton *card);
// Outline and state marks; the fill is the caller's, painted first inside shape().
void paintOver(QPainter &painter, const QAbstractButton *card);

} // namespace StudioDesktopCardFrame
