/*
 * Holds back the application's widget until start-up work and a minimum time are both over, or a
 * maximum time has run out. A detached coroutine and two clock timers each report to the gate, and
 * whichever completes the condition leads to finishLaunch(). The m_launching flag decides the
 * race: once it is cleared, late reports change nothing on screen.
 */
#include "shell/launch/launch_gate.h"

#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "platform/reduced_motion.h"
#include "shell/launch/launch_animation_page.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcLaunch, "kestrin.launch")

namespace {

QCoro::Task<>
watchStartup(QPointer<LaunchGate> gate, QCoro::Task<> startup, std::function<void()> complete)
{
    try {
        // Failures are logged and fall through to the call below, so a throwing start-up still
        // opens the gate.
        co_await std::move(startup);
    } catch (const std::exception &error) {
        qCWarning(lcLaunch).noquote()
            << "Exception while running startup work:" << QString::fromUtf8(error.what());
    } catch (...) {
        qCWarning(lcLaunch) << "Exception while running startup work: unknown error";
    }
    // The gate may have been destroyed during the wait.
    if (gate)
        complete();
}

} // namespace

LaunchGate::LaunchGate(QCoro::Task<> startup,
                       ChildBuilder child,
                       BinaryMessenger *messenger,
                       QWidget *parent,
                       Timing timing,
                       AppClock &clock)
    : SingleChildWidget(parent), m_child(std::move(child)), m_timing(timing), m_clock(clock)
{
    setObjectName(QStringLiteral("launch-gate"));
    m_page = new LaunchAnimationPage(messenger);
    setChild(m_page);
    // Runs before the start-up task is watched. Work that finishes at once only sets its flag, and
    // the minimum timer then completes the launch.
    startTimers();
    QPointer<LaunchGate> self(this);
    std::function<void()> complete = [self] {
        if (self)
            self->markStartupComplete();
    };
    runDetached(watchStartup(self, std::move(startup), std::move(complete)),
                QStringLiteral("[launch] startup"));
}

LaunchGate::~LaunchGate() = default;

LaunchAnimationPage *LaunchGate::animationPage() const
{
    // Goes by the flag as well as the pointer, so the answer is null from the moment the launch
    // ends, even if the page still exists.
    return m_launching ? m_page.data() : nullptr;
}

void LaunchGate::startTimers()
{
    if (m_timersStarted)
        return;
    m_timersStarted = true;
    // Read once: a later change of the motion setting does not alter the running timer. With the
    // default times, work done after 300 ms opens the gate at 1100, work done after 3000 opens it
    // at 3000, and work that hangs at 8000.
    const auto minimum =
        ReducedMotion::instance().isReduced() ? m_timing.reducedMotionMinimum : m_timing.minimum;
    // The handles belong to this gate: they go, unfired, when it goes.
    QPointer<LaunchGate> self(this);
    m_minimumTimer = m_clock.startTimer(minimum, [self] {
        if (self)
            self->markMinimumDurationElapsed();
    });
    m_maximumTimer = m_clock.startTimer(m_timing.maximum, [self] {
        if (self)
            self->finishLaunchAfterTimeout();
    });
}

void LaunchGate::markStartupComplete()
{
    // Recorded even after a timeout. The start-up work is not cancelled then, and its late end
    // finds m_launching false.
    m_startupComplete = true;
    finishLaunchIfReady();
}

void LaunchGate::markMinimumDurationElapsed()
{
    m_minimumElapsed = true;
    finishLaunchIfReady();
}

void LaunchGate::finishLaunchIfReady()
{
    if (m_launching && m_startupComplete && m_minimumElapsed)
        finishLaunch();
}

void LaunchGate::finishLaunchAfterTimeout()
{
    if (!m_launching)
        return;
    debugPrint(QStringLiteral("Startup exceeded %1ms; continuing to the app.")
                   .arg(m_timing.maximum.count()));
    finishLaunch();
}

void LaunchGate::finishLaunch()
{
    m_minimumTimer.cancel();
    m_maximumTimer.cancel();
    // Cleared before the child is built, so a report arriving while the builder runs cannot launch
    // a second time.
    m_launching = false;
    // An empty builder gives a blank widget. The signal comes after the swap, so listeners find
    // the new child in place.
    setChild(m_child ? m_child() : new QWidget);
    Q_EMIT launched();
}
