#pragma once

#include <QStyledItemDelegate>

// Paints one option of a select menu from ModalSelectMenuStyle: the leading icon, the label
// with its description below, and a check at the end of the chosen option.
class ModalSelectItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
