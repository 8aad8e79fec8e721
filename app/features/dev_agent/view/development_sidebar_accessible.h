#pragma once

#include "features/dev_agent/view/development_sidebar_row.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPair>

class DevelopmentSidebarList;

// The sidebar's painted rows as a screen reader sees them: one list item per row, pressed as a
// click on it would be, disabled while it cannot act. A project's item is marked expanded or
// collapsed and holds its expand control and its actions button; a chat's item holds its
// indicator, named by its tooltip. A list that is not shown has no items.
class DevelopmentSidebarAccessible : public QAccessibleWidget
{
public:
    using Part = DevelopmentSidebarRow::Part;

    explicit DevelopmentSidebarAccessible(DevelopmentSidebarList *list);
    ~DevelopmentSidebarAccessible() override;

    // Makes the list's accessible interface this one; call before anything asks for it.
    static void attach(DevelopmentSidebarList *list);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    DevelopmentSidebarList *list() const;
    QAccessibleInterface *partInterface(int row, Part part) const;

private:
    mutable QHash<QPair<int, int>, QAccessible::Id> m_parts;
};
