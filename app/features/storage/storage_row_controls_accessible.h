#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QAbstractItemView;
class StorageRowControls;

// A list view whose rows carry painted controls, as a screen reader sees it: one list item per
// row (its accessible text) holding the row's control, when it has one, as a push button or a
// check box whose press or toggle action does what a click does.
class StorageRowControlsAccessible : public QAccessibleWidget
{
public:
    StorageRowControlsAccessible(QAbstractItemView *view, StorageRowControls *controls);
    ~StorageRowControlsAccessible() override;

    // Makes the view's accessible interface this one; call before anything asks for it.
    static void attach(QAbstractItemView *view, StorageRowControls *controls);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    QAbstractItemView *view() const;
    StorageRowControls *controls() const { return m_controls; }
    QAccessibleInterface *rowInterface(int row) const;
    QAccessibleInterface *controlInterface(int row) const;

private:
    StorageRowControls *m_controls = nullptr;
    mutable QHash<int, QAccessible::Id> m_rows;
    mutable QHash<int, QAccessible::Id> m_controlIds;
};
