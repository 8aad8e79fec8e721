#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QProcess;

// One child of the coding agent, held by the coroutine that runs it. When the holder goes while
// the child still runs (the coroutine was dropped mid-run), the child's tree is killed at once
// and the QProcess is deleted once the event loop has reaped it: ~QProcess would block.
//
// Every child that exists when the application is about to quit is stopped then, without the
// event loop: the page and the coroutines that would stop it go only after the loop has
// returned, and a stop that waits on a queued wake-up would never run.
class DevelopmentChild
{
public:
    DevelopmentChild();
    ~DevelopmentChild();
    Q_DISABLE_COPY_MOVE(DevelopmentChild)

    QProcess &process() const { return *m_process; }

    // DevelopmentProcess::start, keeping the pid for stopLeftovers.
    void start(const QString &program,
               const QStringList &arguments,
               const QProcessEnvironment &environment);

    // "NAME=value" of the environment the child is started with that only its tree inherits;
    // it finds what left the child's group and lost its parent.
    void setTreeMark(const QByteArray &mark) { m_mark = mark; }

    // Once the child started by start() has exited: kills what it left running (its group, the
    // daemons bearing its mark).
    void stopLeftovers();

    // Freezes, kills and reaps the tree of every live child; on quit.
    static void stopAllNow();

private:
    QProcess *m_process;
    QByteArray m_mark;
    qint64 m_pid = 0;
};
