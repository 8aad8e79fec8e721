#pragma once

#include <QRectF>

class QPainter;

// The brand mark of the launch placeholder: a faint ring, three spokes to coloured nodes
// and a cyan centre, centred in the bounds.
class BrandMarkPainter
{
public:
    // The mark grows with the smaller side until that reaches 400 px, at 600 px design size.
    static qreal scale(const QSizeF &size);
    static void paint(QPainter &painter, const QRectF &bounds);
};
