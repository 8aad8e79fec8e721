/*
 * Ties cancel tokens and child processes to the life of their owner. Tokens listen to a shared
 * broadcast token, so one cancel reaches them together, and supersede adds a generation counter
 * per kind to tell the latest request from older ones. Guards and tickets hold weak pointers,
 * which expire once the destructor drops the shared state.
 */
#include "core/task_owner.h"

#include <QObject>
#include <QProcess>

using namespace Qt::StringLiterals;

const QString TaskOwner::kDestroyedReason = u"owner_destroyed"_s;
const QString TaskOwner::kSupersededReason = u"request_superseded"_s;

namespace {

void stop(QProcess *process)
{
    // An ended process emits no further finished signal, so it is deleted directly.
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    // Nobody else may delete it now: ~QProcess would wait for the child, blocking the loop.
    process->setParent(nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // A process that fails to start never emits finished, so this path deletes it instead.
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                process->deleteLater();
        });
    process->kill();
}

} // namespace

bool TaskOwner::Ticket::isCurrent() const
{
    const std::shared_ptr<const quint64> latest = m_latest.lock();
    return latest && *latest == m_generation;
}

TaskOwner::TaskOwner() : m_alive(std::make_shared<bool>(true)), m_broadcast(CancelToken::create())
{}

TaskOwner::~TaskOwner()
{
    // Guards and tickets fail first, so whatever the cancellations resume leaves us alone.
    m_alive.reset();
    m_kinds.clear();
    const std::shared_ptr<CancelToken> broadcast = std::exchange(m_broadcast, nullptr);
    broadcast->cancel(kDestroyedReason);
    if (m_processes) {
        // The list is a copy, so stop may delete or reparent children while the loop runs.
        const QList<QProcess *> processes =
            m_processes->findChildren<QProcess *>(Qt::FindDirectChildrenOnly);
        for (QProcess *process : processes)
            stop(process);
    }
}

std::shared_ptr<CancelToken> TaskOwner::token()
{
    std::shared_ptr<CancelToken> token = CancelToken::create();
    // Reached when a listener asks for a token during destruction; m_broadcast is already null
    // then.
    if (!m_alive) {
        token->cancel(kDestroyedReason);
        return token;
    }
    CancelToken *const raw = token.get();
    CancelToken *const broadcast = m_broadcast.get();
    // Raw pointers, because a captured shared pointer would let the connection keep its own token
    // alive. With raw as context, the connection ends with the token.
    QObject::connect(broadcast, &CancelToken::cancelled, raw, [raw, broadcast] {
        raw->cancel(broadcast->reason());
    });
    return token;
}

TaskOwner::Ticket TaskOwner::supersede(QStringView kind)
{
    Ticket ticket;
    ticket.m_token = token();
    if (!m_alive)
        return ticket;
    Kind &entry = m_kinds[kind.toString()];
    if (!entry.generation)
        entry.generation = std::make_shared<quint64>(0);
    // Raised before use, so the first ticket gets 1 and generation 0 never counts as current.
    ticket.m_generation = ++*entry.generation;
    ticket.m_latest = entry.generation;
    // Cancelled last: its listeners may start the next request of this kind.
    const std::shared_ptr<CancelToken> previous = std::exchange(entry.token, ticket.m_token).lock();
    // entry must not be used from here on: a listener may add another kind, and the hash may then
    // move its entries.
    if (previous)
        previous->cancel(kSupersededReason);
    return ticket;
}

bool TaskOwner::isCurrent(QStringView kind, quint64 generation) const
{
    const auto entry = m_kinds.constFind(kind.toString());
    return entry != m_kinds.cend() && *entry->generation == generation;
}

void TaskOwner::cancelAll(const QString &reason)
{
    // A fresh broadcast first, so tokens asked for while this one cancels are not affected.
    const std::shared_ptr<CancelToken> previous = std::exchange(m_broadcast, CancelToken::create());
    previous->cancel(reason);
}

void TaskOwner::adopt(QProcess *process)
{
    if (!m_processes)
        m_processes = std::make_unique<QObject>();
    process->setParent(m_processes.get());
}
