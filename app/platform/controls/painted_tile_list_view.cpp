/*
 * Turns the mouse, key and tooltip events of a list view into calls its subclasses answer, and has
 * the layout redone as the model's rows change. Points become indexes through indexAt() and go on
 * to clickItem(), hoverAt() and buttonToolTip(), while the model's signals arrive at
 * rowsChanged(). A press leaves its index in m_pressed, which the release compares and clears.
 */
#include "platform/controls/painted_tile_list_view.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

PaintedTileListView::PaintedTileListView(QWidget *parent) : QListView(parent)
{
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    // The view measures one item and takes its size for the others, so a delegate must give every
    // row the same size hint.
    setUniformItemSizes(true);
    setSpacing(0);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, moves arrive only while a button is held and hoverAt() would miss plain
    // hovering.
    setMouseTracking(true);
    // The surface around the view shows between the items.
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
}

void PaintedTileListView::setModel(QAbstractItemModel *model)
{
    // Only the connections made here are cut; left in place, a replaced model that lives on would
    // still trigger rowsChanged().
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    QListView::setModel(model);
    if (model) {
        const auto again = [this] {
            rowsChanged();
        };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, again),
            connect(model, &QAbstractItemModel::rowsInserted, this, again),
            connect(model, &QAbstractItemModel::rowsRemoved, this, again),
        };
        // The flag is read only here, so setFollowDataChanges() has no effect on a model that is
        // already set.
        if (m_followDataChanges)
            m_modelConnections.append(
                connect(model, &QAbstractItemModel::dataChanged, this, again));
    }
    // Runs for a null model too, so relayout() must cope with having none.
    relayout();
}

bool PaintedTileListView::hasRow(int row) const
{
    return model() && row >= 0 && row < model()->rowCount();
}

void PaintedTileListView::openRow(int row)
{
    if (hasRow(row))
        Q_EMIT openRequested(row);
}

void PaintedTileListView::mousePressEvent(QMouseEvent *event)
{
    // A persistent index follows its item: pressed at row 2 with a row then inserted above, it
    // matches a release at row 3. If the item is removed it turns invalid and no click follows.
    m_pressed = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void PaintedTileListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    // Between items the index is invalid, and hoverAt() is still called so that it can drop an
    // earlier mark.
    const bool active = hoverAt(indexAt(at), at);
    viewport()->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void PaintedTileListView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    clearHover();
    viewport()->update();
}

void PaintedTileListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    // Cleared before the base class and clickItem() run, so this press cannot count for a second
    // release.
    m_pressed = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
    if (click)
        clickItem(index.row(), at);
}

void PaintedTileListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        currentIndex().isValid()) {
        // These keys stop here, as the base class has its own uses for them, such as selecting
        // with Space.
        Q_EMIT openRequested(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool PaintedTileListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString name = index.isValid() ? buttonToolTip(index.row(), help->pos()) : QString();
        if (!name.isEmpty()) {
            QToolTip::showText(help->globalPos(), name, viewport());
            return true;
        }
        // Takes down the name of a button the pointer has left. Returning true here as well keeps
        // the base class from showing a tooltip of the item's own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QListView::viewportEvent(event);
}
