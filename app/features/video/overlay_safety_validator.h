#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

// The deterministic safety report of the advertising overlays: timing against the subtitles,
// position, line count, size in the two platform frames and contrast.
namespace VideoStudio::OverlaySafety {

// The report: "schemaVersion", "status", "score", "summary", "issues", "checks".
Json validate(const QList<Json> &overlays, const QList<Json> &cues, qint64 totalDurationMs);

// Rough width of a line at a font size: CJK a full em, white space 0.34, ASCII capitals and
// digits 0.66, anything else 0.58 of it.
double estimatedTextWidth(const QString &line, double fontSize);
// WCAG 2 relative luminance of "#RRGGBB".
double relativeLuminance(const QString &color);
double contrastRatio(const QString &first, const QString &second);
// Each starts before the other ends; touching ranges do not overlap.
bool timeRangesOverlap(const Json &first, const Json &second);

} // namespace VideoStudio::OverlaySafety
