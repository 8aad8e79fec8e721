#pragma once

#include <QFont>
#include <QString>

// text laid out at width in font on at most maxLines lines, the last one cut with an ellipsis
// when the text goes on; the lines joined with "\n".
QString elidedLines(const QString &text, const QFont &font, int width, int maxLines);
