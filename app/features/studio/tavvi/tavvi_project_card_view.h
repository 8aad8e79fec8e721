#pragma once

#include "platform/controls/painted_tile_list_view.h"

class TavviProjectCardDelegate;

// The project cards in the studio's card-grid columns (StudioDesktopCardGrid), at their full
// height: the page around the view scrolls. A click on a card, Return on the current one or a
// screen reader's press asks for it to open.
class TavviProjectCardView : public PaintedTileListView
{
    Q_OBJECT

public:
    explicit TavviProjectCardView(QWidget *parent = nullptr);

    QRect tileAt(int row) const;
    int columnCount() const { return m_columns; }

protected:
    void relayout() override;
    void clickItem(int row, const QPoint &point) override;
    bool hoverAt(const QModelIndex &index, const QPoint &point) override;
    void clearHover() override;
    QString buttonToolTip(int row, const QPoint &point) const override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TavviProjectCardDelegate *m_delegate = nullptr;
    int m_columns = 1;
};
