/*
 * Turns a QR code's module grid into two vector paths, one for the data modules and one for the
 * three corner eyes, and fills each with its own colour. Both builders measure from the rect's top
 * left with the same module side, so they line up only when given the same code and rect, as the
 * painting method does. Either yields an empty path for a null code.
 */
#include "features/referral/poster/referral_poster_qr_painter.h"

#include "platform/qr/qr_code.h"

#include <QPainter>

namespace {

constexpr int kEyeModules = 7;
// Round data modules a little smaller than their cell, so neighbours read as dots.
constexpr double kDotScale = 0.9;

// Dividing by the size relies on the callers turning away a null code first. A 290 by 300 rect and
// 29 modules give a side of 10, with the spare height left at the bottom.
double moduleSide(const QrCode &code, const QRectF &rect)
{
    return std::min(rect.width(), rect.height()) / code.size();
}

} // namespace

QPainterPath
ReferralPosterQrPainter::dataModules(const QrCode &code, const QRectF &rect, const QString &style)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (code.isNull())
        return path;
    const double side = moduleSide(code, rect);
    const int n = code.size();
    const bool round = style == u"rounded" || style == u"dots";
    for (int y = 0; y < n; ++y) {
        int x = 0;
        while (x < n) {
            if (!code.isDark(x, y) || code.isFinderPattern(x, y)) {
                ++x;
                continue;
            }
            // The dot is centred in its cell: with a side of 10, module x = 2 has its centre 25
            // from the left and spans 20.5 to 29.5.
            if (round) {
                const double d = side * kDotScale;
                const QPointF centre(rect.left() + (x + 0.5) * side, rect.top() + (y + 0.5) * side);
                path.addEllipse(centre, d / 2, d / 2);
                ++x;
                continue;
            }
            // A run of square modules is one rectangle; rows join along shared edges, which
            // the winding fill covers without a seam.
            int end = x + 1;
            while (end < n && code.isDark(end, y) && !code.isFinderPattern(end, y))
                ++end;
            // Dark modules 3, 4 and 5 make one rectangle three sides wide, and the scan resumes at
            // 6.
            path.addRect(
                QRectF(rect.left() + x * side, rect.top() + y * side, (end - x) * side, side));
            x = end;
        }
    }
    return path;
}

QPainterPath
ReferralPosterQrPainter::eyes(const QrCode &code, const QRectF &rect, const QString &style)
{
    QPainterPath path;
    if (code.isNull())
        return path;
    const double side = moduleSide(code, rect);
    const int n = code.size();
    // A QR code has no eye at the bottom right; with 29 modules the far eyes start at module 22.
    const QPoint corners[] = {{0, 0}, {n - kEyeModules, 0}, {0, n - kEyeModules}};
    for (const QPoint &corner : corners) {
        const QRectF outer(rect.left() + corner.x() * side,
                           rect.top() + corner.y() * side,
                           kEyeModules * side,
                           kEyeModules * side);
        const QRectF hole = outer.adjusted(side, side, -side, -side);
        const QRectF pupil = outer.adjusted(2 * side, 2 * side, -2 * side, -2 * side);
        // Nested shapes under the odd-even rule: the ring, its hole, the pupil inside it.
        for (const QRectF &shape : {outer, hole, pupil}) {
            if (style == u"circle")
                path.addEllipse(shape);
            else
                path.addRect(shape);
        }
    }
    // The ring lies in one shape, the gap in two and the pupil in three, so odd-even leaves the
    // gap open where winding would fill it.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

void ReferralPosterQrPainter::paint(QPainter &painter,
                                    const QrCode &code,
                                    const QRectF &rect,
                                    const Style &style)
{
    if (code.isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillPath(dataModules(code, rect, style.moduleStyle), style.foreground);
    painter.fillPath(eyes(code, rect, style.eyeStyle), style.eye);
    painter.restore();
}
