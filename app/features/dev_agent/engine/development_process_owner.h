#pragma once

#include "core/task_owner.h"

#include <QList>
#include <QPointer>
#include <QProcess>

// Owns the coding agent's running children. When it goes (the page closes, the application
// quits) each live child's whole tree is killed at once, without waiting, and the children
// are reaped from the event loop as TaskOwner does.
class DevelopmentProcessOwner
{
public:
    DevelopmentProcessOwner() = default;
    ~DevelopmentProcessOwner();
    Q_DISABLE_COPY_MOVE(DevelopmentProcessOwner)

    // Takes process (it becomes the owner's); delete it earlier once it has exited.
    void adopt(QProcess *process);

private:
    QList<QPointer<QProcess>> m_processes;
    TaskOwner m_tasks;
};
