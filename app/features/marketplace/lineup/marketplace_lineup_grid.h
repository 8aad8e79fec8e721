#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// The lineup: equally tall cards in 1 to 4 columns (by width) with 1-pixel gutters that show
// what lies behind. Every card gets the height of the tallest card of the grid, not of its row.
// Cells are real-valued; only the widgets' edges are rounded, so every gutter is exactly one
// pixel and cell widths differ by one at most. Has no scrolling: callers page it.
class MarketplaceLineupGrid : public QWidget
{
    Q_OBJECT

public:
    explicit MarketplaceLineupGrid(QWidget *parent = nullptr);

    // Takes the cards, in reading order. A card left out by a later call is deleted, unless it
    // has a shelf: then it goes back there, hidden, to be shown again later.
    void setCards(const QList<QWidget *> &cards);
    static void setShelf(QWidget *card, QWidget *shelf);
    QList<QWidget *> cards() const;

    static int columnsFor(qreal width);
    // The cells of the last layout, in card order.
    const QList<QRectF> &cells() const { return m_cells; }
    qreal rowHeight() const { return m_rowHeight; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Measure
    {
        int width = -1;
        int tallest = 0;
        QList<int> heights;
    };

    // Each card measured once per width; the cache goes when a card asks for a new layout.
    const Measure &measure(int width) const;
    void layoutCards();
    void invalidate();

    QList<QPointer<QWidget>> m_cards;
    QList<QRectF> m_cells;
    qreal m_rowHeight = 0;
    mutable Measure m_measure;
};
