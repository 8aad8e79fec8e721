/*
 * Scrolls through hooks, with followAfterLayout() running one step immediately and starting a
 * clock timer for each later one. The timers live in m_timers, so clearing the map cancels a
 * follow.
 */
#include "features/chat/view/chat_bottom_follower.h"

#include <algorithm>

ChatBottomFollower::ChatBottomFollower(AppClock &clock, Hooks hooks)
    : m_clock(clock), m_hooks(std::move(hooks))
{}

ChatBottomFollower::~ChatBottomFollower()
{
    cancelTimers();
}

bool ChatBottomFollower::isNearBottom(int threshold) const
{
    // Without a position hook the list counts as at its end; without a distance hook it counts as
    // away from it.
    if (!m_hooks.hasPosition || !m_hooks.hasPosition())
        return true;
    return m_hooks.distanceFromBottom && m_hooks.distanceFromBottom() <= threshold;
}

void ChatBottomFollower::imageLoaded(bool &followNext)
{
    if (!followNext && !isNearBottom(kImageFollowDistance))
        return;
    const bool force = followNext;
    followNext = false;
    followAfterLayout(force);
}

void ChatBottomFollower::followAfterLayout(bool force)
{
    cancelTimers();
    // An unforced follow animates just this first step; the timed ones jump.
    step(force, !force);
    for (const std::chrono::milliseconds delay : kSteps) {
        const int id = m_nextTimer++;
        // A fired timer is no longer active and leaves the map with the next follow; it is
        // not destroyed from inside its own callback.
        m_timers.emplace(id, m_clock.startTimer(delay, [this, force] { step(force, false); }));
    }
}

int ChatBottomFollower::pendingTimers() const
{
    return int(std::count_if(m_timers.cbegin(), m_timers.cend(), [](const auto &entry) {
        return entry.second.isActive();
    }));
}

void ChatBottomFollower::cancelTimers()
{
    m_timers.clear();
}

void ChatBottomFollower::step(bool force, bool animated)
{
    if (m_hooks.isShown && !m_hooks.isShown())
        return;
    // Measured anew at each step: 520 still follows, 521 does not.
    if (!force && !isNearBottom(kImageFollowDistance))
        return;
    if (m_hooks.scrollToBottom)
        m_hooks.scrollToBottom(animated);
}
