#pragma once

#include "core/app_clock.h"
#include "core/single_child_widget.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class BinaryMessenger;
class LaunchAnimationPage;

// How long the launch animation stays at least and at most.
struct LaunchTiming
{
    std::chrono::milliseconds minimum{1100};
    // The minimum while the desktop asks for reduced motion.
    std::chrono::milliseconds reducedMotionMinimum{120};
    std::chrono::milliseconds maximum{8000};
};

// The first screen: the launch animation until the start-up work is done and the minimum
// display time has passed, and never longer than the maximum; then the child, built only
// now, so that everything under it starts after the launch. A failed start-up is reported
// and counts as done.
class LaunchGate : public SingleChildWidget
{
    Q_OBJECT

public:
    using ChildBuilder = std::function<QWidget *()>;

    using Timing = LaunchTiming;

    // messenger (may be null) carries the first-frame notice to the host; the clock outlives
    // the gate.
    LaunchGate(QCoro::Task<> startup,
               ChildBuilder child,
               BinaryMessenger *messenger,
               QWidget *parent = nullptr,
               Timing timing = {},
               AppClock &clock = AppClock::system());
    ~LaunchGate() override;

    bool isLaunching() const { return m_launching; }
    bool isStartupComplete() const { return m_startupComplete; }
    bool isMinimumElapsed() const { return m_minimumElapsed; }
    // The page while launching, else null.
    LaunchAnimationPage *animationPage() const;

Q_SIGNALS:
    // The child replaced the animation.
    void launched();

private:
    void startTimers();
    void markStartupComplete();
    void markMinimumDurationElapsed();
    void finishLaunchIfReady();
    void finishLaunchAfterTimeout();
    void finishLaunch();

    ChildBuilder m_child;
    Timing m_timing;
    AppClock &m_clock;
    QPointer<LaunchAnimationPage> m_page;
    bool m_launching = true;
    bool m_timersStarted = false;
    bool m_minimumElapsed = false;
    bool m_startupComplete = false;
    AppClock::Timer m_minimumTimer;
    AppClock::Timer m_maximumTimer;
};
