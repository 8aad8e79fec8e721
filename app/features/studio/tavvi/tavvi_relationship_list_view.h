#pragma once

#include "features/studio/tavvi/tavvi_relationship_row_delegate.h"

#include "platform/controls/painted_tile_list_view.h"

// The relationship rows and cards at their full height: the page around the view scrolls.
// A click on an enabled painted button, its accessible press, or Return and Space on the
// button chosen with Left and Right asks for that button's action; rows open nothing.
class TavviRelationshipListView : public PaintedTileListView
{
    Q_OBJECT

public:
    explicit TavviRelationshipListView(QWidget *parent = nullptr);

    QRect tileAt(int row) const;
    // The painted buttons of row, in viewport coordinates.
    QList<TavviRelationshipRowDelegate::Button> buttonsAt(int row) const;
    // What a click on the enabled button with that action does.
    void pressButton(int row, const QString &action);

protected:
    void relayout() override;
    void clickItem(int row, const QPoint &point) override;
    bool hoverAt(const QModelIndex &index, const QPoint &point) override;
    void clearHover() override;
    QString buttonToolTip(int row, const QPoint &point) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    const TavviRelationshipRowDelegate::Button *
    buttonAt(const QList<TavviRelationshipRowDelegate::Button> &buttons, const QPoint &point) const;

    TavviRelationshipRowDelegate *m_delegate = nullptr;
    int m_keyButton = -1;
};
