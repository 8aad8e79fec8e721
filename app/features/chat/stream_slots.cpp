#include "features/chat/stream_slots.h"

#include "core/async_wakeup.h"

struct StreamSlots::Waiter
{
    AsyncWakeup wakeup;
    bool granted = false;
};

QCoro::Task<StreamSlots::Lease> StreamSlots::acquire()
{
    if (m_free > 0) {
        --m_free;
        co_return Lease(this);
    }
    const auto waiter = std::make_shared<Waiter>();
    m_waiting.push_back(waiter);
    while (!waiter->granted)
        co_await waiter->wakeup.wait();
    co_return Lease(this);
}

void StreamSlots::release()
{
    if (m_waiting.empty()) {
        ++m_free;
        return;
    }
    // The slot passes straight to the next waiter, so a newcomer cannot take it first.
    const std::shared_ptr<Waiter> next = m_waiting.front();
    m_waiting.pop_front();
    next->granted = true;
    next->wakeup.wake();
}
