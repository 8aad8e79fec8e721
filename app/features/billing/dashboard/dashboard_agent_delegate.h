#pragma once

#include <QStyledItemDelegate>

// One agent row: the status dot, the name in bold over "framework - model", the tokens on
// the right.
class DashboardAgentDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 48;
    static constexpr int kDotSize = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
