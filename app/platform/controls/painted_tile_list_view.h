#pragma once

#include <QListView>
#include <QPersistentModelIndex>

// A list of painted rows or tiles that never scrolls: its height follows its rows, and the
// page around it scrolls. A left click that starts and ends on one item goes to clickItem();
// Return, Enter or Space on the current item asks for it to open. Painted buttons show their
// names as tooltips.
class PaintedTileListView : public QListView
{
    Q_OBJECT

public:
    explicit PaintedTileListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void openRow(int row);

Q_SIGNALS:
    void openRequested(int row);
    void actionRequested(int row, const QString &action);

protected:
    // Sizes the cells and the view's height for the current width and rows.
    virtual void relayout() = 0;
    // Rows came, went or were reset; dataChanged counts too once followDataChanges is set.
    virtual void rowsChanged() { relayout(); }
    // A left click on row at point, pressed and released on the same item.
    virtual void clickItem(int row, const QPoint &point) = 0;
    // Marks what is under point; returns whether it reacts to a click.
    virtual bool hoverAt(const QModelIndex &index, const QPoint &point) = 0;
    virtual void clearHover() = 0;
    // The name of the painted button under point, empty for none.
    virtual QString buttonToolTip(int row, const QPoint &point) const = 0;

    void setFollowDataChanges(bool follow) { m_followDataChanges = follow; }
    bool hasRow(int row) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QPersistentModelIndex m_pressed;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_followDataChanges = false;
};
