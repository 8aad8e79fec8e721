#pragma once

#include <QBrush>
#include <QFont>
#include <QRectF>
#include <QString>

struct ReferralPosterElement;

// How a poster text is set: the font asked for by family name, the line pitch in pixels and
// the fill of the glyphs.
struct ReferralPosterTextStyle
{
    // Its point size is the size in canvas pixels: poster text is laid out for a 72 dpi device
    // (ReferralPosterText), since QFont takes fractional sizes only in points.
    QFont font;
    double fontSize = 40;
    // The distance between two lines' tops.
    double lineHeight = 48;
    QBrush fill = QBrush(Qt::white);

    // The element's font and colour, its line height as a multiple of the size; a gradient fill
    // runs over gradientRect.
    static ReferralPosterTextStyle of(const ReferralPosterElement &element,
                                      const QRectF &gradientRect);
    // "display", "serif", "mono", else the default sans family, as families to ask for.
    static QFont fontFor(const QString &family, double size, double weight, double letterSpacing);
};
