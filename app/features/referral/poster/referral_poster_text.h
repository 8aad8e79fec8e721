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
// edge after alignment, top) and its natural width.
struct Line
{
    QString text;
    QPointF topLeft;
    double width = 0;
};

// Wrapped to box's width, hard breaks at line feeds, at most maxLines (at least one) lines;
// when text is cut, the last kept line ends in "…". Line i's box starts at box.top() + i ×
// the style's line height; align is "center", "right" or anything else for left.
QList<Line> layoutBlock(const QString &text,
                        const ReferralPosterTextStyle &style,
                        const QRectF &box,
                        QStringView align,
                        int maxLines);
void paintBlock(QPainter &painter, const ReferralPosterTextStyle &style, const QList<Line> &lines);

// One line without a width limit: its natural width and the style's line height.
QSizeF singleLineSize(const QString &text, const ReferralPosterTextStyle &style);
// One line cut with "…" to max(1, rect's width), aligned in that width, from rect's top-left.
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
