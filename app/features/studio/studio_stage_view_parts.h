#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

class QLabel;
class QWidget;

// Small pieces the workflow stage views share.

// A text as it is, a number as written; anything else empty.
QString studioShownValue(const Json &value);
// A wrapping plain-text line, muted for secondary text.
QLabel *studioStageLine(const QString &text, QWidget *parent, bool muted = false);
// Rows as one JSON list, for a section's change key.
Json studioRowsJson(const QList<Json> &rows);
