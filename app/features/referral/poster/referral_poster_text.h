#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>

class QPainter;
struct ReferralPosterTextStyle;

// Poster text set with QTextLayout on a 72 dpi device, so that a point is a canvas pixel.
namespace ReferralPosterText {

// One laid-out line: its text ("…" included where it was cut), where its box starts (left
// edge after alignment, top), its width as drawn and the factor its glyphs are drawn at.
struct Line
{
    QString text;
    QPointF topLeft;
    double width = 0;
    double scale = 1.0;
};

// Wrapped to box's width, hard breaks at line feeds, at most maxLines (at least one) lines.
// A text that would be cut but fits at a slightly smaller size (down to 0.8 of it) is set at
// the largest size that fits; otherwise the last kept line ends in "…". Line i's box starts
// at box.top() + i × the style's line height; align is "center", "right" or anything else
// for left.
QList<Line> layoutBlock(const QString &text,
                        const ReferralPosterTextStyle &style,
                        const QRectF &box,
                        QStringView align,
                        int maxLines);
void paintBlock(QPainter &painter, const ReferralPosterTextStyle &style, const QList<Line> &lines);

// One line without a width limit: its natural width and the style's line height.
QSizeF singleLineSize(const QString &text, const ReferralPosterTextStyle &style);
// One line in max(1, rect's width), aligned in that width, from rect's top-left: set smaller
// (down to 0.8) when that makes it fit, else cut with "…".
void paintSingleLine(QPainter &painter,
                     const QString &text,
                     const ReferralPosterTextStyle &style,
                     const QRectF &rect,
                     QStringView align);
// What paintSingleLine draws, for tests.
Line singleLine(const QString &text,
                const ReferralPosterTextStyle &style,
                const QRectF &rect,
                QStringView align);

} // namespace ReferralPosterText
