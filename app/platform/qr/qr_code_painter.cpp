#include "platform/qr/qr_code_painter.h"

#include "platform/qr/qr_code.h"

#include <QPainter>
#include <QTransform>

#include <cmath>
#include <vector>

namespace {

struct ModuleEdges
{
    // n + 1 edges per axis in the painter's coordinates; module i spans edges i and i + 1.
    std::vector<qreal> x;
    std::vector<qreal> y;
};

// Whole device pixels per module, the code centred on whole pixels; empty when the transform
// rotates, shears or mirrors, or when a module would be smaller than a device pixel.
ModuleEdges pixelAlignedEdges(const QTransform &toDevice, const QRectF &bounds, int modules)
{
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0)
        return {};
    const QRectF device = toDevice.mapRect(bounds);
    const int moduleSize = int(std::floor(std::min(device.width(), device.height()) / modules));
    if (moduleSize < 1)
        return {};
    const int side = moduleSize * modules;
    const qreal left = std::round(device.left() + (device.width() - side) / 2);
    const qreal top = std::round(device.top() + (device.height() - side) / 2);
    const QTransform toLogical = toDevice.inverted();
    ModuleEdges edges;
    for (int i = 0; i <= modules; ++i) {
        // Mapped back from whole pixels; the raster engine rounds the tiny error away.
        const QPointF corner = toLogical.map(QPointF(left + i * moduleSize, top + i * moduleSize));
        edges.x.push_back(corner.x());
        edges.y.push_back(corner.y());
    }
    return edges;
}

ModuleEdges proportionalEdges(const QRectF &bounds, int modules)
{
    const qreal side = std::min(bounds.width(), bounds.height());
    const qreal left = bounds.left() + (bounds.width() - side) / 2;
    const qreal top = bounds.top() + (bounds.height() - side) / 2;
    ModuleEdges edges;
    for (int i = 0; i <= modules; ++i) {
        edges.x.push_back(left + side * i / modules);
        edges.y.push_back(top + side * i / modules);
    }
    return edges;
}

} // namespace

QRectF QrCodePainter::paint(QPainter &painter,
                            const QrCode &code,
                            const QRectF &bounds,
                            const QrCodeStyle &style)
{
    if (code.isNull() || bounds.isEmpty())
        return {};
    const int quietZone = std::max(0, style.quietZone);
    const int modules = code.size() + 2 * quietZone;

    ModuleEdges edges = pixelAlignedEdges(painter.deviceTransform(), bounds, modules);
    if (edges.x.empty())
        edges = proportionalEdges(bounds, modules);

    const QColor finder = style.finder.isValid() ? style.finder : style.dark;
    const auto colourAt = [&code, &style, &finder, quietZone](int column, int row) {
        const int x = column - quietZone;
        const int y = row - quietZone;
        if (!code.isDark(x, y))
            return style.light;
        return code.isFinderPattern(x, y) ? finder : style.dark;
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Runs of one colour along each row, so that nothing is painted twice and translucent
    // colours stay exact.
    for (int row = 0; row < modules; ++row) {
        int start = 0;
        while (start < modules) {
            const QColor colour = colourAt(start, row);
            int end = start + 1;
            while (end < modules && colourAt(end, row) == colour)
                ++end;
            if (colour.alpha() > 0) {
                painter.fillRect(QRectF(QPointF(edges.x[start], edges.y[row]),
                                        QPointF(edges.x[end], edges.y[row + 1])),
                                 colour);
            }
            start = end;
        }
    }
    painter.restore();
    return QRectF(QPointF(edges.x.front(), edges.y.front()),
                  QPointF(edges.x.back(), edges.y.back()));
}

qreal QrCodePainter::sideFor(const QrCode &code,
                             int quietZone,
                             qreal minimumSide,
                             qreal devicePixelRatio)
{
    if (code.isNull() || devicePixelRatio <= 0)
        return minimumSide;
    const int modules = code.size() + 2 * std::max(0, quietZone);
    return std::max(minimumSide, std::ceil(modules * kMinimumModulePixels / devicePixelRatio));
}

QRectF
QrCodePainter::markRect(const QrCode &code, int quietZone, const QRectF &painted, qreal maxSide)
{
    if (code.isNull() || painted.isEmpty())
        return {};
    const int zone = std::max(0, quietZone);
    const qreal module = painted.width() / (code.size() + 2 * zone);
    int side = std::min(code.markModules(), int(std::floor(maxSide / module)));
    // Odd, like the code, so the mark covers the same number of modules on each side.
    if (side % 2 == 0)
        --side;
    if (side <= 0)
        return {};
    const int first = zone + (code.size() - side) / 2;
    return {painted.left() + first * module,
            painted.top() + first * module,
            side * module,
            side * module};
}
