#include "features/image/page/image_option_grid.h"

#include <cmath>

ImageOptionGrid::ImageOptionGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ImageOptionGrid::addTile(QWidget *tile)
{
    tile->setParent(this);
    m_tiles.append(tile);
    tile->show();
    updateGeometry();
}

QList<QRect> ImageOptionGrid::layoutFor(int width, int count)
{
    const int columns = columnsFor(width);
    const qreal tileWidth = (width - (columns - 1) * kGap) / qreal(columns);
    const qreal tileHeight = tileWidth / kTileRatio;
    QList<QRect> boxes;
    for (int i = 0; i < count; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        const QRectF box(
            column * (tileWidth + kGap), row * (tileHeight + kGap), tileWidth, tileHeight);
        boxes.append(box.toRect());
    }
    return boxes;
}

int ImageOptionGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty() || width <= 0)
        return 0;
    const int columns = columnsFor(width);
    const int rows = int((m_tiles.size() + columns - 1) / columns);
    const qreal tileHeight = (width - (columns - 1) * kGap) / qreal(columns) / kTileRatio;
    return int(std::ceil(rows * tileHeight + (rows - 1) * kGap));
}

QSize ImageOptionGrid::sizeHint() const
{
    return {600, heightForWidth(600)};
}

void ImageOptionGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QList<QRect> boxes = layoutFor(width(), int(m_tiles.size()));
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setGeometry(boxes.at(i));
}
