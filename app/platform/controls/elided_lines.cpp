/*
 * Breaks text into lines with QTextLayout and, when some of it is left over, folds the rest into
 * the last line and elides that to the width.
 */
#include "platform/controls/elided_lines.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

QString elidedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // With maxLines of 0 or less there is no last line to cut.
    if (consumed < text.size() && !lines.isEmpty()) {
        lines.last() = QFontMetrics(font).elidedText(
            lines.last() + u' ' + text.mid(consumed), Qt::ElideRight, width);
    }
    return lines.join(u'\n');
}
