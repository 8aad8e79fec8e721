#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// Where the launch gate takes its timers from, so that tests can run its minimum and
// maximum display times on a clock of their own instead of waiting.
class LaunchClock
{
public:
    virtual ~LaunchClock();

    // Calls callback once, delay from now, unless the returned handle is destroyed first.
    virtual std::unique_ptr<QObject> startTimer(std::chrono::milliseconds delay,
                                                std::function<void()> callback) = 0;

    // Qt's timers.
    static LaunchClock &system();
};
