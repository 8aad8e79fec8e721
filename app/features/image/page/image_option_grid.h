#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

// How a grid of tiles is shaped: columns by width, the tiles' width to height and the gaps.
struct ImageGridShape
{
    int wideFrom = 700;
    int wideColumns = 4;
    int narrowColumns = 3;
    qreal ratio = 1.18;
    int gap = 10;
};

// A grid of tiles as tall as its rows (the page scrolls, the grid does not). By default the
// catalogue sections' shape: 4 columns from 700 px of width, 3 below, tiles 1.18 times as wide
// as high.
class ImageOptionGrid : public QWidget
{
    Q_OBJECT

public:
    using Shape = ImageGridShape;

    static constexpr int kWideFrom = 700;
    static constexpr qreal kTileRatio = 1.18;
    static constexpr int kGap = 10;

    explicit ImageOptionGrid(QWidget *parent = nullptr);
    explicit ImageOptionGrid(Shape shape, QWidget *parent = nullptr);

    // Takes ownership; tiles are placed in the order added.
    void addTile(QWidget *tile);
    const QList<QWidget *> &tiles() const { return m_tiles; }
    static int columnsFor(int width, const Shape &shape = {})
    {
        return width >= shape.wideFrom ? shape.wideColumns : shape.narrowColumns;
    }
    // The tiles' boxes at width.
    static QList<QRect> layoutFor(int width, int count, const Shape &shape = {});

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Shape m_shape;
    QList<QWidget *> m_tiles;
};
