#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <initializer_list>

class QPainter;
class QWidget;

// What the line icon sets have in common: the 24 x 24 design grid, the round stroke of 2 grid
// units, and icons painted at the device pixel ratio with a colour per mode and state, so that
// Qt does not grey them out on its own.
namespace GlyphIcon {

// Paints the glyph into the size x size icon in color.
using Draw = std::function<void(QPainter &painter, const QColor &color)>;

struct Variant
{
    QColor color;
    QIcon::Mode mode = QIcon::Normal;
    QIcon::State state = QIcon::Off;
};

// One pixmap per variant, added in that order.
QIcon icon(int size, qreal devicePixelRatio, const QList<Variant> &variants, const Draw &draw);
// The same, kept under key (which names the glyph) with the size, ratio and colours, so that
// a page built again draws nothing new: a fresh icon would give Qt's pixmap cache a fresh
// entry for every page. The least recently used beyond kCachedIconLimit are dropped.
inline constexpr int kCachedIconLimit = 512;
QIcon cachedIcon(const QString &key,
                 int size,
                 qreal devicePixelRatio,
                 const QList<Variant> &variants,
                 const Draw &draw);
// The icon kept under key, made by make when it is not kept; for icons that are not glyphs
// (a picture file), named by the caller.
QIcon cachedIcon(const QString &key, const std::function<QIcon()> &make);
int cachedIconCount();
// In color, and in disabled for disabled buttons, at widget's pixel ratio (1 without one).
QIcon tintedIcon(
    int size, const QColor &color, const QColor &disabled, const QWidget *widget, const Draw &draw);
// For a rail button at widget: on-surface at rest, the colour on the secondary container when
// selected (the On state), muted when disabled.
QIcon railIcon(int size, const QWidget *widget, const Draw &draw);

// Antialiasing, the round stroke in color and no brush; the caller saves and restores.
void setUpStroke(QPainter &painter, const QRectF &box, const QColor &color);

// One grid unit of box.
qreal unit(const QRectF &box);
// A point of the grid inside box.
QPointF at(const QRectF &box, qreal x, qreal y);
QRectF rect(const QRectF &box, qreal x, qreal y, qreal w, qreal h);
QRectF circle(const QRectF &box, qreal cx, qreal cy, qreal r);
void polyline(QPainter &painter, const QRectF &box, std::initializer_list<QPointF> grid);
void roundedRect(QPainter &painter, const QRectF &box, qreal x, qreal y, qreal w, qreal h, qreal r);
// A sheet of paper with its top right corner folded, on the 5..19 x 3..21 grid.
void foldedPage(QPainter &painter, const QRectF &box);

} // namespace GlyphIcon
