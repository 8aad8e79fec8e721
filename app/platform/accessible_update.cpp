/*
 * Renames widgets for assistive technology and reports each real change to one process-wide
 * observer, which setName() calls after the widget already has its new name.
 */
#include "platform/accessible_update.h"

#include <QWidget>

#include <utility>

namespace AccessibleUpdate {

namespace {

Observer &observer()
{
    static Observer current;
    return current;
}

} // namespace

void setName(QWidget *widget, const QString &name)
{
    // An equal name returns early, so observers see changes only.
    if (widget->accessibleName() == name)
        return;
    widget->setAccessibleName(name);
    if (observer())
        observer()(widget, QAccessible::NameChanged);
}

void setObserver(Observer replacement)
{
    observer() = std::move(replacement);
}

} // namespace AccessibleUpdate
