#pragma once

#include <QString>

// Percent-encoding of one path segment (every reserved character encoded), so an id holding
// "/", "?", "#" or a space stays one segment.
QString encodePathSegment(const QString &segment);
