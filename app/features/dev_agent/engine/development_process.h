#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class AppClock;

// Starting and stopping the coding agent's children. Every child gets a process group of its
// own and becomes a child subreaper, so that whatever its tree leaves behind (a grandchild
// whose parent exited, a daemon in a new session) is re-parented to it and found by a stop.
class DevelopmentProcess
{
public:
    // Starts program with arguments in environment (nothing inherited). Watch errorOccurred
    // for a start that fails.
    static void start(QProcess &process,
                      const QString &program,
                      const QStringList &arguments,
                      const QProcessEnvironment &environment);

    // Stops process and its descendants, and completes once process has exited: freezes the
    // tree (SIGSTOP, walk by ps until it finds no new pid), then kills it newest first, then
    // the group, then the process. Keep process alive until this completes.
    static QCoro::Task<> stop(QProcess &process, AppClock &clock);

    // Completes once process has ended, or at a wake-up after abandoned() holds (its owner
    // left). True when the process is still there to be read; a start that failed throws the
    // DevelopmentProcessException of executable and arguments.
    static QCoro::Task<bool> waitForEnd(QPointer<QProcess> process,
                                        std::function<bool()> abandoned,
                                        QString executable,
                                        QStringList arguments);

    // Freezes and kills pid's tree as /proc shows it, without the event loop: its group, its
    // descendants and, with a mark ("NAME=value" in the environment the child was given),
    // whatever inherited that mark after it left the group and lost its parent. Also for a
    // child that has already exited, to end what it left behind.
    static void killTreeNow(qint64 pid, const QByteArray &mark = {});

    // The program that lists processes ("/bin/ps"); tests point it elsewhere.
    static QString processListerForTests();
    static void setProcessListerForTests(const QString &path);

    // Every signal a stop sends goes through this (a negative pid is a group); tests record
    // the order. An empty function restores ::kill.
    using SignalSender = std::function<int(qint64 pid, int signal)>;
    static void setSignalSenderForTests(SignalSender sender);
};
