#pragma once

#include <QColor>
#include <QPainterPath>

class QPainter;

// The soft shadow QPainter has no call for: a shape drawn as alpha into an image of its own,
// blurred by the elevation and tinted, then composited under the painter's transform and clip.
namespace ReferralPosterShadow {

// The blur's standard deviation in device pixels for an elevation.
double blurSigma(double elevation);
// shape is in the painter's current coordinates, already moved by the shadow's offset.
void paint(QPainter &painter, const QPainterPath &shape, const QColor &color, double elevation);

} // namespace ReferralPosterShadow
