#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QrCode;

// Colours and quiet zone of a painted QR code; the caller chooses them.
struct QrCodeStyle
{
    // Data modules.
    QColor dark = Qt::black;
    // The three finder patterns; an invalid colour paints them in `dark`.
    QColor finder;
    // Light modules and the quiet zone; a transparent colour leaves them unpainted.
    QColor light = Qt::transparent;
    // Light modules added on every side (the standard asks for 4 unless a plate gives the room).
    int quietZone = 0;
};

// Paints a QR code with square modules and no antialiasing, so adjoining dark modules join
// without seams.
class QrCodePainter
{
public:
    // Scanners miss modules smaller than this many device pixels once a mark hides the centre.
    static constexpr int kMinimumModulePixels = 3;

    // The side of a square box, at least minimumSide, in which paint() gives the code and its
    // quiet zone modules of kMinimumModulePixels device pixels or more at that pixel ratio.
    static qreal
    sideFor(const QrCode &code, int quietZone, qreal minimumSide, qreal devicePixelRatio);
    // The centred square of whole modules that a mark may hide (QrCode::markModules()) over a
    // code that paint() put at painted, at most maxSide wide; empty when not one module fits.
    static QRectF markRect(const QrCode &code, int quietZone, const QRectF &painted, qreal maxSide);

    // Paints the code, quiet zone included, as large as fits centred in bounds. Where the painter
    // maps to its device by scaling and translation only, the module size is a whole number of
    // device pixels and every module edge falls on a device pixel edge; the rest of bounds is
    // left around the code. Returns the area painted, in the painter's coordinates (empty for a
    // null code or empty bounds).
    static QRectF paint(QPainter &painter,
                        const QrCode &code,
                        const QRectF &bounds,
                        const QrCodeStyle &style = {});
};
