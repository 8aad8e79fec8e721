/*
 * Places tiles row by row in equal columns and reports the height those rows need for a given
 * width. layoutFor() and heightForWidth() repeat the same arithmetic, so a change to gaps, columns
 * or ratio must be made in both, or the last row no longer fits.
 */
#include "features/image/page/image_option_grid.h"

#include <cmath>

ImageOptionGrid::ImageOptionGrid(QWidget *parent) : ImageOptionGrid(Shape{}, parent)
{}

ImageOptionGrid::ImageOptionGrid(Shape shape, QWidget *parent) : QWidget(parent), m_shape(shape)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ImageOptionGrid::addTile(QWidget *tile)
{
    // setParent() hides a widget, hence the show() below.
    tile->setParent(this);
    m_tiles.append(tile);
    tile->show();
    updateGeometry();
}

QList<QRect> ImageOptionGrid::layoutFor(int width, int count, const Shape &shape)
{
    const int columns = columnsFor(width, shape);
    const int gap = shape.gap;
    // The gaps lie only between columns: 700 px with 4 columns leaves 670 px, so 167.5 px a tile.
    // Fractions are kept until toRect(), so rounding does not add up along a row.
    const qreal tileWidth = (width - (columns - 1) * gap) / qreal(columns);
    const qreal tileHeight = tileWidth / shape.ratio;
    QList<QRect> boxes;
    for (int i = 0; i < count; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        const QRectF box(
            column * (tileWidth + gap), row * (tileHeight + gap), tileWidth, tileHeight);
        boxes.append(box.toRect());
    }
    return boxes;
}

int ImageOptionGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty() || width <= 0)
        return 0;
    const int columns = columnsFor(width, m_shape);
    // Rounds up, so a partly filled row counts: 5 tiles in 4 columns take 2 rows.
    const int rows = int((m_tiles.size() + columns - 1) / columns);
    const qreal tileHeight = (width - (columns - 1) * m_shape.gap) / qreal(columns) / m_shape.ratio;
    return int(std::ceil(rows * tileHeight + (rows - 1) * m_shape.gap));
}

QSize ImageOptionGrid::sizeHint() const
{
    return {600, heightForWidth(600)};
}

void ImageOptionGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QList<QRect> boxes = layoutFor(width(), int(m_tiles.size()), m_shape);
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setGeometry(boxes.at(i));
}
