#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// Paints a project card inside its grid cell: a leading icon, the title on at most two lines
// cut with an ellipsis, the stage label under it and a trailing chevron, on the outlined card
// surface of the studio, highlighted when hovered or current.
class TavviProjectCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kTileHeight = 96;

    explicit TavviProjectCardDelegate(QObject *parent = nullptr);

    // The cells' width and the tiles' width inside them (the grid's gap lies between tiles).
    void setGrid(qreal cellWidth, qreal tileWidth);
    // The card inside the cell of visual rect cell.
    QRect tileRect(const QRect &cell) const;
    void setHovered(const QModelIndex &index) { m_hovered = index; }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    qreal m_cellWidth = 1;
    qreal m_tileWidth = 1;
    QPersistentModelIndex m_hovered;
};
