#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

class CancelToken;

// The one source of time of the application: monotonic time for intervals, wall time for
// what the user reads, single-shot timers and awaitable waits. Everything that measures or
// waits takes an AppClock &, so that a test can drive all the time of a page from one clock
// of its own. For the event-loop thread only.
class AppClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // One scheduled call, as a clock implementation keeps it.
    class PendingTimer
    {
    public:
        virtual ~PendingTimer();
        // Not yet fired.
        virtual bool isActive() const = 0;
    };

    // A started single-shot timer. Destroying the handle, cancelling it or assigning another
    // timer to it cancels it; that may happen from inside its own callback.
    class Timer
    {
    public:
        Timer() = default;
        Timer(Timer &&) noexcept = default;
        Timer &operator=(Timer &&) noexcept = default;
        ~Timer() = default;

        bool isActive() const { return m_pending && m_pending->isActive(); }
        void cancel() { m_pending.reset(); }

    private:
        friend class AppClock;
        explicit Timer(std::unique_ptr<PendingTimer> pending) : m_pending(std::move(pending)) {}
        std::unique_ptr<PendingTimer> m_pending;
    };

    AppClock() = default;
    virtual ~AppClock();
    Q_DISABLE_COPY_MOVE(AppClock)

    // Never goes back; only differences between two readings mean anything.
    virtual TimePoint monotonicNow() const = 0;
    // The date and time the user reads, in local time.
    virtual QDateTime wallTime() const = 0;

    // Calls callback once, delay from now, unless the handle went first.
    [[nodiscard]] Timer startTimer(std::chrono::milliseconds delay, std::function<void()> callback);

    // Finishes delay from now, or at once (from the event loop) when token is cancelled, as
    // it is when the TaskOwner that handed it out is destroyed. Pass owner.token() and check
    // the owner's guard after the wait. Name the task before awaiting it:
    //
    //     QCoro::Task<> pause = m_clock.wait(kRetryDelay, m_tasks.token());
    //     co_await std::move(pause);
    //     if (!guard)
    //         co_return;
    QCoro::Task<> wait(std::chrono::milliseconds delay, std::shared_ptr<CancelToken> token);

    // Qt's clocks and timers.
    static AppClock &system();

protected:
    virtual std::unique_ptr<PendingTimer> schedule(std::chrono::milliseconds delay,
                                                   std::function<void()> callback) = 0;
};
