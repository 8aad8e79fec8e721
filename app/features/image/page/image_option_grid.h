#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

// The grid of a catalogue section: 4 columns from 700 px of width, 3 below, tiles 1.18 times as
// wide as high, as tall as its rows (the page scrolls, the grid does not).
class ImageOptionGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWideFrom = 700;
    static constexpr qreal kTileRatio = 1.18;
    static constexpr int kGap = 10;

    explicit ImageOptionGrid(QWidget *parent = nullptr);

    // Takes ownership; tiles are placed in the order added.
    void addTile(QWidget *tile);
    const QList<QWidget *> &tiles() const { return m_tiles; }
    static int columnsFor(int width) { return width >= kWideFrom ? 4 : 3; }
    // The tiles' boxes at width.
    static QList<QRect> layoutFor(int width, int count);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> m_tiles;
};
