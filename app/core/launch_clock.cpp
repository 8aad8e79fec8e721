/*
 * Implements the launch clock with single-shot Qt timers. The caller owns the timer it gets back,
 * and destroying that timer before it fires drops the callback.
 */
#include "core/launch_clock.h"

#include <QTimer>

namespace {

class SystemLaunchClock final : public LaunchClock
{
public:
    std::unique_ptr<QObject> startTimer(std::chrono::milliseconds delay,
                                        std::function<void()> callback) override
    {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(callback));
        timer->start(delay);
        return timer;
    }
};

} // namespace

LaunchClock::~LaunchClock() = default;

LaunchClock &LaunchClock::system()
{
    // Built on first use and shared by later callers.
    static SystemLaunchClock clock;
    return clock;
}
