#pragma once

#include <QIcon>
#include <QtGlobal>

#include <functional>

class QColor;
class QPainter;
class QRectF;

// How a media picker looks and sits in the window; each area names its own instance.
struct MediaPickStyle
{
    // The load-more row: the button alone in the middle, or outlined across the sheet.
    enum class MoreRow { centred, outlinedFullWidth };

    // The glyph of a tile without a picture, painted into the tile in color.
    std::function<void(QPainter &painter, const QRectF &tile, const QColor &color)> placeholder;
    // The close button's icon at size in color.
    std::function<QIcon(int size, const QColor &color)> closeIcon;

    qreal tileRadius = 10;
    // Right of and below every tile, the last of a row too.
    int tileGap = 8;
    // Columns of tiles; 0 fits as many as keep a tile at most maxTile wide.
    int columns = 0;
    int maxTile = 210;
    MoreRow moreRow = MoreRow::centred;
    // The sheet's share of the window's height, and the modal's widest.
    qreal heightShare = 0.82;
    int maxWidth = 900;
};
