#pragma once

#include <QCoroTask>

#include <deque>
#include <memory>
#include <utility>

// A counting semaphore for coroutines: at most a fixed number of holders at once, the
// others wait in the order they asked.
class StreamSlots
{
public:
    explicit StreamSlots(int count) : m_free(count) {}

    // Releases its slot when it goes away.
    class Lease
    {
    public:
        explicit Lease(StreamSlots *slots) : m_slots(slots) {}
        Lease(Lease &&other) noexcept : m_slots(std::exchange(other.m_slots, nullptr)) {}
        Lease &operator=(Lease &&other) noexcept
        {
            if (this != &other) {
                if (m_slots)
                    m_slots->release();
                m_slots = std::exchange(other.m_slots, nullptr);
            }
            return *this;
        }
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        ~Lease()
        {
            if (m_slots)
                m_slots->release();
        }

    private:
        StreamSlots *m_slots;
    };

    // The slots object must outlive every lease and every waiter.
    QCoro::Task<Lease> acquire();

    int freeCount() const { return m_free; }

private:
    struct Waiter;

    void release();

    int m_free;
    std::deque<std::shared_ptr<Waiter>> m_waiting;
};
