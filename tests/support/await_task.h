#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs the event loop until task completes and returns its result, rethrowing what it
// threw. QCoro::waitFor swallows a task's exception and then never returns, so tests
// use this instead. Fails the wait after timeoutMs rather than hanging the test.
template <typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    struct State
    {
        std::optional<Stored> result;
        std::exception_ptr error;
        bool done = false;
        QEventLoop loop;
    };
    // Shared, so a task that outlives a timed-out wait writes into live memory.
    auto state = std::make_shared<State>();
    [](std::shared_ptr<State> state, QCoro::Task<T> task) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                state->result = true;
            } else {
                state->result = co_await std::move(task);
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        state->loop.quit();
    }(state, std::move(task));

    if (!state->done) {
        QTimer::singleShot(timeoutMs, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    if (!state->done)
        throw std::runtime_error("awaitTask: the task did not complete in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}
