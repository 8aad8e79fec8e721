#pragma once

#include "features/storage/storage_layout.h"
#include "features/storage/storage_masonry_placement.h"
#include "features/storage/storage_row_controls.h"

#include <QList>
#include <QListView>
#include <QRectF>
#include <QTimer>

class StorageArtifactDelegate;

// The artifact area in its three layouts. It has no scroll bar of its own: it is as tall as its
// content and sits in the page's scroll, which exposes only the part on screen, so only the
// items in that part are painted (and ask for thumbnails). Places come from
// StorageArtifactGeometry; as a list view it reaches assistive technology item by item.
class StorageArtifactView : public QListView, public StorageRowControls
{
    Q_OBJECT

public:
    explicit StorageArtifactView(QWidget *parent = nullptr);

    void setArtifactLayout(StorageLayout layout);
    StorageLayout artifactLayout() const { return m_layout; }
    StorageArtifactDelegate *artifactDelegate() const { return m_delegate; }

    // How many items the last paint drew.
    int lastPaintedCount() const { return m_lastPainted; }

    QRect visualRect(const QModelIndex &index) const override;
    // Where the item's actions menu button sits, in viewport coordinates.
    QRect menuRect(const QModelIndex &index) const;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void setModel(QAbstractItemModel *model) override;

    // The selection box of a manageable list row, as a screen reader reaches it.
    bool rowHasControl(int row) const override;
    QString rowControlName(int row) const override;
    bool rowControlCheckable() const override { return true; }
    bool rowControlChecked(int row) const override;
    QRect rowControlRect(int row) const override;
    void pressRowControl(int row) override;

Q_SIGNALS:
    // The item's menu button was pressed (or the menu key on the current item).
    void menuRequested(const QModelIndex &index);
    // The selection box of a list row was pressed (or Space on the current row).
    void selectionToggled(const QModelIndex &index);
    // The item was clicked beside its menu button, or Enter pressed on it.
    void artifactActivated(const QModelIndex &index);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    void updateGeometries() override;
    void doItemsLayout() override;

private:
    QRectF itemRect(int row) const;
    // Starts the block layout over, placing only the first cards, and sizes the view.
    void relayout();
    // Keeps the cards placed so far when rows come after them, else starts over.
    void rowsChangedFrom(int first);
    // Places the block layout's cards in listing order until every card that may meet the band
    // down to y is placed, or until the card of row is, or a slice of the rest while idle.
    void placeThrough(qreal y) const;
    void placeRow(int row) const;
    void placeLeading();
    void placeIdle();
    void placeNext() const;
    void updateHeight();
    qreal blockHeight() const;
    // The block layout's rows whose cards meet the band [top, bottom].
    QList<int> masonryRowsIn(qreal top, qreal bottom) const;

    StorageLayout m_layout = StorageLayout::block;
    StorageArtifactDelegate *m_delegate = nullptr;
    // Cards are placed as a paint or a lookup needs them, the rest while idle, so a reset of a
    // long list costs no more than the part on screen.
    mutable StorageMasonryPlacement m_placement;
    QTimer m_idlePlacement;
    int m_lastPainted = 0;
};
