#pragma once

#include "core/app_clock.h"
#include "core/async_wakeup.h"
#include "core/shared_task.h"
#include "features/dev_agent/engine/development_process.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_run_interrupted.h"

#include <QList>
#include <QMetaObject>
#include <QProcess>

#include <memory>

// Waits for work of process unless the run is cancelled first. A cancellation that arrives
// by the time the work ends still wins. On cancellation the process tree is stopped, every
// output subscription is disconnected and DevelopmentRunInterrupted is thrown; any other
// failure of the work passes on unchanged and leaves the process alone. Name the task before
// awaiting it (no temporaries inside co_await).
template <typename T>
QCoro::Task<T> waitForDevelopmentProcess(const DevelopmentRunCancellation &cancellation,
                                         QProcess &process,
                                         QCoro::Task<T> work,
                                         QList<QMetaObject::Connection> subscriptions,
                                         AppClock &clock)
{
    const SharedTask<T> pending(std::move(work));
    if (!pending.isFinished() && !cancellation.isCancelled()) {
        const auto wakeup = std::make_shared<AsyncWakeup>();
        QObject::connect(cancellation.token().get(),
                         &CancelToken::cancelled,
                         wakeup.get(),
                         [raw = wakeup.get()] { raw->wake(); });
        [](SharedTask<T> task, std::weak_ptr<AsyncWakeup> weak) -> QCoro::Task<> {
            try {
                co_await task;
            } catch (...) {
            }
            if (const std::shared_ptr<AsyncWakeup> alive = weak.lock())
                alive->wake();
        }(pending, wakeup);
        while (!pending.isFinished() && !cancellation.isCancelled())
            co_await wakeup->wait();
    }
    if (cancellation.isCancelled()) {
        QCoro::Task<> stopping = DevelopmentProcess::stop(process, clock);
        co_await std::move(stopping);
        for (const QMetaObject::Connection &subscription : std::as_const(subscriptions))
            QObject::disconnect(subscription);
        DevelopmentRunInterrupted::raise();
    }
    co_return co_await pending;
}
