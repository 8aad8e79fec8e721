/*
 * Tracks live child processes so that their trees can be killed when the holder goes or the
 * application quits. Construction enters the object in a shared list and hooks the quit signal,
 * start() records the pid, and destruction takes the object off the list. The pid and the tree
 * mark are what the kill is given to work with.
 */
#include "features/dev_agent/engine/development_child.h"

#include "features/dev_agent/engine/development_process.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QProcess>

namespace {

// A killed process is reaped within milliseconds; this bounds the quit for a stuck one.
constexpr int kReapLimitMs = 2000;

QList<DevelopmentChild *> &liveChildren()
{
    static QList<DevelopmentChild *> children;
    return children;
}

// Connects once for each application object; the QPointer clears itself when that object dies, so
// a later instance is hooked as well.
void followQuit()
{
    static QPointer<QCoreApplication> followed;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || followed == application)
        return;
    followed = application;
    QObject::connect(
        application, &QCoreApplication::aboutToQuit, application, &DevelopmentChild::stopAllNow);
}

} // namespace

DevelopmentChild::DevelopmentChild() : m_process(new QProcess)
{
    followQuit();
    liveChildren().append(this);
}

DevelopmentChild::~DevelopmentChild()
{
    liveChildren().removeOne(this);
    if (m_process->state() == QProcess::NotRunning) {
        delete m_process;
        return;
    }
    // Handlers of the departing holder must not fire any more. The deletion is connected before
    // the kill, so the finished signal cannot be missed.
    m_process->disconnect();
    QObject::connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    DevelopmentProcess::killTreeNow(m_process->processId(), m_mark);
}

void DevelopmentChild::start(const QString &program,
                             const QStringList &arguments,
                             const QProcessEnvironment &environment)
{
    DevelopmentProcess::start(*m_process, program, arguments, environment);
    // QProcess forgets the pid once the child has exited; its leftovers are found by it.
    m_pid = m_process->processId();
}

void DevelopmentChild::stopLeftovers()
{
    // The pid stays 0 when nothing was started, and then there is no tree to look for.
    if (m_pid > 0 && m_process->state() == QProcess::NotRunning)
        DevelopmentProcess::killTreeNow(m_pid, m_mark);
}

void DevelopmentChild::stopAllNow()
{
    const QList<DevelopmentChild *> children = liveChildren();
    for (DevelopmentChild *child : children) {
        QProcess &process = child->process();
        if (process.state() == QProcess::NotRunning) {
            child->stopLeftovers();
            continue;
        }
        DevelopmentProcess::killTreeNow(process.processId(), child->m_mark);
        // No event loop runs any more to reap it.
        process.waitForFinished(kReapLimitMs);
    }
}
