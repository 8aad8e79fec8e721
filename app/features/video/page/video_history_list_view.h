#pragma once

#include "features/video/page/video_history_delegate.h"
#include "platform/controls/painted_tile_list_view.h"

class QVariantAnimation;

// One section of the video history: job rows, or library rows or cards in a grid. It never
// scrolls: its height follows its rows, and the sheet's one list around it scrolls. A click
// on a painted button (or its accessible press) asks for that button's action, anywhere else
// on the item (or Return) for the item to open. A running job's spinner turns while shown.
class VideoHistoryListView : public PaintedTileListView
{
    Q_OBJECT

public:
    explicit VideoHistoryListView(VideoHistoryDelegate::Kind kind, QWidget *parent = nullptr);

    VideoHistoryDelegate *historyDelegate() const { return m_delegate; }
    // The library's layout; grids take their columns from the width and their cell height
    // from the aspect ratio, or the fixed height when set.
    void setHistoryLayout(VideoHistoryDelegate::Layout layout);
    void setFixedCellHeights(bool fixed);
    VideoHistoryDelegate::Layout historyLayout() const { return m_delegate->layout(); }

    // Columns of a grid at width: "compact" 4 from 640 on, else 2; "comfortable" 2, else 1.
    static int columnsFor(VideoHistoryDelegate::Layout layout, int width);
    // The tile's height: from the aspect ratio (1.05 compact, 1.32 comfortable), or fixed
    // (148 compact, 212 comfortable).
    static int tileHeightFor(VideoHistoryDelegate::Layout layout, int tileWidth, bool fixed);

    // The painted buttons of the item at row, in viewport coordinates.
    QList<VideoHistoryDelegate::Button> buttonsAt(int row) const;
    QRect tileAt(int row) const;
    // Does what a click on the button with that action does.
    void pressButton(int row, const QString &action);
    bool isSpinning() const;

protected:
    void relayout() override;
    void rowsChanged() override;
    void clickItem(int row, const QPoint &point) override;
    bool hoverAt(const QModelIndex &index, const QPoint &point) override;
    void clearHover() override;
    QString buttonToolTip(int row, const QPoint &point) const override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString buttonAt(int row, const QPoint &point) const;
    void updateSpinner();

    VideoHistoryDelegate *m_delegate = nullptr;
    bool m_fixedCells = false;
    QVariantAnimation *m_spinner = nullptr;
};
