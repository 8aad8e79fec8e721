#pragma once

class QAbstractButton;
class QPainter;
class QVariantAnimation;

// What the tappable rows of the settings lists share around their content: the hover and press
// overlay, the focus ring and the turning of the trailing progress indicator.
namespace ListRowChrome {

// The overlay while hovered or pressed (enabled rows only) and the ring while focused, in the
// theme's list-row shape over the whole of row.
void paintBackground(QPainter &painter, const QAbstractButton &row, bool hovered);
// One turn a second, repeated, each step repainting row.
void setUpSpin(QVariantAnimation &spin, QAbstractButton *row);

} // namespace ListRowChrome
