#pragma once

#include "features/studio/tavvi/tavvi_painted_rows_view.h"

// Paints one row under the relationship graph: a title and a muted line under it, both plain
// text that wraps; a card of an edited entry adds its "Edit" and "Delete" buttons, enabled
// while the page may edit. The buttons are placed here, for painting and hit tests alike.
class TavviRelationshipRowDelegate : public TavviRowDelegate
{
    Q_OBJECT

public:
    using Button = TavviRowControl;

    explicit TavviRelationshipRowDelegate(QObject *parent = nullptr);

    int height(const QModelIndex &index, const QWidget *widget) const override;
    QList<TavviRowControl>
    controls(const QRect &cell, const QModelIndex &index, const QWidget *widget) const override;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    struct Layout
    {
        QRect title;
        QRect subtitle;
        int buttonsTop = 0;
        int height = 0;
    };
    Layout layoutOf(const QRect &tile, const QModelIndex &index, const QWidget *widget) const;
};
