/*
 * Answers a screen reader's questions about a list view from two sources: the model's roles give a
 * row its text, and StorageRowControls gives the control painted on it. Rows are checked by
 * index() against the model as it stands at each question, so nothing is cached here. A row has at
 * most one control, so button numbers are ignored.
 */
#include "features/storage/storage_row_controls_accessible.h"

#include "features/storage/storage_row_controls.h"

#include <QAbstractItemView>

StorageRowControlsAccessible::StorageRowControlsAccessible(QAbstractItemView *view,
                                                           StorageRowControls *controls)
    : m_view(view), m_controls(controls)
{}

void StorageRowControlsAccessible::attach(QAbstractItemView *view, StorageRowControls *controls)
{
    // The view is tracked by a QPointer, but controls stays a plain borrowed pointer and must
    // outlive this object's use.
    PaintedListAccessible::attach(view,
                                  std::make_unique<StorageRowControlsAccessible>(view, controls));
}

QModelIndex StorageRowControlsAccessible::index(int row) const
{
    return m_view && m_view->model() && row >= 0 && row < m_view->model()->rowCount()
               ? m_view->model()->index(row, 0)
               : QModelIndex();
}

bool StorageRowControlsAccessible::hasControl(int row) const
{
    // The index is tested first, so controls is not asked about a row that is gone.
    return index(row).isValid() && m_controls->rowHasControl(row);
}

int StorageRowControlsAccessible::count() const
{
    return m_view && m_view->model() ? m_view->model()->rowCount() : 0;
}

QString StorageRowControlsAccessible::name(int row) const
{
    const QModelIndex at = index(row);
    // An invalid index yields empty data, so a stale row gets an empty name.
    const QString name = at.data(Qt::AccessibleTextRole).toString();
    return name.isEmpty() ? at.data(Qt::DisplayRole).toString() : name;
}

QString StorageRowControlsAccessible::description(int row) const
{
    return index(row).data(Qt::AccessibleDescriptionRole).toString();
}

QRect StorageRowControlsAccessible::rect(int row) const
{
    const QModelIndex at = index(row);
    return at.isValid() ? m_view->visualRect(at) : QRect();
}

QStringList StorageRowControlsAccessible::buttonNames(int row) const
{
    return hasControl(row) ? QStringList{m_controls->rowControlName(row)} : QStringList();
}

QList<QRect> StorageRowControlsAccessible::buttonRects(int row) const
{
    return hasControl(row) ? QList<QRect>{m_controls->rowControlRect(row)} : QList<QRect>();
}

bool StorageRowControlsAccessible::buttonCheckable(int, int) const
{
    return m_controls->rowControlCheckable();
}

bool StorageRowControlsAccessible::buttonChecked(int row, int) const
{
    return m_controls->rowControlChecked(row);
}

// Empty because rowsOpen() is false.
void StorageRowControlsAccessible::open(int)
{}

void StorageRowControlsAccessible::pressButton(int row, int)
{
    m_controls->pressRowControl(row);
}
