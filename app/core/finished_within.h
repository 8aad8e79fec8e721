#pragma once

#include "core/async_wakeup.h"
#include "core/shared_task.h"

#include <QTimer>

#include <chrono>
#include <memory>

// Waits for task at most limit: true when it finished (with a value or an exception) in
// time. The task runs on either way; only the wait is limited.
template <typename T>
QCoro::Task<bool> finishedWithin(SharedTask<T> task, std::chrono::milliseconds limit)
{
    if (task.isFinished())
        co_return true;
    const auto wakeup = std::make_shared<AsyncWakeup>();
    QTimer::singleShot(limit, wakeup.get(), [raw = wakeup.get()] { raw->wake(); });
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
