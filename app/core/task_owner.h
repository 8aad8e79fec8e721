#pragma once

#include "core/cancel_token.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>

class QObject;
class QProcess;

// The requests and child processes one object started. Keep it as the object's last member,
// so it goes first: its guards turn false and its tokens are cancelled before the state the
// continuations would touch is destroyed.
//
//     const TaskOwner::Ticket search = m_tasks.supersede(u"search"); // cancels the last search
//     options.cancelToken = search.token();
//     const HttpResponse response = co_await m_api.get(path, std::move(options));
//     if (!search.isCurrent())   // a newer search, or the owner is gone: touch nothing
//         co_return;
//
// For the event-loop thread only.
class TaskOwner
{
public:
    // The reasons the owner gives its tokens: destroyed, or replaced by a newer request.
    static const QString kDestroyedReason;  // "owner_destroyed"
    static const QString kSupersededReason; // "request_superseded"

    // Tells a coroutine after a co_await whether its owner still exists. Copyable and cheap;
    // safe to keep and test after the owner is gone.
    class Guard
    {
    public:
        Guard() = default;
        explicit operator bool() const { return !m_alive.expired(); }

    private:
        friend class TaskOwner;
        explicit Guard(std::weak_ptr<const bool> alive) : m_alive(std::move(alive)) {}
        std::weak_ptr<const bool> m_alive;
    };

    // One request of a kind where the latest wins: its token and its generation.
    class Ticket
    {
    public:
        const std::shared_ptr<CancelToken> &token() const { return m_token; }
        quint64 generation() const { return m_generation; }
        // False once a newer ticket of the kind was issued or the owner is gone.
        bool isCurrent() const;

    private:
        friend class TaskOwner;
        std::shared_ptr<CancelToken> m_token;
        quint64 m_generation = 0;
        std::weak_ptr<const quint64> m_latest;
    };

    TaskOwner();
    ~TaskOwner();
    Q_DISABLE_COPY_MOVE(TaskOwner)

    Guard guard() const { return Guard(m_alive); }

    // A token of its own, cancelled with kDestroyedReason when the owner dies.
    std::shared_ptr<CancelToken> token();
    // A new generation of kind: cancels the previous ticket's token with kSupersededReason.
    // Kinds are independent of each other.
    Ticket supersede(QStringView kind);
    // Whether generation is still the latest of kind: stamp a result with its ticket's
    // generation and check it here before using it.
    bool isCurrent(QStringView kind, quint64 generation) const;
    // Cancels every token handed out so far, with reason; the owner lives on and generations
    // stay as they are.
    void cancelAll(const QString &reason);

    // Takes the process: the owner becomes its parent (delete it earlier when done with it).
    // When the owner dies, an ended process is deleted; a running one is killed and deleted
    // once the event loop has reaped it (~QProcess would block until the child is gone).
    // Whoever awaits the process sees it finish (crashed) and must check its guard.
    void adopt(QProcess *process);

private:
    struct Kind
    {
        std::shared_ptr<quint64> generation;
        std::weak_ptr<CancelToken> token;
    };

    std::shared_ptr<const bool> m_alive;
    // Every token handed out follows this one; cancelAll() swaps in a fresh one.
    std::shared_ptr<CancelToken> m_broadcast;
    QHash<QString, Kind> m_kinds;
    std::unique_ptr<QObject> m_processes;
};
