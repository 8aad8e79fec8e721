#include "features/dev_agent/engine/development_process.h"

#include "core/app_clock.h"
#include "core/async_wakeup.h"
#include "features/dev_agent/engine/development_environment.h"
#include "features/dev_agent/engine/development_process_exception.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QSet>

#include <chrono>
#include <memory>
#include <optional>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kListLimit = 2s;
// Walks until one finds no new pid; a tree that keeps growing past this is killed as found.
constexpr int kMaxWalks = 8;

QString &processLister()
{
    static QString path = u"/bin/ps"_s;
    return path;
}

DevelopmentProcess::SignalSender &signalSender()
{
    static DevelopmentProcess::SignalSender sender;
    return sender;
}

int sendSignal(qint64 pid, int signal)
{
    if (const DevelopmentProcess::SignalSender &sender = signalSender())
        return sender(pid, signal);
    return ::kill(static_cast<pid_t>(pid), signal);
}

using ChildMap = QHash<qint64, QList<qint64>>;

// "pid ppid" lines; anything else is ignored.
ChildMap parseProcessList(const QByteArray &output)
{
    ChildMap children;
    const QList<QByteArray> lines = output.trimmed().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 2)
            continue;
        bool pidOk = false;
        bool parentOk = false;
        const qint64 pid = fields[0].toLongLong(&pidOk);
        const qint64 parent = fields[1].toLongLong(&parentOk);
        if (pidOk && parentOk)
            children[parent].append(pid);
    }
    return children;
}

// Breadth first from root, root itself left out.
QList<qint64> descendants(const ChildMap &children, qint64 root)
{
    QList<qint64> found;
    QSet<qint64> seen{root};
    QList<qint64> queue{root};
    for (qsizetype i = 0; i < queue.size(); ++i) {
        for (const qint64 child : children.value(queue[i])) {
            if (seen.contains(child))
                continue;
            seen.insert(child);
            found.append(child);
            queue.append(child);
        }
    }
    return found;
}

// The process list, or none when ps cannot start, fails or takes longer than kListLimit.
QCoro::Task<std::optional<QByteArray>> listProcesses(AppClock &clock)
{
    auto *lister = new QProcess;
    const auto wakeup = std::make_shared<AsyncWakeup>();
    QObject::connect(
        lister, &QProcess::finished, wakeup.get(), [raw = wakeup.get()] { raw->wake(); });
    QObject::connect(lister,
                     &QProcess::errorOccurred,
                     wakeup.get(),
                     [raw = wakeup.get()](QProcess::ProcessError) { raw->wake(); });
    bool timedOut = false;
    const AppClock::Timer deadline = clock.startTimer(kListLimit, [raw = wakeup.get(), &timedOut] {
        timedOut = true;
        raw->wake();
    });
    lister->setProcessEnvironment(
        DevelopmentEnvironment::base(QProcessEnvironment::systemEnvironment()));
    lister->start(processLister(), {u"-axo"_s, u"pid=,ppid="_s});
    while (lister->state() != QProcess::NotRunning && !timedOut)
        co_await wakeup->wait();
    if (lister->state() != QProcess::NotRunning) {
        // ~QProcess would wait for it: let it go once it has ended.
        QObject::connect(lister, &QProcess::finished, lister, &QObject::deleteLater);
        lister->kill();
        co_return std::nullopt;
    }
    std::optional<QByteArray> output;
    if (lister->error() != QProcess::FailedToStart &&
        lister->exitStatus() == QProcess::NormalExit && lister->exitCode() == 0)
        output = lister->readAllStandardOutput();
    lister->deleteLater();
    co_return output;
}

void signalGroup(qint64 pid, int signal)
{
    // The group may already be gone; that is no error.
    sendSignal(-pid, signal);
}

QCoro::Task<> awaitExit(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        co_return;
    AsyncWakeup wakeup;
    QObject::connect(&process, &QProcess::finished, &wakeup, [&wakeup] { wakeup.wake(); });
    QObject::connect(&process,
                     &QProcess::errorOccurred,
                     &wakeup,
                     [&wakeup](QProcess::ProcessError) { wakeup.wake(); });
    while (process.state() != QProcess::NotRunning)
        co_await wakeup.wait();
}

struct ProcEntry
{
    qint64 parent = 0;
    qint64 group = 0;
};

// What /proc shows of every process: its parent and its process group.
QHash<qint64, ProcEntry> procEntries()
{
    QHash<qint64, ProcEntry> entries;
    const QStringList names = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(u"/proc/"_s + name + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 3)
            continue;
        entries.insert(pid, {.parent = fields[1].toLongLong(), .group = fields[2].toLongLong()});
    }
    return entries;
}

bool environmentHolds(qint64 pid, const QByteArray &mark)
{
    QFile environ(u"/proc/%1/environ"_s.arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    return environ.readAll().split('\0').contains(mark);
}

// The processes of pid's tree that /proc shows now, pid left out: its descendants, the members
// of its process group, and, with a mark, every process whose environment holds it (a daemon
// that left the group and was re-parented once its parent exited), with their descendants.
QList<qint64> treeNow(qint64 pid, const QByteArray &mark, const QSet<qint64> &known)
{
    const QHash<qint64, ProcEntry> entries = procEntries();
    ChildMap children;
    QList<qint64> roots{pid};
    const qint64 self = ::getpid();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        children[it->parent].append(it.key());
        if (it.key() == pid || it.key() == self)
            continue;
        if (it->group == pid ||
            (!mark.isEmpty() && !known.contains(it.key()) && environmentHolds(it.key(), mark)))
            roots.append(it.key());
    }
    QList<qint64> found;
    QSet<qint64> seen{pid, self};
    for (const qint64 root : std::as_const(roots)) {
        if (root != pid && !seen.contains(root)) {
            seen.insert(root);
            found.append(root);
        }
        const QList<qint64> below = descendants(children, root);
        for (const qint64 child : below) {
            if (!seen.contains(child)) {
                seen.insert(child);
                found.append(child);
            }
        }
    }
    return found;
}

// Freezes the members of tree not seen before, adding them to collected; whether any were new.
bool freezeNew(const QList<qint64> &tree, QSet<qint64> &known, QList<qint64> &collected)
{
    bool foundNew = false;
    for (const qint64 member : tree) {
        if (known.contains(member))
            continue;
        known.insert(member);
        collected.append(member);
        foundNew = true;
        sendSignal(member, SIGSTOP);
    }
    return foundNew;
}

// Newest first, so a parent cannot replace a child killed before it.
void killFrozen(const QList<qint64> &collected, qint64 pid)
{
    for (auto it = collected.crbegin(); it != collected.crend(); ++it)
        sendSignal(*it, SIGKILL);
    signalGroup(pid, SIGKILL);
}

} // namespace

void DevelopmentProcess::start(QProcess &process,
                               const QString &program,
                               const QStringList &arguments,
                               const QProcessEnvironment &environment)
{
    process.setChildProcessModifier([] {
        // Runs in the child between fork and exec: async-signal-safe calls only.
        ::setpgid(0, 0);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    });
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
}

QCoro::Task<> DevelopmentProcess::stop(QProcess &process, AppClock &clock)
{
    const qint64 pid = process.processId();
    if (process.state() == QProcess::NotRunning || pid <= 0)
        co_return;
    signalGroup(pid, SIGSTOP);
    QList<qint64> collected;
    if (sendSignal(pid, SIGSTOP) == 0) {
        QSet<qint64> known;
        for (int walk = 0; walk < kMaxWalks; ++walk) {
            QCoro::Task<std::optional<QByteArray>> listing = listProcesses(clock);
            const std::optional<QByteArray> output = co_await std::move(listing);
            if (!output)
                break;
            if (!freezeNew(descendants(parseProcessList(*output), pid), known, collected))
                break;
        }
    }
    killFrozen(collected, pid);
    process.kill();
    co_await awaitExit(process);
}

QCoro::Task<bool> DevelopmentProcess::waitForEnd(QPointer<QProcess> process,
                                                 std::function<bool()> abandoned,
                                                 QString executable,
                                                 QStringList arguments)
{
    AsyncWakeup wakeup;
    QObject::connect(process, &QProcess::finished, &wakeup, [&wakeup] { wakeup.wake(); });
    QObject::connect(process, &QProcess::errorOccurred, &wakeup, [&wakeup](QProcess::ProcessError) {
        wakeup.wake();
    });
    while (!abandoned() && process && process->state() != QProcess::NotRunning)
        co_await wakeup.wait();
    if (abandoned() || !process)
        co_return false;
    if (process->error() == QProcess::FailedToStart)
        throw DevelopmentProcessException(executable, arguments, process->errorString());
    co_return true;
}

void DevelopmentProcess::killTreeNow(qint64 pid, const QByteArray &mark)
{
    if (pid <= 0)
        return;
    signalGroup(pid, SIGSTOP);
    sendSignal(pid, SIGSTOP);
    // Frozen as found, so that nothing forks past the walk; until a walk finds no new pid.
    QList<qint64> collected;
    QSet<qint64> known;
    for (int walk = 0; walk < kMaxWalks; ++walk) {
        if (!freezeNew(treeNow(pid, mark, known), known, collected))
            break;
    }
    killFrozen(collected, pid);
    sendSignal(pid, SIGKILL);
}

QString DevelopmentProcess::processListerForTests()
{
    return processLister();
}

void DevelopmentProcess::setProcessListerForTests(const QString &path)
{
    processLister() = path;
}

void DevelopmentProcess::setSignalSenderForTests(SignalSender sender)
{
    signalSender() = std::move(sender);
}
