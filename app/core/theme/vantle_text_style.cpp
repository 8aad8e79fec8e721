/*
 * Turns a type role into a QFont and a line height, both multiplied by the same text scale so that
 * their proportions hold. The with functions return changed copies and leave the original alone.
 */
#include "core/theme/vantle_text_style.h"

#include <QFontMetricsF>
#include <QTextBlockFormat>

#include <algorithm>

QFont VantleTextStyle::font(qreal textScale) const
{
    QFont result;
    // QFont rejects pixel sizes of zero or less, hence the floor of 1. Size 14 at scale 1.2 is
    // 16.8, so 17.
    result.setPixelSize(std::max(1, qRound(size * textScale)));
    result.setWeight(static_cast<QFont::Weight>(weight));
    result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing * textScale);
    return result;
}

qreal VantleTextStyle::lineHeightPixels(qreal textScale) const
{
    // Uses the unrounded size, so the line height can be fractional: 14 * 1.45 is 20.3.
    if (lineHeight > 0)
        return size * lineHeight * textScale;
    return QFontMetricsF(font(textScale)).height();
}

void VantleTextStyle::applyLineHeight(QTextBlockFormat &format, qreal textScale) const
{
    format.setLineHeight(lineHeightPixels(textScale), QTextBlockFormat::FixedHeight);
}

VantleTextStyle VantleTextStyle::withColor(const QColor &value) const
{
    VantleTextStyle copy = *this;
    copy.color = value;
    return copy;
}

VantleTextStyle VantleTextStyle::withWeight(int value) const
{
    VantleTextStyle copy = *this;
    copy.weight = value;
    return copy;
}
