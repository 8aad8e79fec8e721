#pragma once

#include <QObject>

#include <coroutine>

// Lets one coroutine sleep until something changes. wake() resumes the waiting coroutine
// from the event loop, once however often it is called before, and never after this object
// is gone. (QCoro's signal awaiter resumes once per queued emission, and a second emission
// resumes through an awaiter that no longer exists.)
class AsyncWakeup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~AsyncWakeup() override;

    struct Awaiter
    {
        AsyncWakeup *wakeup;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { wakeup->m_waiting = handle; }
        void await_resume() const noexcept {}
    };

    // co_await wait(): suspends until the next wake().
    Awaiter wait() { return Awaiter{this}; }
    void wake();

private:
    std::coroutine_handle<> m_waiting;
    bool m_resumeQueued = false;
};
