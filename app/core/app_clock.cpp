#include "core/app_clock.h"

#include "core/async_wakeup.h"
#include "core/cancel_token.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

class QtPendingTimer final : public AppClock::PendingTimer
{
public:
    QtPendingTimer(std::chrono::milliseconds delay, std::function<void()> callback)
        : m_timer(new QTimer), m_callback(std::move(callback))
    {
        m_timer->setSingleShot(true);
        // A coarse timer may fire 5% late: three minutes on an hour-long token's refresh.
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
            m_fired = true;
            // Moved out first: the callback may destroy this handle, and with it m_callback.
            const std::function<void()> callback = std::exchange(m_callback, {});
            if (callback)
                callback();
        });
        m_timer->start(delay);
    }

    ~QtPendingTimer() override
    {
        // A timer that fired may be inside its own timeout signal now: it goes once that has
        // returned.
        if (m_fired) {
            QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
            m_timer->deleteLater();
        } else {
            delete m_timer;
        }
    }

    bool isActive() const override { return !m_fired; }

private:
    QTimer *m_timer;
    std::function<void()> m_callback;
    bool m_fired = false;
};

class SystemClock final : public AppClock
{
public:
    TimePoint monotonicNow() const override { return std::chrono::steady_clock::now(); }
    QDateTime wallTime() const override { return QDateTime::currentDateTime(); }

protected:
    std::unique_ptr<PendingTimer> schedule(std::chrono::milliseconds delay,
                                           std::function<void()> callback) override
    {
        return std::make_unique<QtPendingTimer>(delay, std::move(callback));
    }
};

} // namespace

AppClock::PendingTimer::~PendingTimer() = default;

AppClock::~AppClock() = default;

AppClock::Timer AppClock::startTimer(std::chrono::milliseconds delay,
                                     std::function<void()> callback)
{
    return Timer(schedule(std::max(delay, std::chrono::milliseconds(0)), std::move(callback)));
}

QCoro::Task<> AppClock::wait(std::chrono::milliseconds delay, std::shared_ptr<CancelToken> token)
{
    if (token && token->isCancelled())
        co_return;
    // Resumed from the event loop either way, never from inside the canceller: a TaskOwner
    // cancels while it is being destroyed.
    AsyncWakeup wakeup;
    if (token) {
        QObject::connect(
            token.get(), &CancelToken::cancelled, &wakeup, [raw = &wakeup] { raw->wake(); });
    }
    const Timer timer = startTimer(delay, [raw = &wakeup] { raw->wake(); });
    // Scheduling may have run code that cancelled the token already.
    if (token && token->isCancelled())
        co_return;
    co_await wakeup.wait();
}

AppClock &AppClock::system()
{
    static SystemClock clock;
    return clock;
}
