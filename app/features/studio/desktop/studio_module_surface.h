#pragma once

#include <QColor>

class QWidget;

// The fill of a studio card: accent over the theme's surface, at 0.22 in a dark theme and
// 0.11 in a light one; always opaque.
QColor studioModuleSurface(const QWidget *context, const QColor &accent);
