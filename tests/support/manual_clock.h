#pragma once

#include "core/app_clock.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// A clock for tests: time moves only through advance(), which fires the timers and waits
// that fall due, earliest first (in the order they were started when due together), with
// their time showing as now and the queued work they cause run before the next one fires.
// Wall time moves with it and can be set on its own.
class ManualClock final : public AppClock
{
public:
    // Starts at 2026-01-01 12:00 UTC unless told otherwise.
    explicit ManualClock(QDateTime wallTime = {});
    ~ManualClock() override;

    TimePoint monotonicNow() const override { return m_now; }
    QDateTime wallTime() const override;

    // Moves time on by step, firing what falls due on the way (a step of zero fires what is
    // due now); then lets the queued work run.
    void advance(std::chrono::nanoseconds step);
    // Moves time on to elapsed() == at; never backwards.
    void advanceTo(std::chrono::nanoseconds at);
    // Sets the wall time alone: monotonic time and the timers stay as they are.
    void setWallTime(const QDateTime &wallTime);

    // Monotonic time since the clock was made, in whole milliseconds.
    std::chrono::milliseconds elapsed() const;
    // Started and neither fired nor cancelled, waits included.
    int pendingTimers() const;
    // Told the delay of every timer and wait as it starts, after it was scheduled.
    void setTimerStartedHook(std::function<void(std::chrono::milliseconds delay)> hook);

    // Runs the queued work of the event loop a few rounds, for work that queues more work.
    static void settle();

protected:
    std::unique_ptr<PendingTimer> schedule(std::chrono::milliseconds delay,
                                           std::function<void()> callback) override;

private:
    struct Entry;
    class Pending;

    std::shared_ptr<Entry> nextDue(TimePoint until) const;
    void prune();

    TimePoint m_start;
    TimePoint m_now;
    // The wall time set last and the monotonic time it was set at.
    QDateTime m_wallBase;
    TimePoint m_wallBaseAt;
    quint64 m_sequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
    std::function<void(std::chrono::milliseconds)> m_timerStarted;
};
