#pragma once

#include "core/single_child_widget.h"

class TaskNotifications;

// The seam for notifications about long-running tasks, placed around every route. It carries
// nothing yet: every lookup yields nullptr and dependents are never asked to rebuild.
class TaskNotificationsScope : public SingleChildWidget
{
    Q_OBJECT

public:
    explicit TaskNotificationsScope(QWidget *parent = nullptr);

    // Looks for the nearest scope and yields nothing, whether or not there is one.
    static TaskNotifications *of(const QWidget *widget);
};
