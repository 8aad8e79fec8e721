#pragma once

#include <QFont>

// font at factor times its size, in the unit it is set in: the application's fonts are set in
// pixels, and their point size then reads -1, which a point-size scaling would pass on.
QFont scaledFont(const QFont &font, qreal factor);

// font (another family, say the fixed-pitch one) at factor times the size of like, in like's unit.
QFont sizedLike(QFont font, const QFont &like, qreal factor = 1.0);
