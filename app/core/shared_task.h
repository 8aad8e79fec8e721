#pragma once

#include <QCoroTask>
#include <QtGlobal>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The outcome of one running task, for any number of coroutines to await: each awaiter gets
// its own copy of the value, or the task's exception rethrown. This is the single-flight
// helper: keep a SharedTask in a map while the work runs and hand it to later callers
// instead of starting the work again. (A QCoro::Task moves its value out to one awaiter.)
//
//     SharedTask<QString> pending(fetch(key));   // starts fetch at once
//     const QString a = co_await pending;         // in one coroutine
//     const QString b = co_await pending.result(); // in another, same value
//
// The task starts when the SharedTask is constructed (QCoro tasks run eagerly) and runs to
// its end even when every copy of the SharedTask is gone. Copies share the one task; a
// default-constructed SharedTask holds none and must not be awaited. When the task ends,
// the waiting coroutines resume in the order they began to wait, directly from the code that
// ended it, so whatever the task changed before returning (a map entry it removed, say) is
// already visible to each of them. A task that ends before anybody waits (it never
// suspended) is simply finished: awaiting it then resumes at once.
//
// For the event-loop thread only; T must be copyable (or void).
template <typename T> class SharedTask
{
    struct Empty
    {};
    using Stored = std::conditional_t<std::is_void_v<T>, Empty, T>;

    struct State
    {
        std::optional<Stored> value;
        std::exception_ptr error;
        bool finished = false;
        std::vector<std::coroutine_handle<>> waiting;
    };

public:
    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return m_state->finished; }
        void await_suspend(std::coroutine_handle<> handle) { m_state->waiting.push_back(handle); }
        T await_resume() const
        {
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            if constexpr (!std::is_void_v<T>)
                return *m_state->value;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    SharedTask() = default;
    explicit SharedTask(QCoro::Task<T> task) : m_state(std::make_shared<State>())
    {
        drive(m_state, std::move(task));
    }

    bool isValid() const { return m_state != nullptr; }
    bool isFinished() const { return m_state && m_state->finished; }

    Awaiter operator co_await() const
    {
        Q_ASSERT(m_state);
        return Awaiter(m_state);
    }

    // The outcome as a task of its own, for code that passes a Task on.
    QCoro::Task<T> result() const
    {
        const SharedTask self = *this;
        co_return co_await self;
    }

    // True for copies of the same task.
    bool operator==(const SharedTask &other) const { return m_state == other.m_state; }

private:
    static QCoro::Task<> drive(std::shared_ptr<State> state, QCoro::Task<T> task)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                state->value.emplace();
            } else {
                state->value.emplace(co_await task);
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finished = true;
        // A waiter may start new waits on other tasks while it runs; this list is done.
        const std::vector<std::coroutine_handle<>> waiting = std::exchange(state->waiting, {});
        for (const std::coroutine_handle<> handle : waiting)
            handle.resume();
    }

    std::shared_ptr<State> m_state;
};
