#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QStringView>

// The drawing functions a poster's background, frames and content share.
namespace ReferralPosterDrawing {

// The low 24 bits of the hexadecimal number after the first "#", opaque; white when the rest
// is not a hexadecimal number.
QColor color(QStringView text);
// Through the rectangle's centre at angle degrees (0 left to right, 90 top to bottom), long
// enough to span the rectangle in that direction; the end colours extend beyond.
QLinearGradient
linearGradient(const QRectF &rect, const QColor &from, const QColor &to, double angle);
// Circular corners of radius clamped to 0..min(width, height) / 2.
QPainterPath roundedRectPath(const QRectF &rect, double radius);
// One of the nine weights 100..900: weight / 100 rounded half away from zero.
int fontWeight(double weight);

// The part of a source of sourceSize to draw and where it goes in destination, both centred:
// "cover" fills destination and crops the source; anything else fits inside, letter-boxed.
struct FittedRects
{
    QRectF source;
    QRectF destination;
};
FittedRects fit(const QSizeF &sourceSize, const QRectF &destination, QStringView fit);

} // namespace ReferralPosterDrawing
