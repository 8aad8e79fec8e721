/*
 * Looks up the nearest scope but drops the result, so of() yields nullptr in every case.
 */
#include "core/notifications/task_notifications_scope.h"

#include "core/inherited_scope.h"

TaskNotificationsScope::TaskNotificationsScope(QWidget *parent) : SingleChildWidget(parent)
{}

TaskNotifications *TaskNotificationsScope::of(const QWidget *widget)
{
    nearestScope<TaskNotificationsScope>(widget);
    return nullptr;
}
