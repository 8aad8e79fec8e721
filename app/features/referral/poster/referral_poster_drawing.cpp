/*
 * Geometry and colour calculations for painting a poster; nothing here keeps state or touches a
 * painter, so the functions can be called in any order.
 */
#include "features/referral/poster/referral_poster_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ReferralPosterDrawing {

QColor color(QStringView text)
{
    const qsizetype hash = text.indexOf(u'#');
    const QStringView digits = hash < 0 ? text : text.mid(hash + 1);
    if (digits.isEmpty())
        return QColor(Qt::white);
    // Only the low 24 bits count, so a longer number cannot overflow them.
    quint32 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return QColor(Qt::white);
        // The mask drops leading digits: "#80ff0000" ends as ff0000. It also keeps value below
        // 2^24, so the next shift fits in 32 bits.
        value = ((value << 4) | quint32(digit)) & 0xffffffu;
    }
    return QColor::fromRgb(QRgb(0xff000000u | value));
}

QLinearGradient
linearGradient(const QRectF &rect, const QColor &from, const QColor &to, double angle)
{
    const double radians = angle * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // Half the rectangle's extent along the gradient's direction. For 1080 x 1440, 90 degrees
    // gives 720, so the line runs from the top edge to the bottom edge; 135 degrees gives about
    // 891, and the line starts towards the top right.
    const double half = (rect.width() * std::abs(c) + rect.height() * std::abs(s)) / 2;
    const QPointF centre = rect.center();
    QLinearGradient gradient(centre - QPointF(c, s) * half, centre + QPointF(c, s) * half);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    gradient.setSpread(QGradient::PadSpread);
    return gradient;
}

QPainterPath roundedRectPath(const QRectF &rect, double radius)
{
    // Kept from going negative, because std::clamp needs its lower bound not above the upper one.
    const double limit = std::max(0.0, std::min(rect.width(), rect.height()) / 2);
    const double r = std::clamp(radius, 0.0, limit);
    QPainterPath path;
    if (r <= 0)
        path.addRect(rect);
    else
        path.addRoundedRect(rect, r, r);
    return path;
}

int fontWeight(double weight)
{
    const double steps = std::round(weight / 100.0);
    // Infinity gives 900; minus infinity and NaN give 100, as NaN fails the comparison. Clamping
    // before the cast below keeps huge values convertible. A weight of 650 gives 6.5, then 7, then
    // 700.
    if (!std::isfinite(steps))
        return steps > 0 ? 900 : 100;
    return int(std::clamp(steps, 1.0, 9.0)) * 100;
}

FittedRects fit(const QSizeF &sourceSize, const QRectF &destination, QStringView fit)
{
    // Also keeps the divisions below away from zero.
    if (sourceSize.isEmpty() || destination.isEmpty())
        return {};
    QSizeF source = sourceSize;
    QSizeF target = destination.size();
    // For a 400 x 200 source in a 100 x 100 destination, "cover" scales by 0.5 and takes the
    // middle 200 x 200 of the source; otherwise the scale is 0.25 and the whole source lands in
    // 100 x 50, 25 below the top.
    if (fit == u"cover") {
        // The source part with the destination's aspect ratio.
        const double scale =
            std::max(target.width() / source.width(), target.height() / source.height());
        source = QSizeF(target.width() / scale, target.height() / scale);
    } else {
        const double scale =
            std::min(target.width() / source.width(), target.height() / source.height());
        target = QSizeF(source.width() * scale, source.height() * scale);
    }
    const auto centred = [](const QSizeF &size, const QRectF &within) {
        return QRectF(within.left() + (within.width() - size.width()) / 2,
                      within.top() + (within.height() - size.height()) / 2,
                      size.width(),
                      size.height());
    };
    return {centred(source, QRectF(QPointF(0, 0), sourceSize)), centred(target, destination)};
}

} // namespace ReferralPosterDrawing
