/*
 * Keeps each timer as a shared entry with a due time and a live flag. The returned handle controls
 * the entry: destroying it clears the flag and so cancels the timer. Entries are never removed,
 * only marked dead.
 */
#pragma once

#include "core/launch_clock.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <vector>

// A clock for tests: time moves only through advance(), which fires what fell due, in
// order, letting queued work run in between.
class ManualLaunchClock final : public LaunchClock
{
public:
    std::unique_ptr<QObject> startTimer(std::chrono::milliseconds delay,
                                        std::function<void()> callback) override
    {
        // Shared with the handle's lambda, so the flag can still be written if the handle outlives
        // the clock.
        auto entry = std::make_shared<Entry>(Entry{m_now + delay, std::move(callback), true});
        m_entries.push_back(entry);
        auto handle = std::make_unique<QObject>();
        QObject::connect(handle.get(), &QObject::destroyed, [entry] { entry->live = false; });
        return handle;
    }

    std::chrono::milliseconds now() const { return m_now; }
    int pendingTimers() const
    {
        return int(std::count_if(
            m_entries.begin(), m_entries.end(), [](const auto &entry) { return entry->live; }));
    }

    // Moves time on by step, one millisecond at a time.
    void advance(std::chrono::milliseconds step)
    {
        // A step of zero or less runs nothing, not even timers already due.
        const auto end = m_now + step;
        while (m_now < end) {
            m_now += std::chrono::milliseconds(1);
            fireDue();
            QCoreApplication::processEvents();
        }
    }

private:
    struct Entry
    {
        std::chrono::milliseconds due;
        std::function<void()> callback;
        bool live;
    };

    void fireDue()
    {
        // Works on a copy because a callback may start a timer and so grow m_entries during the
        // loop. Such a timer waits for the next millisecond, even with a delay of 0.
        const auto due = m_entries;
        for (const auto &entry : due) {
            if (entry->live && entry->due <= m_now) {
                // Cleared before the call, so a callback that itself advances the clock cannot
                // fire the same timer twice.
                entry->live = false;
                entry->callback();
            }
        }
    }

    std::chrono::milliseconds m_now{0};
    std::vector<std::shared_ptr<Entry>> m_entries;
};
