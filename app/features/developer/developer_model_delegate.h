#pragma once

#include <QStyledItemDelegate>

// Paints one catalogue model as a card: icon, display name, identifier and tags.
//
//   +------------------------------------------------------+
//   | [icon]  Display name                                 |  kPaddingL around
//   |         model-identifier                             |
//   |         (Chat model) (200K context)                  |
//   +------------------------------------------------------+
//                                                           kPaddingS below each card
class DeveloperModelDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
