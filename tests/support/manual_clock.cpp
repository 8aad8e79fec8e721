/*
 * Keeps a simulated time and a list of shared entries, one for each scheduled callback. schedule()
 * adds an entry and returns a handle to it; advance() picks the earliest due entry, moves time to
 * it, runs its callback and settles the event loop before looking again, so a callback can start
 * timers that still fire within the same step. An entry dies by firing or by its handle's
 * destruction, and prune() drops dead ones later.
 */
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <algorithm>

namespace {

// Far from the epoch, so that code keeping a zero time point as "never" is not fooled.
constexpr std::chrono::seconds kStart{1'000'000};
constexpr int kSettleRounds = 4;

} // namespace

struct ManualClock::Entry
{
    TimePoint due;
    quint64 sequence = 0;
    std::function<void()> callback;
    bool live = true;
};

// The handle's side of an entry; it needs no clock, so it may outlive it.
class ManualClock::Pending final : public AppClock::PendingTimer
{
public:
    explicit Pending(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
    ~Pending() override
    {
        // Cancelling only marks the shared entry: the handle cannot reach the clock's list, so the
        // clock removes the entry at its next prune(). Clearing the callback releases what it
        // captured at once.
        m_entry->live = false;
        m_entry->callback = {};
    }
    bool isActive() const override { return m_entry->live; }

private:
    std::shared_ptr<Entry> m_entry;
};

ManualClock::ManualClock(QDateTime wallTime)
    : m_start(TimePoint(kStart))
    , m_now(m_start)
    , m_wallBase(wallTime.isValid() ? std::move(wallTime)
                                    : QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()))
    , m_wallBaseAt(m_now)
{}

ManualClock::~ManualClock() = default;

QDateTime ManualClock::wallTime() const
{
    return m_wallBase.addMSecs(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_wallBaseAt).count());
}

void ManualClock::advance(std::chrono::nanoseconds step)
{
    const TimePoint end = m_now + std::max(step, std::chrono::nanoseconds(0));
    while (const std::shared_ptr<Entry> entry = nextDue(end)) {
        // A negative delay gives a due time before now; max() then keeps time from running
        // backwards.
        m_now = std::max(m_now, entry->due);
        // Marked dead and emptied first, so the callback may destroy its own handle, start timers
        // or count the pending ones without meeting this entry.
        entry->live = false;
        const std::function<void()> callback = std::exchange(entry->callback, {});
        prune();
        if (callback)
            callback();
        settle();
    }
    m_now = end;
    settle();
}

void ManualClock::advanceTo(std::chrono::nanoseconds at)
{
    // At elapsed 300 ms, a target of 500 ms gives a step of 200 ms; a target of 100 ms gives -200
    // ms, which advance() treats as zero.
    advance(m_start + at - m_now);
}

void ManualClock::setWallTime(const QDateTime &wallTime)
{
    m_wallBase = wallTime;
    m_wallBaseAt = m_now;
}

std::chrono::milliseconds ManualClock::elapsed() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_start);
}

int ManualClock::pendingTimers() const
{
    return int(std::count_if(
        m_entries.begin(), m_entries.end(), [](const auto &entry) { return entry->live; }));
}

void ManualClock::setTimerStartedHook(std::function<void(std::chrono::milliseconds)> hook)
{
    m_timerStarted = std::move(hook);
}

void ManualClock::settle()
{
    // Work queued while queued work runs waits for the next round of the loop.
    for (int round = 0; round < kSettleRounds; ++round)
        QCoreApplication::processEvents();
}

std::unique_ptr<AppClock::PendingTimer> ManualClock::schedule(std::chrono::milliseconds delay,
                                                              std::function<void()> callback)
{
    prune();
    auto entry = std::make_shared<Entry>(Entry{m_now + delay, ++m_sequence, std::move(callback)});
    m_entries.push_back(entry);
    auto pending = std::make_unique<Pending>(entry);
    // Called on a copy, so a hook that replaces itself does not destroy the function being run.
    if (const auto hook = m_timerStarted)
        hook(delay);
    return pending;
}

std::shared_ptr<ManualClock::Entry> ManualClock::nextDue(TimePoint until) const
{
    std::shared_ptr<Entry> next;
    for (const std::shared_ptr<Entry> &entry : m_entries) {
        if (!entry->live || entry->due > until)
            continue;
        if (!next || entry->due < next->due ||
            (entry->due == next->due && entry->sequence < next->sequence))
            next = entry;
    }
    return next;
}

void ManualClock::prune()
{
    m_entries.erase(std::remove_if(m_entries.begin(),
                                   m_entries.end(),
                                   [](const auto &entry) { return !entry->live; }),
                    m_entries.end());
}
