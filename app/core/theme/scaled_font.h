#pragma once

#include <QFont>

// font at factor times its size, in the unit it is set in: the application's fonts are set in
// pixels, and their point size then reads -1, which a point-size scaling would pass on.
QFont scaledFont(QFont font, qreal factor);
