#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

// The base of the organisation lists' card delegates: a card per row, as wide as the view,
// painted in the card colours with a focus ring on the current row.
class OrgCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit OrgCardDelegate(QAbstractItemView *view);

protected:
    // The width a row takes: the view's, else the one the option gives.
    int rowWidth(const QStyleOptionViewItem &option) const;
    // The card's outline and fill over card; the accent ring shows the keyboard user the
    // current row.
    void paintCard(QPainter *painter, const QRect &card, bool focused) const;

    QPointer<QAbstractItemView> m_view;
};
