/*
 * Lets a test hold a size or clear operation open and then choose how it ends; both wait on the
 * same gate, which they share ownership of.
 */
#pragma once

#include "core/async_wakeup.h"

#include <QCoroTask>

#include <memory>
#include <stdexcept>

// A cache operation that waits until the test releases it, with a size or a failure.
struct CacheGate
{
    AsyncWakeup wakeup;
    bool released = false;
    bool fails = false;
    qint64 bytes = 0;
    int started = 0;

    void release(qint64 size, bool failure = false)
    {
        // The outcome is stored before the wake-up, because a resumed operation reads it at once.
        bytes = size;
        fails = failure;
        released = true;
        wakeup.wake();
    }

    static QCoro::Task<qint64> size(std::shared_ptr<CacheGate> gate)
    {
        // Counted before the wait, so a test can see that an operation has begun while it is still
        // held.
        ++gate->started;
        while (!gate->released)
            co_await gate->wakeup.wait();
        if (gate->fails)
            throw std::runtime_error("cache unreadable");
        co_return gate->bytes;
    }

    static QCoro::Task<> clear(std::shared_ptr<CacheGate> gate)
    {
        ++gate->started;
        // Checks the flag again after each wake-up, and does not wait at all if the gate is
        // already released.
        while (!gate->released)
            co_await gate->wakeup.wait();
        if (gate->fails)
            throw std::runtime_error("cache busy");
    }
};
