/*
 * Keeps guarded pointers beside the TaskOwner, because the destructor needs the process IDs and
 * must kill the trees before m_tasks is destroyed.
 */
#include "features/dev_agent/engine/development_process_owner.h"

#include "features/dev_agent/engine/development_process.h"

DevelopmentProcessOwner::~DevelopmentProcessOwner()
{
    for (const QPointer<QProcess> &process : std::as_const(m_processes)) {
        if (process && process->state() != QProcess::NotRunning)
            DevelopmentProcess::killTreeNow(process->processId());
    }
}

void DevelopmentProcessOwner::adopt(QProcess *process)
{
    // Entries turn null once their process is deleted; dropping them here keeps the list short.
    m_processes.removeAll(nullptr);
    m_processes.append(process);
    m_tasks.adopt(process);
}
