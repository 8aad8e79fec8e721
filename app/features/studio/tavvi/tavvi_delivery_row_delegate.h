#pragma once

#include "features/studio/tavvi/tavvi_painted_rows_view.h"

// Paints one card of the delivery page: an optional check box before a one-line title, a
// muted one-line subtitle, wrapped detail and error lines, and a row of pill buttons. A card
// without detail or error lines has a height that depends on its shape only, so a long
// manifest is laid out without measuring its texts.
class TavviDeliveryRowDelegate : public TavviRowDelegate
{
    Q_OBJECT

public:
    // The action a check box stands for among a row's controls.
    static inline const QString kToggle = QStringLiteral("toggle");

    explicit TavviDeliveryRowDelegate(QObject *parent = nullptr);

    int height(const QModelIndex &index, const QWidget *widget) const override;
    // Cards without detail or error lines: their check box, subtitle and buttons.
    QString shapeKey(const QModelIndex &index) const override;
    // The check box first, when the row has one, then the buttons.
    QList<TavviRowControl>
    controls(const QRect &cell, const QModelIndex &index, const QWidget *widget) const override;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    struct Layout
    {
        QRect check;
        QRect title;
        QRect subtitle;
        QRect detail;
        QRect error;
        int buttonsTop = 0;
        int height = 0;
    };
    Layout layoutOf(const QRect &tile, const QModelIndex &index, const QWidget *widget) const;
};
