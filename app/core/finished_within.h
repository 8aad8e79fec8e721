#pragma once

#include "core/app_clock.h"
#include "core/async_wakeup.h"
#include "core/shared_task.h"

#include <chrono>
#include <memory>

// Waits for task at most limit on clock: true when it finished (with a value or an exception)
// in time. The task runs on either way; only the wait is limited.
template <typename T>
QCoro::Task<bool>
finishedWithin(SharedTask<T> task, std::chrono::milliseconds limit, AppClock &clock)
{
    if (task.isFinished())
        co_return true;
    const auto wakeup = std::make_shared<AsyncWakeup>();
    const AppClock::Timer deadline = clock.startTimer(limit, [raw = wakeup.get()] { raw->wake(); });
    [](SharedTask<T> task, std::weak_ptr<AsyncWakeup> wakeup) -> QCoro::Task<> {
        try {
            co_await task;
        } catch (...) {
        }
        if (const std::shared_ptr<AsyncWakeup> alive = wakeup.lock())
            alive->wake();
    }(task, wakeup);
    if (!task.isFinished())
        co_await wakeup->wait();
    co_return task.isFinished();
}
