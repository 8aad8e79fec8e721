#pragma once

#include "core/app_clock.h"

#include <chrono>
#include <functional>
#include <map>

// Keeps the conversation at its end while the images of an answer load: a follow scrolls at
// once, then again after 80, 240 and 520 ms as the layout settles; a new follow cancels the
// steps of the one before. Every step checks that the page is still shown.
class ChatBottomFollower
{
public:
    static constexpr int kNearBottom = 80;
    static constexpr int kImageFollowDistance = 520;
    static constexpr std::chrono::milliseconds kSteps[] = {std::chrono::milliseconds(80),
                                                           std::chrono::milliseconds(240),
                                                           std::chrono::milliseconds(520)};

    struct Hooks
    {
        std::function<bool()> isShown;
        // False until the list has been laid out: it then counts as at its end.
        std::function<bool()> hasPosition;
        std::function<int()> distanceFromBottom;
        std::function<void(bool animated)> scrollToBottom;
    };

    ChatBottomFollower(AppClock &clock, Hooks hooks);
    ~ChatBottomFollower();

    bool isNearBottom(int threshold = kNearBottom) const;
    // An image of a message has its first frame. followNext is the page's flag: the next
    // load follows whatever the distance; it is cleared here.
    void imageLoaded(bool &followNext);
    void followAfterLayout(bool force);
    void cancelTimers();
    int pendingTimers() const;

private:
    void step(bool force, bool animated);

    AppClock &m_clock;
    Hooks m_hooks;
    std::map<int, AppClock::Timer> m_timers;
    int m_nextTimer = 0;
};
