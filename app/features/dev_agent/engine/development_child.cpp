#include "features/dev_agent/engine/development_child.h"

#include "features/dev_agent/engine/development_process.h"

#include <QProcess>

DevelopmentChild::DevelopmentChild() : m_process(new QProcess)
{}

DevelopmentChild::~DevelopmentChild()
{
    if (m_process->state() == QProcess::NotRunning) {
        delete m_process;
        return;
    }
    m_process->disconnect();
    QObject::connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    DevelopmentProcess::killTreeNow(m_process->processId());
}
