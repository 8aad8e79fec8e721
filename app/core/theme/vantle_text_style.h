#pragma once

#include <QColor>
#include <QFont>

class QTextBlockFormat;

// One role of the type scale. Sizes are logical pixels before the text scale; the line height
// is a multiple of the size (0 leaves it to the font), which only QTextDocument layouts and
// painted text honour.
struct VantleTextStyle
{
    qreal size = 14;
    int weight = QFont::Normal;
    qreal lineHeight = 0;
    qreal letterSpacing = 0;
    QColor color;

    // The font at textScale, in pixels rounded to whole logical pixels.
    QFont font(qreal textScale = 1.0) const;
    // The line height in logical pixels at textScale; the font's own height when unset.
    qreal lineHeightPixels(qreal textScale = 1.0) const;
    // Sets the fixed line height on a block format for QTextDocument layouts.
    void applyLineHeight(QTextBlockFormat &format, qreal textScale = 1.0) const;

    VantleTextStyle withColor(const QColor &value) const;
    VantleTextStyle withWeight(int value) const;

    bool operator==(const VantleTextStyle &) const = default;
};
