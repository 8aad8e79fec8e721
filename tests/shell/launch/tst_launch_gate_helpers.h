/*
 * Supplies start-up tasks for the launch tests: one that waits until finish() is called, and one
 * that fails at once.
 */
#pragma once

#include "core/app_exception.h"
#include "core/async_wakeup.h"

#include <QCoroTask>

#include <memory>

// Start-up work the test finishes when it likes.
class Startup
{
public:
    QCoro::Task<> task()
    {
        // The state is a parameter, not a capture: parameters are kept in the coroutine's frame,
        // while captures would die with the temporary lambda. So the task may outlive the Startup.
        return [](std::shared_ptr<State> state) -> QCoro::Task<> {
            while (!state->done)
                co_await state->wakeup.wait();
        }(m_state);
    }

    void finish()
    {
        m_state->done = true;
        m_state->wakeup.wake();
    }

private:
    struct State
    {
        AsyncWakeup wakeup;
        bool done = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

inline QCoro::Task<> failingStartup(QString message)
{
    // The co_return after it makes this a coroutine, so the exception is kept in the task instead
    // of reaching the caller.
    throw AppException(message);
    co_return;
}
