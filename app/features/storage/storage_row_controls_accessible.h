#pragma once

#include "platform/controls/painted_list_accessible.h"

#include <QModelIndex>
#include <QPointer>

class StorageRowControls;

// A list view whose rows carry painted controls, as a screen reader sees it: one list item per
// row (its accessible text) holding the row's control, when it has one, as a push button or a
// check box whose press or toggle action does what a click does. The rows themselves do not
// act.
class StorageRowControlsAccessible final : public PaintedListAccessible::Items
{
public:
    StorageRowControlsAccessible(QAbstractItemView *view, StorageRowControls *controls);

    // Makes the view's accessible interface a list over its rows; call before anything asks
    // for it.
    static void attach(QAbstractItemView *view, StorageRowControls *controls);

    int count() const override;
    QString name(int row) const override;
    QString description(int row) const override;
    QRect rect(int row) const override;
    QStringList buttonNames(int row) const override;
    QList<QRect> buttonRects(int row) const override;
    bool rowsOpen() const override { return false; }
    bool buttonCheckable(int row, int button) const override;
    bool buttonChecked(int row, int button) const override;
    void open(int row) override;
    void pressButton(int row, int button) override;

private:
    QModelIndex index(int row) const;
    bool hasControl(int row) const;

    QPointer<QAbstractItemView> m_view;
    StorageRowControls *m_controls = nullptr;
};
