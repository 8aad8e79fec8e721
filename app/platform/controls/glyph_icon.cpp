/*
 * Turns a drawing callback into a QIcon with one pixmap per colour variant, and supplies the grid
 * helpers such callbacks draw with. tintedIcon() and railIcon() choose colours and a pixel ratio
 * and paint afresh on each call through icon(). cachedIcon() puts a string key in front of such
 * work, backed by one cache shared by the whole process and tied to the application object. The
 * helpers convert coordinates of a 24-unit grid into the caller's box; sizes follow the box width,
 * so the box must be square.
 */
#include "platform/controls/glyph_icon.h"

#include "core/theme/theme_scope.h"

#include <QCache>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace GlyphIcon {

namespace {

// Owned by the application, so its pixmaps go before the application does.
class IconCache : public QObject
{
public:
    using QObject::QObject;
    QCache<QString, QIcon> icons{kCachedIconLimit};
};

// The QPointer clears itself when the application deletes its child, so this returns null before
// the application exists and after it is gone; callers must check.
IconCache *iconCache()
{
    static QPointer<IconCache> cache;
    if (!cache && QCoreApplication::instance())
        cache = new IconCache(QCoreApplication::instance());
    return cache;
}

} // namespace

QIcon icon(int size, qreal devicePixelRatio, const QList<Variant> &variants, const Draw &draw)
{
    QIcon result;
    for (const Variant &variant : variants) {
        // At size 20 and ratio 1.5 the pixmap is 30 device pixels wide, yet the callback still
        // draws in 0 to 20.
        QPixmap pixmap(QSize(size, size) * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        draw(painter, variant.color);
        painter.end();
        result.addPixmap(pixmap, variant.mode, variant.state);
    }
    return result;
}

QIcon cachedIcon(const QString &key,
                 int size,
                 qreal devicePixelRatio,
                 const QList<Variant> &variants,
                 const Draw &draw)
{
    // draw is not part of the key, so two glyphs under one key with equal size, ratio and variants
    // would share whichever was painted first. "back" at size 20, ratio 2 and opaque #102030 for
    // Normal and Off gives back:20:2:ff102030/0/1.
    QString full = key + u':' + QString::number(size) + u':' + QString::number(devicePixelRatio);
    for (const Variant &variant : variants)
        full += u':' + QString::number(variant.color.rgba(), 16) + u'/' +
                QString::number(int(variant.mode)) + u'/' + QString::number(int(variant.state));
    return cachedIcon(full, [&] { return icon(size, devicePixelRatio, variants, draw); });
}

QIcon cachedIcon(const QString &key, const std::function<QIcon()> &make)
{
    IconCache *cache = iconCache();
    if (!cache)
        return make();
    if (const QIcon *kept = cache->icons.object(key))
        return *kept;
    const QIcon made = make();
    // The cache owns its copy and may later delete it, so callers get a value, not a pointer.
    cache->icons.insert(key, new QIcon(made));
    return made;
}

int cachedIconCount()
{
    const IconCache *cache = iconCache();
    return cache ? int(cache->icons.size()) : 0;
}

QIcon tintedIcon(
    int size, const QColor &color, const QColor &disabled, const QWidget *widget, const Draw &draw)
{
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    return icon(size, ratio, {{color, QIcon::Normal}, {disabled, QIcon::Disabled}}, draw);
}

QIcon railIcon(int size, const QWidget *widget, const Draw &draw)
{
    const VantleAppTheme &theme = ThemeScope::of(widget);
    const VantleColorScheme &scheme = theme.scheme;
    // A theme may leave onSecondaryContainer unset; an invalid colour falls back to onSecondary.
    const QColor onSelected =
        scheme.onSecondaryContainer.isValid() ? scheme.onSecondaryContainer : scheme.onSecondary;
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    return icon(size,
                ratio,
                {{scheme.onSurface, QIcon::Normal, QIcon::Off},
                 {onSelected, QIcon::Normal, QIcon::On},
                 {theme.colors.textDisabled, QIcon::Disabled, QIcon::Off}},
                draw);
}

void setUpStroke(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2 * unit(box), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

qreal unit(const QRectF &box)
{
    return box.width() / 24.0;
}

QPointF at(const QRectF &box, qreal x, qreal y)
{
    return {box.left() + box.width() * x / 24.0, box.top() + box.height() * y / 24.0};
}

QRectF rect(const QRectF &box, qreal x, qreal y, qreal w, qreal h)
{
    return {at(box, x, y), QSizeF(w * unit(box), h * unit(box))};
}

QRectF circle(const QRectF &box, qreal cx, qreal cy, qreal r)
{
    return rect(box, cx - r, cy - r, 2 * r, 2 * r);
}

void polyline(QPainter &painter, const QRectF &box, std::initializer_list<QPointF> grid)
{
    QPolygonF points;
    for (const QPointF &point : grid)
        points << at(box, point.x(), point.y());
    painter.drawPolyline(points);
}

void roundedRect(QPainter &painter, const QRectF &box, qreal x, qreal y, qreal w, qreal h, qreal r)
{
    painter.drawRoundedRect(rect(box, x, y, w, h), r * unit(box), r * unit(box));
}

// One unbroken stroke: the outline closes at (14, 3), then goes down and right to draw the fold.
void foldedPage(QPainter &painter, const QRectF &box)
{
    polyline(painter,
             box,
             {{14, 3},
              {6, 3},
              {5, 4},
              {5, 20},
              {6, 21},
              {18, 21},
              {19, 20},
              {19, 8},
              {14, 3},
              {14, 8},
              {19, 8}});
}

} // namespace GlyphIcon
